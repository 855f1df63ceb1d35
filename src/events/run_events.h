#pragma once

#include <QtGlobal>

// What the timed run tells its listeners.
namespace run {

enum class Step { Start, Pause, Continue, Stop, Finished };

struct Event {
    Step step = Step::Start;
    qint32 elapsedSeconds = 0; // the run's count when the step was taken
    qint64 atMs = 0;           // milliseconds since the epoch (UTC)
};

} // namespace run
