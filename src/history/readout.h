#pragma once

#include <QString>

class HistoryModel;

namespace history {

// The line under the chart for the pointer at key: the nearest sample's time and pressure, the
// set values holding then, a time program's planned flow and step there, and the volume pumped
// over the span in view.
QString readoutAt(const HistoryModel& model, double key, double viewFrom, double viewTo);

} // namespace history
