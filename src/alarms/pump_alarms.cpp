/*
 * Ties the read-back check, the pressure judge and the line alarms to one AlarmList and routes the
 * pump's events to them. A reply feeds read-back and, when it is a current-pressure reply with a
 * number, the pressure judge. A written frame feeds read-back and, for run or stop, the
 * low-pressure window. A line event resets read-back's reported values on Opened or Back before
 * the line alarms follow the state. The header declares m_list before the members that take it, so
 * the list exists before they are built.
 */
#include "alarms/pump_alarms.h"


PumpAlarms::PumpAlarms(QObject* parent)
    : QObject(parent)
{
    // When the pump has reported no set pressure, reportedValue is empty and the pressure judge
    // falls back to its default limit.
    connect(&m_readBack, &ReadBack::confirmationChanged, this, [this] {
        // The high level follows the limit the pump holds, as it last reported it.
        m_pressure.setConfirmedLimit(m_readBack.reportedValue(frames::Code::SetPressure));
        emit confirmationChanged();
    });
    connect(&m_pressure, &PressureAlarms::stopWanted, this, &PumpAlarms::stopWanted);
}

void PumpAlarms::setSettings(const AlarmSettings& settings)
{
    // A copy is kept here so that settings() can return it.
    m_settings = settings;
    m_pressure.setSettings(settings);
}

void PumpAlarms::replyApplied(const pump::Reply& reply)
{
    m_readBack.replied(reply.frame, reply.atMs);
    if (reply.code == frames::Code::CurrentPressure && reply.value)
        m_pressure.pressure(*reply.value, reply.atMs);
}

void PumpAlarms::frameWritten(const pump::Written& written)
{
    m_readBack.frameWritten(written.frame, written.atMs);
    if (written.frame == frames::kRun)
        m_pressure.runFrameWritten(written.atMs);
    else if (written.frame == frames::kStop)
        m_pressure.stopFrameWritten(written.atMs);
}

void PumpAlarms::lineChanged(const pump::LineEvent& event)
{
    if (event.state == pump::LineState::Opened || event.state == pump::LineState::Back)
        m_readBack.lineOpened();
    // The line alarms get the device and the reason joined by a space as the loss text.
    m_line.lineChanged(event.state, QStringLiteral("%1 %2").arg(event.device, event.reason), event.atMs);
}

void PumpAlarms::pollDue(qint64 atMs)
{
    m_readBack.pollTick(atMs);
}

void PumpAlarms::stopPending(bool pending, qint64 atMs)
{
    if (pending)
        m_list.raise(AlarmKind::StopPending, alarms::stopPendingMessage(), std::nullopt, atMs);
    else
        m_list.clear(AlarmKind::StopPending, atMs);
}

void PumpAlarms::runUnknownOnReturn(qint64 atMs)
{
    m_list.raise(AlarmKind::RunUnknown, alarms::runUnknownMessage(), std::nullopt, atMs);
}

void PumpAlarms::unfinished(const QString& message, qint64 atMs)
{
    m_list.raise(AlarmKind::Unfinished, message, std::nullopt, atMs);
}

bool PumpAlarms::unfinishedStands() const
{
    return m_list.isActive(AlarmKind::Unfinished);
}

void PumpAlarms::runStateChanged(pump::RunState state, qint64 atMs)
{
    // An Unknown state settles nothing. Any known state clears both the RunUnknown and Unfinished
    // alarms.
    if (state == pump::RunState::Unknown)
        return;
    m_list.clear(AlarmKind::RunUnknown, atMs);
    m_list.clear(AlarmKind::Unfinished, atMs);
}

bool PumpAlarms::confirmed(frames::Code code, const QString& shown) const
{
    return m_readBack.confirmed(code, shown);
}
