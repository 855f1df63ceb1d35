/*
 * Judges each pressure reply against a high level and a low level. The high level is a share of
 * the pump's confirmed limit; the low level comes from the settings. High needs kRepliesInARow
 * replies at or above its level to raise and as many below the level minus kHysteresisMpa to
 * clear. Low raises only when the pump has run for lowSeconds and no reply above the low level
 * came in that time. A stop frame clears low.
 */
#include "alarms/pressure_alarms.h"

#include "alarms/alarm_list.h"

namespace {

// Pressures arrive as decimal text: a reply that reads as the level counts as at the level.
constexpr double kEpsilon = 1e-9;

} // namespace

PressureAlarms::PressureAlarms(AlarmList& alarms, QObject* parent)
    : QObject(parent)
    , m_alarms(alarms)
{
}

void PressureAlarms::setSettings(const AlarmSettings& settings)
{
    if (settings.lowMpa != m_settings.lowMpa || settings.lowSeconds != m_settings.lowSeconds) {
        // Replies judged against the old low level say nothing of the new one: its window
        // starts afresh at the newest reply.
        m_lastAboveLowMs = m_lastReplyMs;
    }
    m_settings = settings;
}

void PressureAlarms::setConfirmedLimit(std::optional<double> limitMpa)
{
    m_limitMpa = limitMpa.value_or(kDefaultLimitMpa);
}

double PressureAlarms::highLevel() const
{
    // With the default settings and limit, 90 × 2.0 / 100 gives 1.8 MPa.
    return m_settings.highPercent * m_limitMpa / 100.0;
}

void PressureAlarms::runFrameWritten(qint64 atMs)
{
    m_runSinceMs = atMs;
}

void PressureAlarms::stopFrameWritten(qint64 atMs)
{
    m_runSinceMs.reset();
    m_alarms.clear(AlarmKind::Low, atMs);
}

void PressureAlarms::pressure(double mpa, qint64 atMs)
{
    judgeHigh(mpa, atMs);
    judgeLow(mpa, atMs);
    // Stored after judging, so setSettings can restart the low window at the newest reply.
    m_lastReplyMs = atMs;
}

void PressureAlarms::judgeHigh(double mpa, qint64 atMs)
{
    if (m_settings.highPercent == 0) {
        m_aboveInARow = m_belowInARow = 0;
        m_alarms.clear(AlarmKind::High, atMs);
        return;
    }
    const double level = highLevel();
    // With a level of 1.8, a reply of 1.8 counts as above, and only replies below 1.75 count
    // toward clearing. A reply in between resets both counts, so the run toward raising or
    // clearing starts over.
    if (mpa >= level - kEpsilon) {
        m_belowInARow = 0;
        // The isActive check limits stopWanted to one emission for each time high is raised,
        // however long the pressure stays above.
        if (++m_aboveInARow >= kRepliesInARow && !m_alarms.isActive(AlarmKind::High)) {
            m_alarms.raise(AlarmKind::High, alarms::highMessage(mpa, level), mpa, atMs);
            if (m_settings.stopOnHigh)
                emit stopWanted();
        }
    } else if (mpa < level - kHysteresisMpa - kEpsilon) {
        m_aboveInARow = 0;
        if (++m_belowInARow >= kRepliesInARow)
            m_alarms.clear(AlarmKind::High, atMs);
    } else {
        m_aboveInARow = m_belowInARow = 0;
    }
}

void PressureAlarms::judgeLow(double mpa, qint64 atMs)
{
    const double level = m_settings.lowMpa;
    // A level of 0 is off: every reply then counts as above, so low is cleared and never raised.
    if (mpa > level + kEpsilon || level == 0) {
        m_lastAboveLowMs = atMs;
        m_alarms.clear(AlarmKind::Low, atMs);
        return;
    }
    const qint64 windowMs = qint64(m_settings.lowSeconds) * 1000;
    // With lowSeconds 30, a run written at 10000 ms and a reply at 40000 ms, the 30000 ms gap is
    // enough. When no reply has ever been above the level, only the run length decides.
    const bool runLongEnough = m_runSinceMs && atMs - *m_runSinceMs >= windowMs;
    const bool lowThroughout = !m_lastAboveLowMs || atMs - *m_lastAboveLowMs >= windowMs;
    if (runLongEnough && lowThroughout && !m_alarms.isActive(AlarmKind::Low))
        m_alarms.raise(AlarmKind::Low, alarms::lowMessage(mpa, level), mpa, atMs);
}
