#pragma once

#include "link/frames.h"

#include <QString>

// The highest setpoints the pump takes; a value equal to its limit is taken. Every sender checks
// against these before it builds a frame.
namespace limits {

inline constexpr double kFlow = 50.0;    // ml/min
inline constexpr double kPressure = 2.0; // MPa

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

} // namespace limits
