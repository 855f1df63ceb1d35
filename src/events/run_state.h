#pragma once

#include "events/run_fact.h"

namespace pump {

// Whether the pump runs, as far as the panel can know: the pump never reports it. Never until the
// first run or stop frame; Unknown from a loss (or silence) that followed a run frame until a run
// or stop frame is written on a line that answers again. A restarted pump is stopped, so a last
// frame of stop stays Stopped through a loss.
enum class RunState { Never, Running, Stopped, Unknown };

class RunStateRule {
public:
    // True when the state changed.
    bool add(const RunFact& fact);
    // Something outside the facts (a previous session that did not end cleanly) leaves the
    // pump's state open until the next run or stop frame.
    bool assumeUnknown();

    RunState state() const { return m_state; }
    // Open and answering: what a frame written now can be trusted to have reached.
    bool lineAnswers() const { return m_lineAnswers; }

private:
    bool become(RunState state);

    RunState m_state = RunState::Never;
    bool m_lineAnswers = false;
};

// The status bar's words for a state: "泵：运行", "泵：停止", "泵：未知", "泵：—".
QString runStateText(RunState state);
// The broker's: run, stop, unknown (also before the first frame).
QString runStateName(RunState state);

} // namespace pump
