#pragma once

#include <QtGlobal>

// The pump number that keypad setpoint frames address: set by the pump number prompt, read by
// the keypad when an entry completes.
struct PumpSelection {
    qint16 Set_Pump_NO = 0;
};
