#pragma once

#include "events/pumped_volume.h"
#include "events/run_state.h"
#include "history/alarm_marks.h"
#include "history/program_plan.h"
#include "history/sample_series.h"
#include "history/step_series.h"
#include "journal/journal_entry.h"

#include <QDateTime>
#include <QObject>
#include <QSharedPointer>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

// The whole run as the history window shows it, without widgets: journal entries (live or read
// back) turned into series over time. Keys are seconds since the epoch (UTC). Made at start-up
// and fed every entry; cheap until a window looks at it.
class HistoryModel : public QObject {
    Q_OBJECT
public:
    explicit HistoryModel(QObject* parent = nullptr);

    void add(const JournalEntry& entry);
    // Time goes on without an entry: while the line is down its band grows to now.
    void extendTo(qint64 ms);
    bool isLineDown() const;
    // A journal read back shows its newest SampleSeries::kHeld samples.
    void keepNewest();

    // Current pressure (MPa); a NaN point where the line was lost or went stale.
    QSharedPointer<SampleSeries> pressure() const { return m_pressure; }
    // How many decimals the pump gave the current pressure at key (its frame's "01.25" has two);
    // nothing where no reply carried its frame.
    std::optional<int> pressureDecimals(double key) const;
    // As last confirmed by the pump's P and L replies.
    const StepSeries& setPressure() const { return m_setPressure; }
    const StepSeries& setFlow() const { return m_setFlow; }
    // 1 while on, 0 while off: the pump known to run, its run state unknown (after a loss that
    // followed a run frame), the timed run, the line down.
    const StepSeries& pumpRunning() const { return m_pumpRunning; }
    const StepSeries& pumpUnknown() const { return m_pumpUnknown; }
    const StepSeries& timedRun() const { return m_timedRun; }
    const StepSeries& lineDown() const { return m_lineDown; }
    // Each alarm raised, at its time.
    const AlarmMarks& alarmMarks() const { return m_alarmMarks; }
    // The time programs' planned flow and their steps.
    const ProgramPlan& plan() const { return m_plan; }
    // The volume pumped between two keys (ml), counted as the panel counts it live: from the set
    // flow the pump reported, while it was known to run.
    double pumpedMl(double from, double to) const;
    // Whether the pump was known to run, stopped or unknown at key.
    pump::RunState runStateAt(double key) const;

    bool isEmpty() const { return !m_firstMs; }
    // The first entry's time, whatever its kind (elapsed times count from it), and the newest.
    std::optional<qint64> firstMs() const { return m_firstMs; }
    qint64 lastMs() const { return m_lastMs; }
    // The local offset the journal gave for the time ms, and that moment as the journal's local time.
    int utcOffsetAt(qint64 ms) const;
    QDateTime localTime(qint64 ms) const;

    static double keyOf(qint64 ms) { return double(ms) / 1000.0; }
    static qint64 msOf(double key) { return qint64(std::llround(key * 1000.0)); }

signals:
    // Something was added (coalesce: this comes once an entry).
    void grown();

private:
    struct OffsetChange {
        qint64 fromMs;
        int seconds;
    };

    void addReply(const JournalEntry& entry, double key);
    void addLink(const QByteArray& code, double key);
    void appendSample(double key, double value);
    void forgetBefore(double key);
    std::array<StepSeries*, 7> steps()
    {
        return {&m_setPressure, &m_setFlow, &m_pumpRunning, &m_pumpUnknown, &m_timedRun, &m_lineDown, &m_pressureDecimals};
    }

    QSharedPointer<SampleSeries> m_pressure;
    StepSeries m_pressureDecimals; // changes only: a pump writes its values one way
    StepSeries m_setPressure;
    StepSeries m_setFlow;
    StepSeries m_pumpRunning;
    StepSeries m_pumpUnknown;
    pump::RunStateRule m_runState;
    PumpedVolume m_volume;
    StepSeries m_timedRun;
    StepSeries m_lineDown;
    AlarmMarks m_alarmMarks;
    ProgramPlan m_plan;
    std::optional<qint64> m_firstMs;
    qint64 m_lastMs = 0;
    std::vector<OffsetChange> m_offsets;
};
