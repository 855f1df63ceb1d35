#pragma once

#include "events/pumped_volume.h"
#include "events/run_state.h"
#include "report/report_content.h"

struct JournalEntry;

namespace report {

// The run over a span, entry by entry: how long the pump was commanded to run or nobody knew,
// the line's losses and silences, the pressure while it ran and the volume it pumped. Entries
// before the span set the state it starts in.
class RunAccount {
public:
    RunAccount(qint64 fromMs, qint64 toMs);

    // Entries in file order, at times that never go back.
    void add(const JournalEntry& entry, qint64 atMs);
    // The summary at the span's end.
    void fill(Summary& summary, qint64 endMs);
    const PumpedVolume& volume() const { return m_volume; }

private:
    void advance(qint64 atMs);
    bool inSpan(qint64 atMs) const { return atMs >= m_fromMs && atMs <= m_toMs; }

    qint64 m_fromMs;
    qint64 m_toMs;
    qint64 m_lastMs = 0;
    bool m_started = false;
    pump::RunStateRule m_runState;
    PumpedVolume m_volume;
    bool m_lineDown = false;
    std::optional<double> m_pressure; // the reading that stands, while the line answers
    Summary m_sums;
    double m_pressureTimesMs = 0;
    qint64 m_pressureMs = 0;
};

} // namespace report
