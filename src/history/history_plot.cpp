/*
 * Builds and drives the two-pane chart. The constructor stacks a pressure rect above a flow rect
 * with their left and right margins aligned and links their time axes both ways. It puts the spans
 * on a layer below the lines, each on a hidden axis of its own, adds the line and alarm graphs,
 * and moves the legend into a row on top. show points the graphs at the model's shared containers,
 * so the model's growth appears on the next replot. showKeys sets the view under m_placing, so
 * that rangeChanged reports only the operator's moves. placeProgramSteps runs before every replot
 * to rebuild the step spans when the plan has changed.
 */
#include "history/history_plot.h"

#include "history/history_model.h"
#include "history/step_labels.h"

#include <QHelpEvent>
#include <QTimeZone>
#include <QToolTip>

namespace {

// When the view spans more than two days, the tick labels switch to show dates.
constexpr double kSecondsPerDay = 86'400;
// The timed run is a band along the bottom of the chart, the other spans fill its height.
constexpr double kTimedRunBand = 0.05;
// Alarm marks sit on the time axis, just above it; the pointer finds one this near it.
constexpr double kAlarmMarkLift = 0.02;
constexpr int kAlarmMarkReachPx = 6;

// Cosmetic pens are drawn by the fast line stroker; any other is stroked as an outline and then
// filled, which takes seconds for a chart of a million points.
QPen linePen(const QColor& colour, Qt::PenStyle style)
{
    // The width of 1 together with cosmetic keeps every line on the fast stroker path.
    QPen pen(colour, 1, style);
    pen.setCosmetic(true);
    return pen;
}

// Widens the range on each side by 5% of its size, or by least if that is larger. For example,
// 1.0–2.0 MPa with least 0.05 becomes 0.95–2.05, and a flat 25–25 with least 0.5 becomes
// 24.5–25.5.
QCPRange padded(QCPRange range, double least)
{
    const double margin = std::max(range.size() * 0.05, least);
    return {range.lower - margin, range.upper + margin};
}

} // namespace

