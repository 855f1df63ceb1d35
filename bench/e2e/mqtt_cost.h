#pragma once

// The panel taking the simulated pump's flood at the line's pace: its CPU time over seconds
// without MQTT, then over seconds on the broker with remote control allowed and a lab client
// subscribed to everything it publishes. Prints both and the difference. 0 when the target is met.
int mqttCost(int seconds);
