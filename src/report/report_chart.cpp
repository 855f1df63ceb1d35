/*
 * Draws the run history chart as two stacked panes on one time axis: pressure above and flow
 * below. For each pane, paintPanes sizes a value axis from the highest value it will draw, and
 * frame draws the grid, value labels and legend. The lines are then stroked, clipped to the plot,
 * through a Pane that maps milliseconds and values to page positions. Finally timeAxis puts ticks
 * and local-time labels under the plot. Set values are drawn as steps held until the next point,
 * the plan as straight segments, and pressure as a per-column low/high envelope; a NaN value
 * breaks any line.
 */
#include "report/report_chart.h"

#include "report/pager.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>

namespace report {

namespace {

// Opaque colours only: a PDF/A-1b page has no transparency.
const QColor kPressure(0xd6, 0x27, 0x28);
const QColor kSetPressure(0x1f, 0x77, 0xb4);
const QColor kSetFlow(0x2c, 0xa0, 0x2c);
const QColor kPlan(0x94, 0x67, 0xbd);
const QColor kGrid(0xe0, 0xe0, 0xe0);

// A value axis from low to high, with grid lines and labels every step; high is a whole number of
// steps above low.
struct Axis {
    double low = 0;
    double high = 1;
    double step = 0.5;
};

// Round steps, about five of them from 0 to a little above the highest value.
Axis valueAxis(double highest)
{
    // The 1e-3 floor keeps log10 defined when nothing positive was read. The 10% adds headroom
    // above the top value. Example: highest 8 gives top 8.8 and raw 1.76, so magnitude is 1 and
    // the step is 2. The axis then runs 0 to 10.
    const double top = std::max(highest, 1e-3) * 1.1;
    const double raw = top / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // Used when raw is above 5 × magnitude. Example: highest 23 gives raw 5.06, so the step is 10
    // and high is ceil(2.53) × 10 = 30.
    double step = magnitude * 10;
    for (double factor : {1.0, 2.0, 2.5, 5.0})
        if (raw <= factor * magnitude) {
            step = factor * magnitude;
            break;
        }
    return {0, std::ceil(top / step) * step, step};
}

// Picks the smallest listed step that splits the span into at most six intervals. Example: a 3 h
// span (10,800,000 ms) fails at 15 min (12 intervals) and stops at 30 min (exactly 6).
qint64 timeStep(qint64 spanMs)
{
    static constexpr std::array<qint64, 17> kSteps = {1'000, 2'000, 5'000, 10'000, 15'000, 30'000, 60'000, 120'000,
                                                      300'000, 600'000, 900'000, 1'800'000, 3'600'000, 7'200'000,
                                                      10'800'000, 21'600'000, 43'200'000};
    for (qint64 step : kSteps)
        if (spanMs / step <= 6)
            return step;
    // Beyond 12 h steps the step is whole days. Example: a 10-day span gives 10 / 6 + 1 = 2-day
    // ticks.
    return 86'400'000 * std::max<qint64>(1, spanMs / 86'400'000 / 6 + 1);
}

// Maps times and values of one pane to page coordinates, and strokes the three kinds of line in it
// with a caller's pen.
class Pane {
public:
    Pane(QPainter& painter, const QRectF& plot, const Panes& panes, Axis axis)
        : m_painter(painter), m_plot(plot), m_from(panes.fromMs), m_span(std::max<qint64>(panes.toMs - panes.fromMs, 1)), m_axis(axis)
    {
    }
    // A linear map of the span onto the plot width. Times outside the span land outside the plot
    // and are cut by the caller's clip.
    double x(qint64 ms) const { return m_plot.left() + m_plot.width() * double(ms - m_from) / double(m_span); }
    double y(double value) const
    {
        // Off-scale values are held 2% beyond the plot edge instead of running far off the page.
        // The division is safe because valueAxis always gives high above low.
        const double along = std::clamp((value - m_axis.low) / (m_axis.high - m_axis.low), -0.02, 1.02);
        return m_plot.bottom() - m_plot.height() * along;
    }
    // Each point is held level until the next point's time, and the last one until endMs. Example:
    // points (0 ms, 2) and (60,000 ms, 3) draw level at 2 to 60 s, a riser, then level at 3 to
    // endMs.
    void steps(const std::vector<Point>& points, qint64 endMs, const QPen& pen) const
    {
        QPainterPath path;
        bool drawing = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const qint64 until = i + 1 < points.size() ? points[i + 1].ms : endMs;
            if (!std::isfinite(points[i].value)) {
                drawing = false;
                continue;
            }
            const QPointF from(x(points[i].ms), y(points[i].value));
            // After a break a new subpath starts. Otherwise lineTo draws the vertical riser from
            // the previous level.
            drawing ? path.lineTo(from) : path.moveTo(from);
            path.lineTo(x(until), from.y());
            drawing = true;
        }
        m_painter.strokePath(path, pen);
    }
    // Joins consecutive finite points with straight segments, restarting after each NaN.
    void line(const std::vector<Point>& points, const QPen& pen) const
    {
        QPainterPath path;
        bool drawing = false;
        for (const Point& point : points) {
            if (!std::isfinite(point.value)) {
                drawing = false;
                continue;
            }
            const QPointF at(x(point.ms), y(point.value));
            drawing ? path.lineTo(at) : path.moveTo(at);
            drawing = true;
        }
        m_painter.strokePath(path, pen);
    }
    // Each column from its lowest to its highest reading and on to the next that has one: the
    // dense line's envelope, broken where the line was lost or silent.
    void columns(const std::vector<Panes::Column>& columns, const QPen& pen) const
    {
        QPainterPath path;
        bool drawing = false;
        // One slot per column across the plot. The max with 1 guards an empty column list.
        const double width = m_plot.width() / double(std::max<std::size_t>(columns.size(), 1));
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].any)
                continue;
            // A break starts a new subpath, so the envelope is not bridged across the gap.
            if (columns[i].breakBefore)
                drawing = false;
            // Each column is drawn at the centre of its slot. Example: 640 columns on a 160 mm
            // plot put column 0 at 0.125 mm from the left.
            const double at = m_plot.left() + width * (double(i) + 0.5);
            const QPointF low(at, y(columns[i].min));
            drawing ? path.lineTo(low) : path.moveTo(low);
            path.lineTo(at, y(columns[i].max));
            drawing = true;
        }
        m_painter.strokePath(path, pen);
    }

