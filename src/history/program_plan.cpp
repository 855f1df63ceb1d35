/*
 * Rebuilds a time program's planned flow from journal program events, taken in arrival order. add
 * works as a small state machine. Start opens a program. Each Step cuts the running step at its
 * present planned value and plans the new one to its end. Hold or Pause freezes the step, and
 * Continue shifts its start on by the time held. Stop or Finished ends the line with a NaN point.
 * m_flow is the shared line the chart draws, and m_steps holds the spans that stepAt searches;
 * that search relies on events arriving in time order.
 */
#include "history/program_plan.h"

#include "events/program_file.h"
#include "journal/journal_codes.h"
#include "journal/journal_entry.h"

#include <algorithm>
#include <cmath>
#include <limits>

ProgramPlan::ProgramPlan()
    : m_flow(QSharedPointer<QCPGraphDataContainer>::create())
{
}

void ProgramPlan::add(const JournalEntry& entry, double key, std::optional<double> confirmedFlow)
{
    const std::optional<program::Change> change = journal::programChangeOf(entry.code);
    if (!change)
        return;
    using program::Change;
    if (*change == Change::Start) {
        // A Start while a program runs closes that program first, so two programs never join into
        // one line.
        end(key);
        m_running = true;
    } else if (*change == Change::Step) {
        const program::Checked<program::Step> checked = program::stepOfLine(entry.text);
        const program::Step* step = std::get_if<program::Step>(&checked);
        // Steps outside a program, and lines that do not parse, are ignored.
        if (!m_running || !step)
            return;
        const bool ramp = step->mode == program::Mode::Ramp;
        // A program's first step starts from the confirmed flow, or 0. A later step starts
        // wherever the previous plan stood at key, and that plan is cut there.
        double from = confirmedFlow.value_or(0.0);
        if (m_current) {
            from = valueAt(key);
            cutAt(key, from);
            m_steps.back().to = key;
        }
        // A 5-minute ramp from 2 to 4 ml/min at key 100 plans the points (100, 2) and (400, 4). A
        // constant step of 4 jumps to 4 at once.
        m_current = Current{key, step->minutes * 60.0, from, step->flow, ramp, std::nullopt};
        m_flow->add(QCPGraphData(key, ramp ? from : step->flow));
        // The step number comes from the entry's value, or from the count of steps so far plus
        // one.
        m_steps.push_back({key, key + m_current->seconds, entry.value ? int(*entry.value) : int(m_steps.size()) + 1});
        planTail();
    } else if (*change == Change::Hold || *change == Change::Pause) {
        // A second hold or pause while already held is ignored, so heldAt keeps the first freeze.
        if (!m_current || m_current->heldAt)
            return;
        cutAt(key, valueAt(key));
        m_current->heldAt = key;
        m_steps.back().to = key;
    } else if (*change == Change::Continue) {
        if (!m_current || !m_current->heldAt)
            return;
        const double value = valueAt(*m_current->heldAt);
        // Held at 200 and continued at 260, a step that began at 100 now begins at 160. A 300 s
        // ramp then ends at 460 instead of 400.
        m_current->start += key - *m_current->heldAt;
        m_current->heldAt.reset();
        m_flow->add(QCPGraphData(key, value));
        m_steps.back().to = m_current->start + m_current->seconds;
        planTail();
    } else if (*change == Change::Stop || *change == Change::Finished) {
        end(key);
    }
}

double ProgramPlan::valueAt(double key) const
{
    const Current& c = *m_current;
    // While held, the value stays frozen at its value at the moment of the hold.
    if (c.heldAt)
        key = std::min(key, *c.heldAt);
    if (!c.ramp || c.seconds <= 0)
        return c.to;
    // Halfway through a 2-to-4 ramp, along is 0.5 and the value is 3. Keys outside the step are
    // clamped to its ends.
    const double along = std::clamp((key - c.start) / c.seconds, 0.0, 1.0);
    return c.from + (c.to - c.from) * along;
}

void ProgramPlan::cutAt(double key, double value)
{
    m_flow->removeAfter(key);
    m_flow->add(QCPGraphData(key, value));
}

void ProgramPlan::planTail()
{
    m_flow->add(QCPGraphData(m_current->start + m_current->seconds, m_current->to));
}

void ProgramPlan::end(double key)
{
    if (!m_current) {
        m_running = false;
        return;
    }
    const double value = valueAt(key);
    cutAt(key, value);
    // A held step already had its end set when it was held.
    if (!m_current->heldAt)
        m_steps.back().to = key;
    // The NaN point breaks the chart's line between programs, and flowAt returns nothing across
    // it.
    m_flow->add(QCPGraphData(key, std::numeric_limits<double>::quiet_NaN()));
    m_current.reset();
    m_running = false;
}

void ProgramPlan::trimBefore(double key)
{
    m_flow->removeBefore(key);
    // Only steps that ended before key are dropped; a step that spans key is kept.
    std::erase_if(m_steps, [key](const Step& step) { return step.to < key; });
}

std::optional<double> ProgramPlan::flowAt(double key) const
{
    auto after = std::upper_bound(m_flow->constBegin(), m_flow->constEnd(), key,
                                  [](double k, const QCPGraphData& point) { return k < point.key; });
    // Before the first point or after the last there is no plan.
    if (after == m_flow->constBegin() || after == m_flow->constEnd())
        return std::nullopt;
    const QCPGraphData& a = *(after - 1);
    const QCPGraphData& b = *after;
    if (std::isnan(a.value) || std::isnan(b.value))
        return std::nullopt;
    if (b.key <= a.key)
        return b.value;
    return a.value + (b.value - a.value) * (key - a.key) / (b.key - a.key);
}

std::optional<int> ProgramPlan::stepAt(double key) const
{
    // Steps follow one another in time.
    auto after = std::upper_bound(m_steps.begin(), m_steps.end(), key,
                                  [](double k, const Step& step) { return k < step.from; });
    // A key past the end of the latest step before it, such as after a stop or during a hold,
    // falls outside any step.
    if (after == m_steps.begin() || key >= (after - 1)->to)
        return std::nullopt;
    return (after - 1)->number;
}
