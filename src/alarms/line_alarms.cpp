/*
 * Turns each line state into clearing or raising the Lost and Stale alarms. Opened clears both,
 * Back clears Lost, Fresh clears Stale, and Stale raises Stale.
 */
#include "alarms/line_alarms.h"

#include "alarms/alarm_list.h"

LineAlarms::LineAlarms(AlarmList& alarms)
    : m_alarms(alarms)
{
}

void LineAlarms::lineChanged(pump::LineState state, const QString& reason, qint64 atMs)
{
    switch (state) {
    case pump::LineState::Opened:
        m_alarms.clear(AlarmKind::Lost, atMs);
        m_alarms.clear(AlarmKind::Stale, atMs);
        break;
    // Stale is cleared before Lost is raised, so a line that went stale and then lost shows only
    // the loss.
    case pump::LineState::Lost:
        m_alarms.clear(AlarmKind::Stale, atMs);
        m_alarms.raise(AlarmKind::Lost, alarms::lostMessage(reason), std::nullopt, atMs);
        break;
    case pump::LineState::Back:
        m_alarms.clear(AlarmKind::Lost, atMs);
        break;
    case pump::LineState::Stale:
        m_alarms.raise(AlarmKind::Stale, alarms::staleMessage(), std::nullopt, atMs);
        break;
    case pump::LineState::Fresh:
        m_alarms.clear(AlarmKind::Stale, atMs);
        break;
    }
}
