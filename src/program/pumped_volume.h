#pragma once

#include "link/pump_events.h"

#include <QtGlobal>
#include <optional>
#include <vector>

// The volume pumped: the flow the pump confirmed (0 while it has confirmed none), integrated
// over the time it was commanded to run (run and stop frames written by anyone). Kept as the
// instants at which that rate changed, so any span of the run is answered exactly.
class PumpedVolume {
public:
    // The wiring's entry points: flow replies, and run and stop frames, whoever wrote them.
    void replyApplied(const pump::Reply& reply);
    void frameWritten(const pump::Written& written);

    // The same as plain values; times in milliseconds, in the order they happened.
    void flowConfirmed(double mlPerMinute, qint64 atMs);
    void runWritten(qint64 atMs);
    void stopWritten(qint64 atMs);

    // ml pumped from one time to another (0 for a span before the first input or reversed).
    double millilitres(qint64 fromMs, qint64 toMs) const;
    std::optional<double> confirmedFlow() const { return m_flow; }
    bool running() const { return m_running; }

private:
    struct Change {
        qint64 atMs = 0;
        double mlPerMs = 0;     // the rate from here on
        double millilitres = 0; // pumped before this instant
    };

    void rateMayHaveChanged(qint64 atMs);
    double pumpedUntil(qint64 atMs) const;

    std::optional<double> m_flow;
    bool m_running = false;
    std::vector<Change> m_changes;
};
