#pragma once

// The panel polling the simulated pump: the UI event loop's lateness over seconds without MQTT,
// then over seconds with the broker killed and the client trying again with back-off; then
// the broker started again and the time until the panel is connected. 0 when the targets are met.
int mqttAway(int seconds);
