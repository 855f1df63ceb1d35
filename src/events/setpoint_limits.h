#pragma once

#include "events/frames.h"

#include <QString>

// The highest setpoints and pump number the pump takes; a value equal to its limit is taken. Every
// sender checks against these before it builds a frame, and words its refusals with these texts.
namespace limits {

inline constexpr double kFlow = 50.0;    // ml/min
inline constexpr double kPressure = 2.0; // MPa
// Two digits in the frame's pump number field.
inline constexpr int kHighestPump = 99;

// SetFlow or SetPressure.
constexpr double of(frames::Code code)
{
    return code == frames::Code::SetFlow ? kFlow : kPressure;
}

// From 0 up to the limit: a negative value would make a ten-character frame that the pump may
// misread.
constexpr bool accepts(frames::Code code, double value)
{
    return value >= 0 && value <= of(code);
}

// What the prompts answer a value they do not send; remote commands answer the same.
inline QString refusal(frames::Code code)
{
    return code == frames::Code::SetFlow ? QStringLiteral("流量设定错误!") : QStringLiteral("压力设定错误!");
}

// What the pump number prompt answers a number out of range; remote commands answer the same.
inline QString pumpNumberRefusal()
{
    return QStringLiteral("泵编号设定错误!");
}

// A command written while no line is open: the operator's box and a remote reply say the same.
inline QString notSent()
{
    return QStringLiteral("串口未打开，命令未发送");
}

} // namespace limits