HistoryPlot::HistoryPlot(QWidget* parent)
    : QCustomPlot(parent)
    , m_timeTicker(QSharedPointer<QCPAxisTickerDateTime>::create())
{
    setObjectName(QStringLiteral("plot"));
    setMouseTracking(true); // the read-out follows the pointer without a button held
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // Hints QCustomPlot to draw lines as fast polylines.
    setPlottingHint(QCP::phFastPolylines);

    // Pressure above, flow below, their left and right edges in line.
    QCPAxisRect* pressureRect = axisRect();
    // The flow rect goes in row 1 under the pressure rect; inserting the legend row later pushes
    // the two rects to rows 1 and 2.
    m_flowRect = new QCPAxisRect(this);
    plotLayout()->addElement(1, 0, m_flowRect);
    auto* edges = new QCPMarginGroup(this);
    pressureRect->setMarginGroup(QCP::msLeft | QCP::msRight, edges);
    m_flowRect->setMarginGroup(QCP::msLeft | QCP::msRight, edges);
    m_timeAxis = m_flowRect->axis(QCPAxis::atBottom);
    m_flowAxis = m_flowRect->axis(QCPAxis::atLeft);
    for (QCPAxisRect* rect : {pressureRect, m_flowRect}) {
        rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
        rect->setRangeZoom(Qt::Horizontal); // over a value axis, that axis zooms by itself
    }
    pressureRect->setRangeDragAxes(xAxis, yAxis);
    // Zooming uses the time axis only; the value axes zoom through wheelEvent when the pointer is
    // over them.
    pressureRect->setRangeZoomAxes(xAxis, nullptr);
    m_flowRect->setRangeDragAxes(m_timeAxis, m_flowAxis);
    m_flowRect->setRangeZoomAxes(m_timeAxis, nullptr);

    m_timeTicker->setDateTimeFormat(QStringLiteral("HH:mm:ss"));
    xAxis->setTicker(m_timeTicker);
    xAxis->setTickLabels(false);
    m_timeAxis->setTicker(m_timeTicker);
    m_timeAxis->setLabel(QStringLiteral("时间"));
    yAxis->setLabel(QStringLiteral("压力 (MPa)"));
    m_flowAxis->setLabel(QStringLiteral("流量 (ml/min)"));
    // One time for both panes, whichever was moved.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), m_timeAxis, qOverload<const QCPRange&>(&QCPAxis::setRange));
    // Each pane's time axis follows the other, so dragging either pane moves both.
    connect(m_timeAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), xAxis, qOverload<const QCPRange&>(&QCPAxis::setRange));

    // Spans sit on axes of their own, out of sight, where on (1) fills a pane's height, or for
    // the timed run a band along its bottom.
    addLayer(QStringLiteral("spans"), layer(QStringLiteral("main")), limBelow);
    addSpans(pressureRect, xAxis, true);
    addSpans(m_flowRect, m_timeAxis, false);
    // Steps alternate between two tints so that neighbouring steps stand apart. Only the lighter
    // graph appears in the legend.
    m_oddSteps = addSpanGraph(m_timeAxis, spanAxis(m_flowRect, 1), QColor(150, 90, 200, 35), QStringLiteral("程序步"));
    m_evenSteps = addSpanGraph(m_timeAxis, spanAxis(m_flowRect, 1), QColor(150, 90, 200, 70), QString());
    m_evenSteps->removeFromLegend();
    m_stepLabels = std::make_unique<StepLabels>(*this, *m_flowRect, *m_timeAxis, *m_flowAxis);

    m_pressure = addGraph(xAxis, yAxis);
    m_pressure->setName(QStringLiteral("压力"));
    m_pressure->setPen(linePen(QColor(210, 0, 0), Qt::SolidLine));
    m_setPressure = addStepGraph(xAxis, yAxis, QColor(230, 120, 0), QStringLiteral("设定压力"));
    m_setFlow = addStepGraph(m_timeAxis, m_flowAxis, QColor(0, 70, 200), QStringLiteral("设定流量"));
    m_plannedFlow = addGraph(m_timeAxis, m_flowAxis);
    m_plannedFlow->setName(QStringLiteral("计划流量"));
    m_plannedFlow->setPen(linePen(QColor(150, 60, 200), Qt::SolidLine));
    m_alarmMarks = addAlarmGraph();

    // The legend in a row of its own above the chart, where it hides no data.
    legend->setVisible(true);
    legend->setFont(QFont(font().family(), 8));
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, legend);
    // A near-zero stretch keeps the legend row at its minimum height, leaving the rest to the
    // panes.
    plotLayout()->setRowStretchFactor(0, 0.001);

    // The mode is chosen at each press: Ctrl held draws a zoom rectangle, otherwise the drag pans.
    connect(this, &QCustomPlot::mousePress, this, &HistoryPlot::chooseDragOrZoom);
    // This runs before every replot, so steps added to the model appear without an explicit call;
    // it returns at once when nothing changed.
    connect(this, &QCustomPlot::beforeReplot, this, &HistoryPlot::placeProgramSteps);
    // m_timeAxis is left out because it follows xAxis, whose change is already reported.
    for (QCPAxis* axis : {xAxis, yAxis, m_flowAxis})
        connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &HistoryPlot::rangeChanged);
}

HistoryPlot::~HistoryPlot() = default;

void HistoryPlot::addSpans(QCPAxisRect* rect, QCPAxis* keyAxis, bool inLegend)
{
    // Adds one span graph on its own hidden axis in this rect and appends it to the list given.
    // Each list ends up holding the pressure pane's graph first and the flow pane's second.
    const auto span = [&](QList<QCPGraph*>& graphs, double height, const QColor& colour, const QString& name) {
        QCPGraph* graph = addSpanGraph(keyAxis, spanAxis(rect, height), colour, name);
        if (!inLegend)
            graph->removeFromLegend();
        graphs << graph;
    };
    span(m_pumpRunning, 1, QColor(40, 170, 60, 45), QStringLiteral("泵运行"));
    // Hatched, not tinted: nobody knows whether the pump ran.
    span(m_pumpUnknown, 1, QColor(200, 120, 0), QStringLiteral("泵状态未知"));
    // The solid brush set by addSpanGraph is replaced here with a hatch.
    m_pumpUnknown.last()->setBrush(QBrush(QColor(200, 120, 0, 160), Qt::BDiagPattern));
    span(m_timedRun, kTimedRunBand, QColor(30, 90, 220, 150), QStringLiteral("定时运行"));
    span(m_lineDown, 1, QColor(120, 120, 120, 90), QStringLiteral("断线或无应答"));
}

QCPAxis* HistoryPlot::spanAxis(QCPAxisRect* rect, double height)
{
    QCPAxis* axis = rect->addAxis(QCPAxis::atRight);
    axis->setVisible(false);
    // The range runs from 0 to 1/height. With height 1, value 1 fills the pane; with kTimedRunBand
    // 0.05 the range is 0–20, so value 1 reaches 5% of the pane's height.
    axis->setRange(0, 1 / height);
    return axis;
}