private:
    QPainter& m_painter;
    QRectF m_plot;
    qint64 m_from;
    qint64 m_span;
    Axis m_axis;
};

// Returns the largest finite value, or start when there is none. NaN break markers never raise the
// axis.
double highest(const std::vector<Point>& points, double start)
{
    for (const Point& point : points)
        if (std::isfinite(point.value))
            start = std::max(start, point.value);
    return start;
}

// Draws one grid line and label per axis step, the plot border, the legend text, and then each
// key's colour stroke and name left to right above the plot.
void frame(QPainter& painter, const QRectF& plot, const Axis& axis, double dotsPerMm, const QString& legend,
           const std::vector<std::pair<QString, QColor>>& keys)
{
    const QFont font = reportFont(7);
    painter.setFont(font);
    painter.setPen(QPen(kGrid, 0.15 * dotsPerMm));
    // The half-step tolerance keeps the top line despite floating-point drift in the repeated
    // additions.
    for (double value = axis.low; value <= axis.high + axis.step / 2; value += axis.step) {
        const double y = plot.bottom() - plot.height() * (value - axis.low) / (axis.high - axis.low);
        painter.setPen(QPen(kGrid, 0.15 * dotsPerMm));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(plot.left() - 14 * dotsPerMm, y - 2 * dotsPerMm, 13 * dotsPerMm, 4 * dotsPerMm),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'g', 4));
    }
    painter.setPen(QPen(Qt::black, 0.2 * dotsPerMm));
    painter.drawRect(plot);
    double left = plot.left();
    painter.drawText(QRectF(left, plot.top() - 5 * dotsPerMm, plot.width(), 4 * dotsPerMm), Qt::AlignLeft | Qt::AlignVCenter, legend);
    // Widths are measured on the painter's device, so the key spacing matches the page resolution.
    left += QFontMetricsF(font, painter.device()).horizontalAdvance(legend) + 4 * dotsPerMm;
    for (const auto& [name, colour] : keys) {
        const double middle = plot.top() - 3 * dotsPerMm;
        painter.setPen(QPen(colour, 0.5 * dotsPerMm));
        painter.drawLine(QPointF(left, middle), QPointF(left + 5 * dotsPerMm, middle));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(left + 6 * dotsPerMm, plot.top() - 5 * dotsPerMm, 40 * dotsPerMm, 4 * dotsPerMm),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        left += 8 * dotsPerMm + QFontMetricsF(font, painter.device()).horizontalAdvance(name);
    }
}

