/*
 * Keeps the pumped volume as a step function of the rate: each fact updates the line, run and flow
 * flags, then rateMayHaveChanged records a Change when the rate they give differs from the last.
 * pumpedUntil finds the last Change at or before an instant and extends its straight line;
 * millilitres subtracts two such sums. Changes stay in time order, which that search needs.
 */
#include "events/pumped_volume.h"

#include <algorithm>

namespace {

constexpr double kMsPerMinute = 60'000;

} // namespace

void PumpedVolume::add(const pump::RunFact& fact)
{
    using Kind = pump::RunFact::Kind;
    switch (fact.kind) {
    case Kind::Line:
        // A line that stops answering keeps the flags, but rate() is 0 while it is down.
        m_lineAnswers = pump::answersFrom(fact.line);
        // From here on only what is written and reported anew counts.
        if (m_lineAnswers) {
            m_runSinceOpened = false;
            m_flowSinceOpened.reset();
        }
        break;
    case Kind::Run: m_runSinceOpened = true; break;
    case Kind::Stop: m_runSinceOpened = false; break;
    case Kind::Flow:
        // A negative report counts as 0; m_lastFlow outlives losses, unlike the flow since
        // opening.
        m_flowSinceOpened = std::max(0.0, fact.flow);
        m_lastFlow = m_flowSinceOpened;
        break;
    }
    rateMayHaveChanged(fact.atMs);
}

void PumpedVolume::replyApplied(const pump::Reply& reply)
{
    if (const std::optional<pump::RunFact> fact = pump::factOf(reply))
        add(*fact);
}

void PumpedVolume::frameWritten(const pump::Written& written)
{
    if (const std::optional<pump::RunFact> fact = pump::factOf(written))
        add(*fact);
}

void PumpedVolume::lineChanged(const pump::LineEvent& event)
{
    add(pump::factOf(event));
}

double PumpedVolume::millilitres(qint64 fromMs, qint64 toMs) const
{
    if (toMs <= fromMs)
        return 0;
    return pumpedUntil(toMs) - pumpedUntil(fromMs);
}

double PumpedVolume::rate() const
{
    if (!m_lineAnswers || !m_runSinceOpened || !m_flowSinceOpened)
        return 0;
    // ml/min to ml/ms: 6 ml/min gives 0.0001.
    return *m_flowSinceOpened / kMsPerMinute;
}

void PumpedVolume::rateMayHaveChanged(qint64 atMs)
{
    const double rate = this->rate();
    if (m_changes.empty()) {
        // The first fact seeds the list even at rate 0; times before it count nothing.
        m_changes.push_back({atMs, rate, 0.0});
        return;
    }
    if (rate == m_changes.back().mlPerMs)
        return;
    // A wall clock set back does not take volume away: the change counts from the last one.
    const qint64 at = std::max(atMs, m_changes.back().atMs);
    const double pumped = pumpedUntil(at);
    // Same instant: the last Change is replaced rather than followed by one of zero length.
    if (at == m_changes.back().atMs)
        m_changes.back() = {at, rate, pumped};
    else
        m_changes.push_back({at, rate, pumped});
}

double PumpedVolume::pumpedUntil(qint64 atMs) const
{
    const auto after = std::upper_bound(m_changes.begin(), m_changes.end(), atMs,
                                        [](qint64 t, const Change& change) { return t < change.atMs; });
    if (after == m_changes.begin())
        return 0;
    const Change& change = *(after - 1);
    // A Change at 1000 ms of 0.0001 ml/ms with 2 ml before gives 8 ml at 61000 ms.
    return change.millilitres + change.mlPerMs * double(atMs - change.atMs);
}