QCPGraph* HistoryPlot::addStepGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, const QColor& colour, const QString& name)
{
    QCPGraph* graph = addGraph(keyAxis, valueAxis);
    graph->setName(name);
    graph->setLineStyle(QCPGraph::lsStepLeft);
    graph->setPen(linePen(colour, Qt::DashLine));
    return graph;
}

QCPGraph* HistoryPlot::addSpanGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, const QColor& colour, const QString& name)
{
    QCPGraph* graph = addGraph(keyAxis, valueAxis);
    graph->setName(name);
    graph->setLayer(QStringLiteral("spans"));
    graph->setLineStyle(QCPGraph::lsStepLeft);
    graph->setPen(Qt::NoPen);
    graph->setBrush(colour);
    return graph;
}

QCPGraph* HistoryPlot::addAlarmGraph()
{
    QCPAxis* axis = m_flowRect->addAxis(QCPAxis::atRight);
    axis->setVisible(false);
    // With a range of -0.02 to 0.98, value 0 sits 2% of the pane's height above its bottom edge.
    axis->setRange(-kAlarmMarkLift, 1 - kAlarmMarkLift);
    QCPGraph* graph = addGraph(m_timeAxis, axis);
    graph->setName(QStringLiteral("报警"));
    graph->setLineStyle(QCPGraph::lsNone);
    const QColor red(220, 0, 0);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangle, red, red, 9));
    return graph;
}

void HistoryPlot::show(const HistoryModel& model)
{
    m_model = &model;
    m_pressure->setData(model.pressure());
    m_setPressure->setData(model.setPressure().data());
    m_setFlow->setData(model.setFlow().data());
    m_plannedFlow->setData(model.plan().flow());
    // Both panes draw the same shared data for every span.
    for (int pane = 0; pane < 2; ++pane) {
        m_pumpRunning[pane]->setData(model.pumpRunning().data());
        m_pumpUnknown[pane]->setData(model.pumpUnknown().data());
        m_lineDown[pane]->setData(model.lineDown().data());
        m_timedRun[pane]->setData(model.timedRun().data());
    }
    m_alarmMarks->setData(model.alarmMarks().data());
    // Rebuilds the step spans at once for the new model instead of waiting for the next replot.
    placeProgramSteps();
}

void HistoryPlot::placeProgramSteps()
{
    // Rebuilt when the steps changed; a program has at most a thousand.
    const std::vector<ProgramPlan::Step> none;
    const std::vector<ProgramPlan::Step>& steps = m_model ? m_model->plan().steps() : none;
    const std::pair<size_t, double> shown{steps.size(), steps.empty() ? 0.0 : steps.back().to};
    // Skips the rebuild when the step count and the end of the last step are unchanged and the
    // labels agree with the steps on being empty; the plan is taken to change only by adding or
    // extending steps.
    if (shown == m_stepsShown && steps.empty() == m_stepLabels->isEmpty())
        return;
    m_stepsShown = shown;
    m_oddSteps->data()->clear();
    m_evenSteps->data()->clear();
    for (const ProgramPlan::Step& step : steps) {
        // Each step is a rise to 1 at its start and a drop to 0 at its end; lsStepLeft fills the
        // span between them.
        QCPGraph* graph = step.number % 2 ? m_oddSteps : m_evenSteps;
        graph->addData(step.from, 1);
        graph->addData(step.to, 0);
    }
    m_stepLabels->show(steps);
}

QCPRange HistoryPlot::keys() const
{
    return xAxis->range();
}

std::optional<QCPRange> HistoryPlot::wholeRun() const
{
    if (!m_model || m_model->isEmpty())
        return std::nullopt;
    const SampleSeries& samples = *m_model->pressure();
    // Starts at the oldest kept sample, which after trimming can be later than the first entry;
    // with no samples, the first entry's time is used.
    const double first = samples.isEmpty() ? HistoryModel::keyOf(*m_model->firstMs()) : samples.constBegin()->key;
    return QCPRange(first, HistoryModel::keyOf(m_model->lastMs()));
}

void HistoryPlot::showKeys(QCPRange keys)
{
    // A zero-width range, such as a single sample, is widened to two seconds centred on it.
    if (keys.size() <= 0)
        keys = QCPRange(keys.lower - 1, keys.upper + 1);
    // m_placing marks the range changes below as the program's own, so movedByOperator is not
    // emitted for them.
    m_placing = true;
    if (m_model)
        m_timeTicker->setTimeZone(QTimeZone(m_model->utcOffsetAt(m_model->lastMs())));
    m_timeTicker->setDateTimeFormat(keys.size() > 2 * kSecondsPerDay ? QStringLiteral("MM-dd\nHH:mm")
                                                                     : QStringLiteral("HH:mm:ss"));
    xAxis->setRange(keys);
    fitValues(keys);
    m_placing = false;
    // A queued replot merges with any other replot requested in the same event-loop pass.
    replot(rpQueuedReplot);
}

