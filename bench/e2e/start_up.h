#pragma once

#include <QString>

// What a start is timed to: the window's first paint flushed, as the program itself reports it,
// or its first top-level window mapped, as the X server tells a watcher outside the program.
enum class StartUpMark { FirstPaint, Mapped };

// Start-up and peak memory of the panel beside the minimal window, each program started runs
// times, alternately; prints the medians and their ratio. 0 when both targets are met.
int startUp(const QString& panelProgram, const QString& minimalProgram, int runs, StartUpMark mark);
