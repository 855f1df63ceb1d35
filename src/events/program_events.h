#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <string_view>

// What the program runner tells its listeners (the journal among them): plain values, Qt Core only.
namespace program {

enum class Change { Start, Step, Hold, Continue, Pause, Stop, Finished };

// What ended a program before its end, besides its own 停止.
enum class StopCause { Operator, High, Remote };

inline constexpr std::array<std::string_view, 3> kStopCauseNames = {"operator", "high", "remote"};

constexpr std::string_view stopCauseName(StopCause cause)
{
    return kStopCauseNames[static_cast<std::size_t>(cause)];
}

// The causes of a hold besides an alarm's kind.
inline constexpr std::string_view kHoldLost = "lost";
inline constexpr std::string_view kHoldStale = "stale";

struct Event {
    Change change = Change::Start;
    int step = 0;  // 1-based for Step, Hold and Continue; 0 otherwise
    QString text;  // Start: the file's name or "未保存"; Step: its file line; Hold: the cause; Stop: the cause
    qint64 atMs = 0; // milliseconds since the epoch (UTC)
};

} // namespace program
