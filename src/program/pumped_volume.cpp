/*
 * Keeps the pumped volume as a piecewise-linear function of time. Each confirmed flow and each run
 * or stop frame written may change the rate. A change point holds its time, its rate in ml per ms,
 * and the volume pumped up to that time. millilitres is the difference between two points on the
 * function.
 */
#include "program/pumped_volume.h"

#include "platform/text_rules.h"

#include <algorithm>

namespace {

constexpr double kMsPerMinute = 60'000;

} // namespace

void PumpedVolume::replyApplied(const pump::Reply& reply)
{
    if (reply.code != frames::Code::SetFlow)
        return;
    // The flow as the window shows it is the flow the pump confirmed.
    if (const std::optional<double> flow = textrules::toNumber(reply.shownText))
        flowConfirmed(*flow, reply.atMs);
}

void PumpedVolume::frameWritten(const pump::Written& written)
{
    if (written.frame == frames::kRun)
        runWritten(written.atMs);
    else if (written.frame == frames::kStop)
        stopWritten(written.atMs);
}

void PumpedVolume::flowConfirmed(double mlPerMinute, qint64 atMs)
{
    m_flow = std::max(0.0, mlPerMinute);
    rateMayHaveChanged(atMs);
}

void PumpedVolume::runWritten(qint64 atMs)
{
    m_running = true;
    rateMayHaveChanged(atMs);
}

void PumpedVolume::stopWritten(qint64 atMs)
{
    m_running = false;
    rateMayHaveChanged(atMs);
}

double PumpedVolume::millilitres(qint64 fromMs, qint64 toMs) const
{
    if (toMs <= fromMs)
        return 0;
    return pumpedUntil(toMs) - pumpedUntil(fromMs);
}

void PumpedVolume::rateMayHaveChanged(qint64 atMs)
{
    // The rate is zero while stopped or before any flow is confirmed. For example, 30 ml/min gives
    // 30 / 60000 = 0.0005 ml/ms.
    const double rate = m_running ? m_flow.value_or(0.0) / kMsPerMinute : 0.0;
    if (m_changes.empty()) {
        m_changes.push_back({atMs, rate, 0.0});
        return;
    }
    // An unchanged rate continues the same line, so no point is added.
    if (rate == m_changes.back().mlPerMs)
        return;
    // A wall clock set back does not take volume away: the change counts from the last one.
    const qint64 at = std::max(atMs, m_changes.back().atMs);
    const double pumped = pumpedUntil(at);
    // A change at the same instant replaces the last point, which keeps the points' times strictly
    // increasing for upper_bound.
    if (at == m_changes.back().atMs)
        m_changes.back() = {at, rate, pumped};
    else
        m_changes.push_back({at, rate, pumped});
}

double PumpedVolume::pumpedUntil(qint64 atMs) const
{
    // Finds the last point at or before atMs, and a time before the first point yields 0. For
    // example, with points {0 ms, 0.0005, 0} and {60000 ms, 0, 30}, pumpedUntil(30000) is 0 +
    // 0.0005 × 30000 = 15 ml.
    const auto after = std::upper_bound(m_changes.begin(), m_changes.end(), atMs,
                                        [](qint64 t, const Change& change) { return t < change.atMs; });
    if (after == m_changes.begin())
        return 0;
    const Change& change = *(after - 1);
    return change.millilitres + change.mlPerMs * double(atMs - change.atMs);
}
