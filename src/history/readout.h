#pragma once

#include <QString>

class HistoryModel;

namespace history {

// The line under the chart for the pointer at key: the nearest sample's time and pressure, and
// the set values holding then.
QString readoutAt(const HistoryModel& model, double key);

} // namespace history
