/*
 * Sums the steps' minutes once into start times, then answers time questions against them: which
 * step is in force at a time, the planned flow within a step (set at once or ramped), when the
 * flow's rounded text next changes, the pressure limit in force and the planned volume. The start
 * times begin with the 0 the header puts in, so startMs(size()) is the end.
 */
#include "events/program_step.h"

#include "platform/text_rules.h"

#include <algorithm>
#include <cmath>

namespace program {

namespace {

constexpr double kMsPerMinute = 60'000;

} // namespace

Program::Program(std::vector<Step> steps)
    : m_steps(std::move(steps))
{
    // One more than the steps, since the 0 for the first start is already there; minutes 30 and
    // 0.5 give 0, 1'800'000, 1'830'000.
    m_startMs.reserve(m_steps.size() + 1);
    double minutes = 0;
    for (const Step& step : m_steps) {
        minutes += step.minutes;
        // The running sum is rounded, not each step, so rounding never piles up over many steps.
        m_startMs.push_back(std::llround(minutes * kMsPerMinute));
    }
}

qsizetype Program::stepAt(qint64 t) const
{
    // No steps: 0, which names no step.
    if (m_steps.empty())
        return 0;
    // The first start after t, less one; zero-length steps are passed over to the last of them.
    const auto after = std::upper_bound(m_startMs.begin(), m_startMs.end() - 1, t);
    // The end is left out of the search, so a time past it gives the last step; with starts 0,
    // 60000, 120000, t = 60000 gives 1 and t = -5 gives 0 by the clamp.
    return std::max<qsizetype>(0, qsizetype(after - m_startMs.begin()) - 1);
}

double Program::flowBefore(qsizetype i, double startFlow) const
{
    return i == 0 ? startFlow : m_steps[size_t(i - 1)].flow;
}

double Program::flowIn(qsizetype i, qint64 t, double startFlow) const
{
    const Step& step = m_steps[size_t(i)];
    const qint64 begin = startMs(i);
    const qint64 end = startMs(i + 1);
    if (step.mode == Mode::Step || t >= end)
        return step.flow;
    if (t <= begin)
        return flowBefore(i, startFlow);
    const double from = flowBefore(i, startFlow);
    // Only reached strictly inside the step, so end > begin; from 10 to 20 over 0..60000, t =
    // 15000 gives 12.5.
    return from + (step.flow - from) * double(t - begin) / double(end - begin);
}

qint64 Program::nextFlowChangeMs(qsizetype i, qint64 from, const QString& written, double startFlow) const
{
    const qint64 end = startMs(i + 1);
    if (from >= end)
        return end;
    const auto differs = [&](qint64 t) { return textrules::pattern00_0(flowIn(i, t, startFlow)) != written; };
    if (differs(from))
        return from;
    // Along a straight line the rounded value moves one way only: the first change is found by
    // halving.
    qint64 same = from;
    // Kept so that `same` never differs and `changed` differs or is the end; the end is returned
    // when nothing differs before it.
    qint64 changed = end;
    while (changed - same > 1) {
        const qint64 middle = same + (changed - same) / 2;
        (differs(middle) ? changed : same) = middle;
    }
    return changed;
}

std::optional<double> Program::pressureIn(qsizetype i) const
{
    // Walks back to step 0; the nearest step that gives a limit wins.
    for (qsizetype k = i; k >= 0; --k) {
        if (m_steps[size_t(k)].pressure)
            return m_steps[size_t(k)].pressure;
    }
    return std::nullopt;
}

double Program::plannedVolume(double startFlow) const
{
    double volume = 0;
    for (qsizetype i = 0; i < size(); ++i) {
        const Step& step = m_steps[size_t(i)];
        // From the rounded starts, so the volume spans the same times the steps do; a ramp counts
        // its mean, 10 to 20 over 30 minutes giving 450 ml.
        const double minutes = double(startMs(i + 1) - startMs(i)) / kMsPerMinute;
        const double mean = step.mode == Mode::Ramp ? (flowBefore(i, startFlow) + step.flow) / 2 : step.flow;
        volume += mean * minutes;
    }
    return volume;
}

} // namespace program
