/*
 * Folds run facts into one RunState: line facts record whether the line answers and turn Running
 * into Unknown when it stops, run and stop frames set the state, flow facts change nothing. add
 * and assumeUnknown tell through become whether the state moved, which PumpRunState needs before
 * it emits.
 */
#include "events/run_state.h"

namespace pump {

bool RunStateRule::add(const RunFact& fact)
{
    switch (fact.kind) {
    case RunFact::Kind::Line:
        m_lineAnswers = answersFrom(fact.line);
        if (!m_lineAnswers && m_state == RunState::Running)
            return become(RunState::Unknown);
        return false;
    case RunFact::Kind::Run:
        // A run frame on a silent line may or may not have reached the pump.
        return become(m_lineAnswers ? RunState::Running : RunState::Unknown);
    case RunFact::Kind::Stop:
        // A stop on a silent line keeps Stopped, and turns Never into Stopped, since a restarted
        // pump is stopped too; only after a run, or from Unknown, is it left Unknown, as the stop
        // may not have arrived.
        if (m_lineAnswers || m_state == RunState::Never || m_state == RunState::Stopped)
            return become(RunState::Stopped);
        return become(RunState::Unknown);
    case RunFact::Kind::Flow: break;
    }
    return false;
}

bool RunStateRule::assumeUnknown()
{
    return become(RunState::Unknown);
}

bool RunStateRule::become(RunState state)
{
    if (state == m_state)
        return false;
    m_state = state;
    return true;
}

QString runStateText(RunState state)
{
    switch (state) {
    case RunState::Running: return QStringLiteral("泵：运行");
    case RunState::Stopped: return QStringLiteral("泵：停止");
    case RunState::Unknown: return QStringLiteral("泵：未知");
    // Never falls through to the dash.
    case RunState::Never: break;
    }
    return QStringLiteral("泵：—");
}

QString runStateName(RunState state)
{
    switch (state) {
    case RunState::Running: return QStringLiteral("run");
    case RunState::Stopped: return QStringLiteral("stop");
    case RunState::Unknown:
    // The broker has no word for Never and gets unknown.
    case RunState::Never: break;
    }
    return QStringLiteral("unknown");
}

} // namespace pump
