#pragma once

#include "events/program_step.h"

#include <optional>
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

private:
    void setTimeUnit(qint64 totalMs);

    QCPGraph* m_flow;
    QCPGraph* m_pressure;
    QCPItemStraightLine* m_now;
    double m_msPerUnit = 60'000;
};
