#pragma once

// A flood of commands from the lab's client on a real broker, each just under the 64 KiB a command
// may be, with remote control on and then off: the UI event loop's lateness, the longest gap
// between the panel's polls and the memory the flood adds, until every command is answered.
// 0 when the targets are met.
int mqttFlood(int commands);
