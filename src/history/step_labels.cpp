#include "history/step_labels.h"

#include <algorithm>
#include <map>
#include <qcustomplot.h>

namespace {

// Room between two labels, in pixels.
constexpr int kGapPx = 4;

} // namespace

StepLabels::StepLabels(QCustomPlot& plot, QCPAxisRect& rect, QCPAxis& timeAxis, QCPAxis& flowAxis)
    : m_plot(plot)
    , m_rect(rect)
    , m_timeAxis(timeAxis)
    , m_flowAxis(flowAxis)
{
    // After the layout the axes map times to this drawing's pixels, whatever its size.
    m_layout = QObject::connect(&plot, &QCustomPlot::afterLayout, &plot, [this] { leaveOutOverlaps(); });
}

StepLabels::~StepLabels()
{
    QObject::disconnect(m_layout);
}

void StepLabels::show(const std::vector<ProgramPlan::Step>& steps)
{
    for (const Label& label : m_labels)
        m_plot.removeItem(label.item);
    m_labels.clear();
    const QFont font(m_plot.font().family(), 8);
    const QFontMetrics metrics(font, &m_plot);
    for (const ProgramPlan::Step& step : steps) {
        auto* label = new QCPItemText(&m_plot);
        label->setClipAxisRect(&m_rect);
        label->setClipToAxisRect(true);
        label->position->setAxes(&m_timeAxis, &m_flowAxis);
        label->position->setTypeX(QCPItemPosition::ptPlotCoords);
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->position->setAxisRect(&m_rect);
        label->position->setCoords(step.from, 0.02);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setText(QStringLiteral("第 %1 步").arg(step.number));
        label->setFont(font);
        label->setColor(QColor(110, 40, 160));
        m_labels.push_back({label, step.from, step.to - step.from, metrics.horizontalAdvance(label->text())});
    }
    // Earlier first among equals, so that the choice does not flicker.
    std::stable_sort(m_labels.begin(), m_labels.end(), [](const Label& a, const Label& b) { return a.span > b.span; });
}

void StepLabels::leaveOutOverlaps()
{
    const double left = m_rect.left();
    const double right = m_rect.right();
    std::map<double, double> taken; // each kept label's left edge to its right edge, in pixels
    for (const Label& label : m_labels) {
        const double from = m_timeAxis.coordToPixel(label.from);
        const double to = from + label.widthPx + kGapPx;
        bool free = to > left && from < right;
        if (free) {
            // The kept label that starts next after this one, and the one before it.
            const auto next = taken.lower_bound(from);
            free = (next == taken.end() || next->first >= to) && (next == taken.begin() || std::prev(next)->second <= from);
        }
        label.item->setVisible(free);
        if (free)
            taken.emplace(from, to);
    }
}
