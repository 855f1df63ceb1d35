#pragma once

#include "events/program_step.h"

#include <QString>
#include <QTableWidget>
#include <optional>
#include <variant>

// The program window's table of steps: one row a step, the operator types into it, each cell is
// checked as it is typed and marked when wrong. A blank row stays at the end for the next step;
// blank rows are no steps.
class StepTable : public QTableWidget {
    Q_OBJECT
public:
    enum Column { Minutes, Flow, Pressure, Mode, ColumnCount };

    // Why the rows are no program: the row (from 1) and the reason; row 0 for the table as a whole.
    struct RowProblem {
        int row = 0;
        QString reason;
    };

    explicit StepTable(QWidget* parent = nullptr);

    void showProgram(const program::Program& program);
    void clearSteps();
    std::variant<program::Program, RowProblem> program() const;
    // Off while a program runs: what it carries out stays on show.
    void setEditable(bool editable);
    // The step a program carries out now, shaded and scrolled into view; nothing clears it.
    void showRunningStep(std::optional<int> row);

    static QString modeText(program::Mode mode);

signals:
    // The operator changed a step.
    void edited();

private:
    void cellEdited(QTableWidgetItem* item);
    void markCell(QTableWidgetItem* item);
    void keepBlankRowAtEnd();
    void insertStep();
    void deleteSteps();
    bool isBlankRow(int row) const;
    QString text(int row, int column) const;
    void fillRow(int row, const QStringList& texts);

    QList<QAction*> m_actions;
    std::optional<int> m_running;
};
