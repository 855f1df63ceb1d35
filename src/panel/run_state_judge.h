#pragma once

#include "events/pump_events.h"

#include <QString>
#include <functional>

class PumpAlarms;
class PumpRunState;

// Whether the operator must say if the pump runs: when the line answers again after a loss that
// left it unknown and nothing is about to write run or stop (run_unknown), and at start-up when
// the session before may have left it running (unfinished, which then stands in for run_unknown).
class RunStateJudge {
public:
    // runOrStopComing: a kept stop, a program or a timed run about to write run or stop.
    RunStateJudge(PumpRunState& runState, PumpAlarms& alarms, std::function<bool()> runOrStopComing);

    void lineChanged(const pump::LineEvent& event);
    // The newest journal in folder that no running panel holds.
    void judgePreviousSession(const QString& journalsFolder);

private:
    PumpRunState& m_runState;
    PumpAlarms& m_alarms;
    std::function<bool()> m_runOrStopComing;
};
