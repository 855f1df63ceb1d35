#pragma once

// set_flow commands published by a lab client on the broker, alternating values, each timed
// from just before its publish to its frame arriving at the pump's end of a pseudo-terminal,
// played by this program. Prints the median, 99th percentile and worst. 0 when the target is met.
int mqttCommand(int commands);
