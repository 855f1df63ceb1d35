#pragma once

#include <QSharedPointer>
#include <QString>
#include <optional>
#include <qcustomplot.h>
#include <vector>

struct JournalEntry;

// A time program's planned flow as the journal tells it, rebuilt from its program events: each
// step from its line in the program file, shifted on by the program's holds and pauses. Keys are
// seconds since the epoch, as everywhere in the history.
class ProgramPlan {
public:
    // One step of a program, for the chart's labelled spans.
    struct Step {
        double from = 0;
        double to = 0; // where it ends, or is planned to end while it runs
        int number = 0;
    };

    ProgramPlan();

    // A program event at key; confirmedFlow is the flow the pump last confirmed then (a ramp as
    // a program's first step starts there, or at 0).
    void add(const JournalEntry& entry, double key, std::optional<double> confirmedFlow);
    // Forgets what ended before key.
    void trimBefore(double key);

    // The planned flow (ml/min) as a line, broken between programs.
    QSharedPointer<QCPGraphDataContainer> flow() const { return m_flow; }
    const std::vector<Step>& steps() const { return m_steps; }
    // The planned flow and the step at key; nothing outside a program.
    std::optional<double> flowAt(double key) const;
    std::optional<int> stepAt(double key) const;

private:
    struct Current {
        double start = 0;    // where the step began, shifted by its holds
        double seconds = 0;  // its planned length
        double from = 0;     // flow at its start
        double to = 0;       // flow at its end
        bool ramp = false;
        std::optional<double> heldAt;
    };

    double valueAt(double key) const;
    // Drops the planned tail beyond key and ends the line there.
    void cutAt(double key, double value);
    void planTail();
    void end(double key);

    QSharedPointer<QCPGraphDataContainer> m_flow;
    std::vector<Step> m_steps;
    std::optional<Current> m_current;
    bool m_running = false;
};
