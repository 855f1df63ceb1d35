#pragma once

#include "events/pump_events.h"

#include <optional>

namespace pump {

// What the pump's run state and the volume it pumped are judged from: the line's state, run and
// stop frames written, and the set flow the pump reported. The same facts come from the link's
// events while the panel runs and from a journal read back, so both reach the same answer.
struct RunFact {
    enum class Kind { Line, Run, Stop, Flow };
    Kind kind = Kind::Line;
    LineState line = LineState::Opened; // Line only
    double flow = 0;                    // Flow only: ml/min as the pump reported it
    qint64 atMs = 0;
};

// Nothing for frames and replies that say nothing about the run (polls, setpoints, pressure).
std::optional<RunFact> factOf(const Written& written);
std::optional<RunFact> factOf(const Reply& reply);
RunFact factOf(const LineEvent& event);

} // namespace pump
