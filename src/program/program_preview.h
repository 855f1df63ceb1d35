#pragma once

#include "events/program_step.h"

#include <optional>
#include <utility>
#include <vector>
#include <qcustomplot.h>

// The planned flow and pressure limit of a program over its time, and while it runs, where it
// stands.
class ProgramPreview : public QCustomPlot {
    Q_OBJECT
public:
    explicit ProgramPreview(QWidget* parent = nullptr);

    void showProgram(const program::Program& program, double startFlow);
    void clearProgram();
    // Program time now; nothing hides the mark.
    void setNow(std::optional<qint64> elapsedMs);
    // The step a program carries out now (0-based), shaded over its span; nothing clears it.
    void showRunningStep(std::optional<qsizetype> step);

private:
    void setTimeUnit(qint64 totalMs);

    QCPGraph* m_flow;
    QCPGraph* m_pressure;
    QCPItemStraightLine* m_now;
    QCPItemRect* m_runningStep;
    std::vector<std::pair<double, double>> m_stepSpans; // each step's start and end, in time units
    double m_msPerUnit = 60'000;
};
