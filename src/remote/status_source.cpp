/*
 * Gathers what the remote status reports about the panel. Device, line state and pressure come
 * from the pump's events and are kept here. The set values, alarms, program and run state are read
 * from their owners only when status() is called. Each event ends by calling the onChanged
 * callback, so the publisher can call status() again; events that arrive before a callback is set
 * are still recorded but notify no one.
 */
#include "remote/status_source.h"

#include "alarms/pump_alarms.h"
#include "events/pump_run_state.h"
#include "program/program_runner.h"

namespace {

// Opened, Back and Fresh all count as "ok"; any state not listed, such as a closed line, falls
// through to "closed".
QString lineName(pump::LineState state)
{
    switch (state) {
    case pump::LineState::Opened:
    case pump::LineState::Back:
    case pump::LineState::Fresh: return QStringLiteral("ok");
    case pump::LineState::Lost: return QStringLiteral("lost");
    case pump::LineState::Stale: return QStringLiteral("stale");
    }
    return QStringLiteral("closed");
}

// Idle and Finished give no program, so the JSON shows null. Steps are numbered from 1: stepIndex
// 2 in a five-step program gives step 3 of 5.
std::optional<RemoteStatus::Program> programOf(const ProgramRunner& runner)
{
    QString state;
    switch (runner.state()) {
    case ProgramRunner::State::Idle:
    case ProgramRunner::State::Finished: return std::nullopt;
    case ProgramRunner::State::Running: state = QStringLiteral("running"); break;
    case ProgramRunner::State::Held: state = QStringLiteral("held"); break;
    case ProgramRunner::State::Paused: state = QStringLiteral("paused"); break;
    }
    return RemoteStatus::Program{runner.stepIndex() + 1, runner.program().size(), state};
}

} // namespace

StatusSource::StatusSource(QString version, PumpAlarms& alarms, const ProgramRunner& programs,
                           const PumpRunState& runState)
    : m_version(std::move(version))
    , m_alarms(alarms)
    , m_programs(programs)
    , m_runState(runState)
{
}

// Only a CurrentPressure reply that carries a value replaces the reading, and a reply without one
// keeps the last. Every reply still notifies, because it may have changed what the alarms report.
void StatusSource::replyApplied(const pump::Reply& reply)
{
    if (reply.code == frames::Code::CurrentPressure && reply.value)
        m_pressure = reply.value;
    changed();
}

// The device name is taken even from a closing event, so the status keeps naming the last device.
void StatusSource::lineChanged(const pump::LineEvent& event)
{
    m_device = event.device;
    m_line = lineName(event.state);
    changed();
}

// The run or stop frame changes what the status says of the pump (through the run state).
void StatusSource::frameWritten(const pump::Written&)
{
    changed();
}

// Does nothing until onChanged has been called.
void StatusSource::changed() const
{
    if (m_changed)
        m_changed();
}

// Version, device, line and pressure are copies held here; everything else is read live at this
// call.
RemoteStatus StatusSource::status() const
{
    RemoteStatus status;
    status.version = m_version;
    status.device = m_device;
    status.line = m_line;
    status.pressure = m_pressure;
    status.setFlow = m_alarms.reportedValue(frames::Code::SetFlow);
    status.setPressure = m_alarms.reportedValue(frames::Code::SetPressure);
    // As the set-value labels are judged: what the pump reported, nothing waiting for its echo.
    const auto confirmed = [this](frames::Code code) {
        const std::optional<QString> shown = m_alarms.reported(code);
        return shown && m_alarms.confirmed(code, *shown);
    };
    // True only when both set values are confirmed. For example, a confirmed flow with the
    // pressure still waiting for its echo gives false.
    status.setpointsConfirmed = confirmed(frames::Code::SetFlow) && confirmed(frames::Code::SetPressure);
    status.pump = pump::runStateName(m_runState.state());
    status.program = programOf(m_programs);
    // Only alarms the list still holds as outstanding are included, and each kind name is turned
    // into a QString as Latin-1.
    for (const Alarm& alarm : m_alarms.list().outstanding()) {
        const std::string_view kind = alarms::kindName(alarm.kind);
        status.alarms.append({QString::fromLatin1(kind.data(), qsizetype(kind.size())), alarm.message, alarm.active,
                              alarm.acknowledged});
    }
    return status;
}