QString HistoryPlot::alarmTipAt(QPoint pos) const
{
    if (!m_model)
        return QString();
    // Marks sit at value 0 on their own axis, so this is their height in pixels; the pointer must
    // come within 6 px of it.
    const double markAt = m_alarmMarks->valueAxis()->coordToPixel(0);
    if (std::abs(pos.y() - markAt) > kAlarmMarkReachPx)
        return QString();
    // Collects the marks within 6 px on either side of the pointer, oldest first.
    return m_model->alarmMarks()
        .messagesBetween(xAxis->pixelToCoord(pos.x() - kAlarmMarkReachPx), xAxis->pixelToCoord(pos.x() + kAlarmMarkReachPx))
        .join(QLatin1Char('\n'));
}

bool HistoryPlot::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QCustomPlot::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = alarmTipAt(help->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    // The tool-tip event is always consumed, so the base class shows no tip of its own.
    return true;
}

void HistoryPlot::wheelEvent(QWheelEvent* event)
{
    // Over a value axis that axis alone; anywhere else over a pane, time, about the pointer.
    const QPointF pos = event->position();
    QCPAxis* axis = nullptr;
    for (QCPAxis* valueAxis : {yAxis, m_flowAxis}) {
        const double distance = valueAxis->selectTest(pos, false);
        // A negative distance means the axis was not hit. If both axes are within tolerance, the
        // flow axis, tested last, wins.
        if (distance >= 0 && distance < selectionTolerance())
            axis = valueAxis;
    }
    if (!axis && (axisRect()->rect().contains(pos.toPoint()) || m_flowRect->rect().contains(pos.toPoint())))
        axis = m_timeAxis;
    if (!axis) {
        event->ignore();
        return;
    }
    // One wheel notch is 120 units of angle delta, so two notches apply the zoom factor squared
    // and a turn the other way applies its reciprocal.
    const double steps = event->angleDelta().y() / 120.0;
    const double factor = std::pow(axisRect()->rangeZoomFactor(Qt::Horizontal), steps);
    // Zooms about the coordinate under the pointer along the chosen axis's own direction.
    const double at = axis->orientation() == Qt::Horizontal ? axis->pixelToCoord(pos.x()) : axis->pixelToCoord(pos.y());
    axis->scaleRange(factor, at);
    replot(rpQueuedReplot);
    event->accept();
}

void HistoryPlot::fitValues(QCPRange keys)
{
    if (!m_model)
        return;
    // A set flow reads against zero: 25 and 40 ml/min are not the bottom and the top.
    auto fit = [&](QCPAxis* axis, std::initializer_list<std::pair<QCPGraph*, const StepSeries*>> graphs,
                   double least, bool fromZero) {
        std::optional<QCPRange> values;
        auto include = [&](double value) {
            values = values ? QCPRange(std::min(values->lower, value), std::max(values->upper, value))
                            : QCPRange(value, value);
        };
        // Combines the graph's value range within the view with the step value holding at the
        // view's left edge. A setting made before the view starts, and unchanged inside it, still
        // counts this way.
        for (auto [graph, steps] : graphs) {
            bool found = false;
            const QCPRange range = graph->getValueRange(found, QCP::sdBoth, keys);
            if (found) {
                include(range.lower);
                include(range.upper);
            }
            if (steps)
                if (const std::optional<double> holding = steps->valueAt(keys.lower))
                    include(*holding);
        }
        // Including zero keeps flow measured against 0: 25 and 40 ml/min give an axis from 0 up,
        // not from 25 to 40.
        if (values && fromZero)
            include(0.0);
        // If nothing is visible, the axis keeps its current range.
        if (values)
            axis->setRange(padded(*values, least));
    };
    // Pressure pads by at least 0.05 MPa and flow by at least 0.5 ml/min.
    fit(yAxis, {{m_pressure, nullptr}, {m_setPressure, &m_model->setPressure()}}, 0.05, false);
    fit(m_flowAxis, {{m_setFlow, &m_model->setFlow()}, {m_plannedFlow, nullptr}}, 0.5, true);
}

void HistoryPlot::chooseDragOrZoom(QMouseEvent* event)
{
    setSelectionRectMode(event->modifiers() & Qt::ControlModifier ? QCP::srmZoom : QCP::srmNone);
}

void HistoryPlot::rangeChanged()
{
    // Only range changes made outside showKeys reach the window as operator moves.
    if (!m_placing)
        emit movedByOperator();
}
