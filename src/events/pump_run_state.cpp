/*
 * Turns each link event into a run fact for the rule and emits changed with the rule's state only
 * when the rule reports a move.
 */
#include "events/pump_run_state.h"

void PumpRunState::frameWritten(const pump::Written& written)
{
    if (const std::optional<pump::RunFact> fact = pump::factOf(written))
        told(m_rule.add(*fact), written.atMs);
}

void PumpRunState::lineChanged(const pump::LineEvent& event)
{
    told(m_rule.add(pump::factOf(event)), event.atMs);
}

void PumpRunState::assumeUnknown(qint64 atMs)
{
    told(m_rule.assumeUnknown(), atMs);
}

void PumpRunState::told(bool changed, qint64 atMs)
{
    if (changed)
        emit this->changed(m_rule.state(), atMs);
}
