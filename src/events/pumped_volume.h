#pragma once

#include "events/run_fact.h"

#include <QtGlobal>
#include <optional>
#include <vector>

// The volume pumped, counted only from what is known: while the line is open and answering, the
// last run or stop frame written since it was last opened, back or fresh is a run, and the pump
// has reported its set flow since then (that flow is the rate). A pump restarted during a loss
// stands still at flow 0 whatever the panel wrote before, so nothing from before counts. Kept as
// the instants at which the rate changed, so any span of the run is answered exactly; fed live
// from the link and from a journal alike.
class PumpedVolume {
public:
    void add(const pump::RunFact& fact);

    // The link's events, for the live wiring.
    void replyApplied(const pump::Reply& reply);
    void frameWritten(const pump::Written& written);
    void lineChanged(const pump::LineEvent& event);

    // ml pumped from one time to another (0 for a span before the first fact or reversed).
    double millilitres(qint64 fromMs, qint64 toMs) const;
    // The set flow the pump last reported, whenever that was: where a first ramp starts.
    std::optional<double> lastReportedFlow() const { return m_lastFlow; }
    // Whether the volume grows now.
    bool counting() const { return rate() > 0; }

private:
    struct Change {
        qint64 atMs = 0;
        double mlPerMs = 0;     // the rate from here on
        double millilitres = 0; // pumped before this instant
    };

    double rate() const;
    void rateMayHaveChanged(qint64 atMs);
    double pumpedUntil(qint64 atMs) const;

    bool m_lineAnswers = false;
    bool m_runSinceOpened = false;
    std::optional<double> m_flowSinceOpened;
    std::optional<double> m_lastFlow;
    std::vector<Change> m_changes;
};
