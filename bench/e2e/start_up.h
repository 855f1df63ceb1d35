#pragma once

#include <QString>

// What a start is timed to: the window's first paint flushed, as the program itself reports it,
// or its first top-level window mapped, as the X server tells a watcher outside the program.
enum class StartUpMark { FirstPaint, Mapped };

// The programs started in turn: the panel, the window it is judged against, and the minimal
// window, printed for reference and the yardstick of peak memory.
struct StartUpPrograms {
    QString panel;
    QString yardstick;
    QString minimal;
};

// Start-up of the three, each started runs times in turn; prints the medians and the ratios. To
// the window mapped the panel is judged against the yardstick; to first paint its peak memory is
// judged against the minimal window's. 0 when the target is met.
int startUp(const StartUpPrograms& programs, int runs, StartUpMark mark);
