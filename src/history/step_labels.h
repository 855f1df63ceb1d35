#pragma once

#include "history/program_plan.h"

#include <QMetaObject>
#include <vector>

class QCPAxis;
class QCPAxisRect;
class QCPItemText;
class QCustomPlot;

// The program steps' numbers along the top of the flow pane, each at its step's start. Labels
// that would overlap are left out, the widest step's kept, at every layout of the chart: on
// screen and in a picture drawn from it.
class StepLabels {
public:
    StepLabels(QCustomPlot& plot, QCPAxisRect& rect, QCPAxis& timeAxis, QCPAxis& flowAxis);
    ~StepLabels();
    StepLabels(const StepLabels&) = delete;
    StepLabels& operator=(const StepLabels&) = delete;

    // A label for each step, in place of those before.
    void show(const std::vector<ProgramPlan::Step>& steps);
    bool isEmpty() const { return m_labels.empty(); }

private:
    struct Label {
        QCPItemText* item;
        double from;
        double span;
        int widthPx;
    };

    void leaveOutOverlaps();

    QCustomPlot& m_plot;
    QCPAxisRect& m_rect;
    QCPAxis& m_timeAxis;
    QCPAxis& m_flowAxis;
    std::vector<Label> m_labels; // widest span first
    QMetaObject::Connection m_layout;
};
