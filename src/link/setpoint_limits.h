#pragma once

// The highest setpoints the pump takes; a value equal to its limit is taken. Every sender checks
// against these before it builds a frame.
namespace limits {

inline constexpr double kFlow = 50.0;    // ml/min
inline constexpr double kPressure = 2.0; // MPa

} // namespace limits
