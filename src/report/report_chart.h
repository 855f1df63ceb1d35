#pragma once

#include "report/report_content.h"

#include <QRectF>

class QPainter;

namespace report {

// The chart's plot is this wide on the page; the pressure line is reduced to a lowest and highest
// reading per kColumnMm of it.
inline constexpr double kPlotWidthMm = 160;
inline constexpr double kColumnMm = 0.25;
inline constexpr int kChartColumns = int(kPlotWidthMm / kColumnMm);

// The history's two panes in box: the pressure with the set pressure above, the set flow with
// the plan below, on one time axis labelled in the local time at offset.
void paintPanes(QPainter& painter, const QRectF& box, double dotsPerMm, const Panes& panes, int utcOffsetSeconds);

} // namespace report
