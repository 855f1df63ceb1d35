#pragma once

#include "report/report_content.h"

#include <QString>

class PumpedVolume;
struct JournalEntry;

namespace report {

// The programs that ran, rebuilt from the journal's program events: a row for each step begun,
// with what was planned and what happened in it, and how the program ended.
class ProgramAccount {
public:
    void add(const JournalEntry& entry, qint64 atMs);
    // The programs that reached into the span, their steps' volumes from the one volume count;
    // the plan line of the chart in *plan.
    std::vector<ProgramRun> runs(qint64 fromMs, qint64 toMs, const PumpedVolume& volume, std::vector<Point>* plan);

private:
    struct Hold {
        qint64 fromMs = 0;
        std::optional<qint64> toMs;
    };
    struct Open {
        StepRow row;
        std::vector<Hold> holds;
    };

    void step(const JournalEntry& entry, qint64 atMs);
    void hold(const QString& cause, qint64 atMs);
    void closeStep(qint64 atMs);
    void planOf(const Open& step, qint64 endMs, std::vector<Point>& plan) const;

    std::vector<ProgramRun> m_runs;
    std::vector<std::vector<Open>> m_steps; // each run's steps, with their holds
    bool m_running = false;
    double m_plannedMinutes = 0;
    std::optional<double> m_limit;
    std::optional<double> m_confirmedFlow;
};

} // namespace report