void timeAxis(QPainter& painter, const QRectF& plot, const Panes& panes, double dotsPerMm, int utcOffsetSeconds)
{
    const qint64 span = std::max<qint64>(panes.toMs - panes.fromMs, 1);
    const qint64 step = timeStep(span);
    const qint64 offsetMs = qint64(utcOffsetSeconds) * 1000;
    // Ticks on round local times.
    qint64 tick = ((panes.fromMs + offsetMs + step - 1) / step) * step - offsetMs;
    // The date where the span leaves its first day.
    const bool days = span > 86'400'000;
    // Whole-day steps show only the date. A span longer than a day adds the date to the time, and
    // sub-minute steps add seconds.
    const QString format = step >= 86'400'000 ? QStringLiteral("MM-dd")
                           : days             ? QStringLiteral("MM-dd HH:mm")
                           : step < 60'000    ? QStringLiteral("HH:mm:ss")
                                              : QStringLiteral("HH:mm");
    painter.setFont(reportFont(7));
    for (; tick <= panes.toMs; tick += step) {
        const double x = plot.left() + plot.width() * double(tick - panes.fromMs) / double(span);
        painter.setPen(QPen(Qt::black, 0.2 * dotsPerMm));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + dotsPerMm));
        // A fixed-offset zone labels ticks in the journal's local time, not this machine's.
        const QString label = QDateTime::fromMSecsSinceEpoch(tick, QTimeZone(utcOffsetSeconds)).toString(format);
        painter.drawText(QRectF(x - 12 * dotsPerMm, plot.bottom() + dotsPerMm, 24 * dotsPerMm, 4 * dotsPerMm),
                         Qt::AlignHCenter | Qt::AlignTop, label);
    }
}

} // namespace

// Both panes have equal height with 12 mm gaps; the second gap holds the lower pane's time labels.
// The plot is kPlotWidthMm wide and right-aligned in box, leaving room on the left for value
// labels, and sits 6 mm down to leave room for the legend.
void paintPanes(QPainter& painter, const QRectF& box, double dotsPerMm, const Panes& panes, int utcOffsetSeconds)
{
    const double gap = 12 * dotsPerMm;
    const double paneHeight = (box.height() - 2 * gap) / 2;
    const QRectF upper(box.right() - kPlotWidthMm * dotsPerMm, box.top() + 6 * dotsPerMm, kPlotWidthMm * dotsPerMm, paneHeight);
    const QRectF lower = upper.translated(0, paneHeight + gap);

    // The pressure axis covers the set pressure and every column's highest reading.
    double pressureTop = highest(panes.setPressure, 0);
    for (const Panes::Column& column : panes.pressure)
        if (column.any)
            pressureTop = std::max(pressureTop, double(column.max));
    const Axis pressureAxis = valueAxis(pressureTop);
    frame(painter, upper, pressureAxis, dotsPerMm, QStringLiteral("压力 MPa"),
          {{QStringLiteral("当前压力"), kPressure}, {QStringLiteral("设定压力"), kSetPressure}});
    const Pane pressure(painter, upper, panes, pressureAxis);
    // The clip stops lines held 2% past an edge from spilling out of the plot. It is restored
    // before the time labels, which sit below the plot.
    painter.save();
    painter.setClipRect(upper);
    pressure.columns(panes.pressure, QPen(kPressure, 0.25 * dotsPerMm));
    pressure.steps(panes.setPressure, panes.toMs, QPen(kSetPressure, 0.3 * dotsPerMm));
    painter.restore();
    timeAxis(painter, upper, panes, dotsPerMm, utcOffsetSeconds);

    // The flow axis covers both the set flow and the plan.
    const Axis flowAxis = valueAxis(highest(panes.plan, highest(panes.setFlow, 0)));
    frame(painter, lower, flowAxis, dotsPerMm, QStringLiteral("流量 ml/min"),
          {{QStringLiteral("设定流量"), kSetFlow}, {QStringLiteral("计划流量"), kPlan}});
    const Pane flow(painter, lower, panes, flowAxis);
    painter.save();
    painter.setClipRect(lower);
    flow.steps(panes.setFlow, panes.toMs, QPen(kSetFlow, 0.3 * dotsPerMm));
    flow.line(panes.plan, QPen(kPlan, 0.3 * dotsPerMm, Qt::DashLine));
    painter.restore();
    timeAxis(painter, lower, panes, dotsPerMm, utcOffsetSeconds);
}

} // namespace report
