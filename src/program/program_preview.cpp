/*
 * Draws a program on a QCustomPlot: planned flow on the left axis, the pressure limit as a dashed
 * step line on the right axis, a vertical line at program time now and a shaded band over the
 * running step. showProgram picks the time unit, fills both graphs and keeps each step's span.
 * setNow and showRunningStep place their items in that unit and by those spans, so they follow the
 * last showProgram or clearProgram. Every change asks for a queued replot.
 */
#include "program/program_preview.h"

namespace {

constexpr double kMsPerMinute = 60'000;
constexpr double kMsPerHour = 3'600'000;
// Longer programs are drawn in hours: a week in minutes has unreadable ticks.
constexpr qint64 kHoursFromMs = 5 * 3'600'000;

QPen linePen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, 1, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

ProgramPreview::ProgramPreview(QWidget* parent)
    : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("programPreview"));
    setMinimumHeight(180);
    yAxis->setLabel(QStringLiteral("流量 (ml/min)"));
    yAxis2->setLabel(QStringLiteral("压力上限 (MPa)"));
    yAxis2->setVisible(true);

    m_flow = addGraph(xAxis, yAxis);
    m_flow->setName(QStringLiteral("计划流量"));
    m_flow->setPen(linePen(QColor(0, 70, 200)));
    m_pressure = addGraph(xAxis, yAxis2);
    m_pressure->setName(QStringLiteral("压力上限"));
    // lsStepLeft holds each limit level from its point until the next point, so a step's limit
    // lasts until the next step that gives one.
    m_pressure->setLineStyle(QCPGraph::lsStepLeft);
    m_pressure->setPen(linePen(QColor(230, 120, 0), Qt::DashLine));

    m_now = new QCPItemStraightLine(this);
    m_now->setPen(linePen(QColor(0, 150, 60)));
    m_now->setVisible(false);
    // Over the whole height, under the lines.
    m_runningStep = new QCPItemRect(this);
    m_runningStep->setLayer(QStringLiteral("background"));
    // A Y position in axis-rect ratio puts 0 and 1 at the rect's edges, so the band covers the
    // full height whatever the value range. X stays in plot coordinates.
    m_runningStep->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_runningStep->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_runningStep->setPen(Qt::NoPen);
    m_runningStep->setBrush(QColor(40, 170, 60, 50));
    m_runningStep->setVisible(false);

    legend->setVisible(true);
    legend->setFont(QFont(font().family(), 8));
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    clearProgram();
}

void ProgramPreview::showProgram(const program::Program& program, double startFlow)
{
    setTimeUnit(program.totalMs());
    // A step is a level from its start to its end, a ramp a line from the flow before it; a
    // change at a step's start is a vertical, two points at one time.
    QVector<double> times, flows, pressureTimes, pressures;
    m_stepSpans.clear();
    times.reserve(int(program.size()) * 2);
    flows.reserve(int(program.size()) * 2);
    for (qsizetype i = 0; i < program.size(); ++i) {
        // Times are divided by m_msPerUnit: a step starting at 90 000 ms reads 1.5 in minutes, or
        // 0.025 in hours for a program over five hours.
        const double begin = double(program.startMs(i)) / m_msPerUnit;
        const double end = double(program.startMs(i + 1)) / m_msPerUnit;
        const program::Step& step = program.step(i);
        times << begin << end;
        m_stepSpans.emplace_back(begin, end);
        // A ramp draws from program.flowBefore, given startFlow, to its own flow; any other mode
        // repeats its flow at both ends, giving a level.
        flows << (step.mode == program::Mode::Ramp ? program.flowBefore(i, startFlow) : step.flow) << step.flow;
        // Only steps with a pressure limit add a pressure point, at their start.
        if (const std::optional<double> pressure = program.pressureIn(i)) {
            pressureTimes << begin;
            pressures << *pressure;
        }
    }
    // A last point at the program's end, repeating the last limit, carries the final level to the
    // right edge.
    if (!pressures.isEmpty()) {
        pressureTimes << double(program.totalMs()) / m_msPerUnit;
        pressures << pressures.back();
    }
    m_flow->setData(times, flows, true);
    m_pressure->setData(pressureTimes, pressures, true);

    // The 1e-3 floor keeps the x range non-empty when the program's total is zero.
    const double total = std::max(double(program.totalMs()) / m_msPerUnit, 1e-3);
    xAxis->setRange(0, total);
    bool found = false;
    QCPRange flowRange = m_flow->getValueRange(found);
    // Value axes get 10% headroom above the highest point, at least 1 for flow and 0.5 for
    // pressure. A peak flow of 4 gives a 0 to 4.4 range.
    yAxis->setRange(0, std::max(found ? flowRange.upper * 1.1 : 1.0, 1.0));
    QCPRange pressureRange = m_pressure->getValueRange(found);
    yAxis2->setRange(0, std::max(found ? pressureRange.upper * 1.1 : 1.0, 0.5));
    replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreview::clearProgram()
{
    m_flow->data()->clear();
    m_pressure->data()->clear();
    m_stepSpans.clear();
    m_runningStep->setVisible(false);
    // A total of 0 selects minutes, so a later setNow converts with the minute unit.
    setTimeUnit(0);
    xAxis->setRange(0, 10);
    yAxis->setRange(0, 1);
    yAxis2->setRange(0, 0.5);
    m_now->setVisible(false);
    replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreview::setNow(std::optional<qint64> elapsedMs)
{
    m_now->setVisible(elapsedMs.has_value());
    if (elapsedMs) {
        const double at = double(*elapsedMs) / m_msPerUnit;
        m_now->point1->setCoords(at, 0);
        // Two points at the same x, with y at 0 and 1, make the straight line vertical.
        m_now->point2->setCoords(at, 1);
    }
    replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreview::showRunningStep(std::optional<qsizetype> step)
{
    // An index outside the stored spans, as after clearProgram, hides the band instead of reading
    // past them.
    const bool shown = step && *step >= 0 && *step < qsizetype(m_stepSpans.size());
    m_runningStep->setVisible(shown);
    if (shown) {
        const auto [begin, end] = m_stepSpans[size_t(*step)];
        m_runningStep->topLeft->setCoords(begin, 0);
        m_runningStep->bottomRight->setCoords(end, 1);
    }
    replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreview::setTimeUnit(qint64 totalMs)
{
    // Only a total above five hours switches to hours; exactly five hours still shows in minutes.
    m_msPerUnit = totalMs > kHoursFromMs ? kMsPerHour : kMsPerMinute;
    xAxis->setLabel(m_msPerUnit == kMsPerHour ? QStringLiteral("时间 (时)") : QStringLiteral("时间 (分)"));
}
