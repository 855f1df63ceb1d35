/*
 * Rebuilds program runs from the journal's program events and replies, which must all be added in
 * time order before runs() is called. m_runs and m_steps run in parallel, one entry per Start. A
 * step stays open until the next step, Start, Stop or Finished closes it, and its holds record
 * pauses and holds inside it. runs() then clips the result to a span and derives held time, volume
 * and the planned-flow line for the chart.
 */
#include "report/program_account.h"

#include "events/frames.h"
#include "events/program_file.h"
#include "events/pumped_volume.h"
#include "journal/journal_codes.h"
#include "journal/journal_entry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

constexpr double kMsPerMinute = 60'000;

// An unset bound takes the first value it is given.
void widen(std::optional<double>& low, std::optional<double>& high, double value)
{
    low = low ? std::min(*low, value) : value;
    high = high ? std::max(*high, value) : value;
}

// What a program's pause is called among the causes of a hold.
const QString kPaused = QStringLiteral("暂停");

} // namespace

void ProgramAccount::add(const JournalEntry& entry, qint64 atMs)
{
    if (entry.kind == JournalEntry::Kind::Reply && entry.value && std::isfinite(*entry.value)) {
        // Replies count toward a step only while a run is active and its newest step has no end.
        const bool current = m_running && !m_steps.back().empty() && !m_steps.back().back().row.end;
        if (frames::isLetter(entry.code, frames::Code::SetFlow)) {
            // The confirmed flow is remembered even outside a run; it becomes the starting flow of
            // a first step that ramps.
            m_confirmedFlow = entry.value;
            if (current)
                m_steps.back().back().row.confirmedFlow = entry.value;
        } else if (current && frames::isLetter(entry.code, frames::Code::CurrentPressure)) {
            StepRow& row = m_steps.back().back().row;
            widen(row.pressureMin, row.pressureMax, *entry.value);
        }
        return;
    }
    if (entry.kind != JournalEntry::Kind::Program)
        return;
    const std::optional<program::Change> change = journal::programChangeOf(entry.code);
    if (!change)
        return;
    using program::Change;
    switch (*change) {
    case Change::Start:
        // A run that never got Stop or Finished has its open step closed at the new Start, and
        // stays marked as not finished.
        closeStep(atMs);
        m_runs.push_back({entry.text, {atMs, entry.utcOffsetSeconds}, {}, {}, false});
        m_steps.emplace_back();
        m_running = true;
        // The planned clock and the pressure limit start afresh for each run.
        m_plannedMinutes = 0;
        m_limit.reset();
        break;
    case Change::Step: step(entry, atMs); break;
    case Change::Hold: hold(entry.text, atMs); break;
    case Change::Pause: hold(kPaused, atMs); break;
    case Change::Continue:
        // Continue sets the end of the current step's latest hold.
        if (m_running && !m_steps.back().empty() && !m_steps.back().back().holds.empty())
            m_steps.back().back().holds.back().toMs = atMs;
        break;
    case Change::Stop:
    case Change::Finished:
        // A Stop or Finished with no active run is ignored.
        if (!m_running)
            break;
        closeStep(atMs);
        m_runs.back().finished = *change == Change::Finished;
        m_runs.back().ending = m_runs.back().finished ? QStringLiteral("完成") : QStringLiteral("停止（%1）").arg(entry.text);
        m_running = false;
        break;
    }
}

void ProgramAccount::step(const JournalEntry& entry, qint64 atMs)
{
    const program::Checked<program::Step> checked = program::stepOfLine(entry.text);
    const program::Step* step = std::get_if<program::Step>(&checked);
    // Step lines that do not parse, or that come outside a run, are ignored.
    if (!m_running || !step)
        return;
    const std::vector<Open>& before = m_steps.back();
    // The previous step's target flow, or for a first step the last confirmed flow, or 0 if none
    // was ever confirmed.
    const double flowBefore = before.empty() ? m_confirmedFlow.value_or(0) : before.back().row.flowTo;
    closeStep(atMs);
    // A pressure limit carries over to later steps until another step names one.
    if (step->pressure)
        m_limit = step->pressure;
    Open open;
    StepRow& row = open.row;
    // The journal's own step number when the entry has one, otherwise the count of earlier steps
    // plus one.
    row.number = entry.value ? int(*entry.value) : int(before.size()) + 1;
    const Moment& start = m_runs.back().start;
    // The planned start is the run's start plus the minutes of all earlier steps. After steps of 5
    // and 10 minutes, the third is planned at start + 900 000 ms.
    row.plannedStart = {start.ms + qint64(std::llround(m_plannedMinutes * kMsPerMinute)), start.utcOffsetSeconds};
    row.minutes = step->minutes;
    row.start = {atMs, entry.utcOffsetSeconds};
    row.ramp = step->mode == program::Mode::Ramp;
    row.flowFrom = row.ramp ? flowBefore : step->flow;
    row.flowTo = step->flow;
    row.pressureLimit = m_limit;
    m_plannedMinutes += step->minutes;
    m_steps.back().push_back(std::move(open));
}

void ProgramAccount::hold(const QString& cause, qint64 atMs)
{
    if (!m_running || m_steps.back().empty())
        return;
    Open& open = m_steps.back().back();
    // A hold that comes while another is still open adds neither a hold nor its cause.
    if (!open.holds.empty() && !open.holds.back().toMs)
        return;
    open.holds.push_back({atMs, std::nullopt});
    // Causes are listed once each; a pause appears under kPaused.
    if (!open.row.holdCauses.contains(cause))
        open.row.holdCauses.append(cause);
}

void ProgramAccount::closeStep(qint64 atMs)
{
    if (!m_running || m_steps.back().empty() || m_steps.back().back().row.end)
        return;
    Open& open = m_steps.back().back();
    // The end takes the offset of the step's start.
    open.row.end = Moment{atMs, open.row.start.utcOffsetSeconds};
    if (!open.holds.empty() && !open.holds.back().toMs)
        open.holds.back().toMs = atMs;
}

std::vector<ProgramRun> ProgramAccount::runs(qint64 fromMs, qint64 toMs, const PumpedVolume& volume, std::vector<Point>* plan)
{
    std::vector<ProgramRun> shown;
    for (std::size_t r = 0; r < m_runs.size(); ++r) {
        ProgramRun run = m_runs[r];
        for (const Open& open : m_steps[r]) {
            // A step still open is taken to last to the span's end.
            const qint64 endMs = open.row.end ? open.row.end->ms : toMs;
            if (endMs < fromMs || open.row.start.ms > toMs)
                continue;
            StepRow row = open.row;
            for (const Hold& hold : open.holds)
                row.heldMs += hold.toMs.value_or(endMs) - hold.fromMs;
            row.volumeMl = volume.millilitres(row.start.ms, endMs);
            run.steps.push_back(row);
            planOf(open, endMs, *plan);
        }
        // The NaN point breaks the plan line between runs. It is added after every run once the
        // plan has any points, even after a run that added none.
        if (!plan->empty()) // programs are not joined
            plan->push_back({plan->back().ms, std::numeric_limits<double>::quiet_NaN()});
        // A run is shown if any of its steps touches the span, or if it started inside the span.
        const bool reaches = !run.steps.empty() || (run.start.ms >= fromMs && run.start.ms <= toMs);
        if (reaches)
            shown.push_back(std::move(run));
    }
    return shown;
}

// The planned flow through a step as the history draws it: a ramp stands still while held, and
// the plan goes on after by the time held.
void ProgramAccount::planOf(const Open& open, qint64 endMs, std::vector<Point>& plan) const
{
    const StepRow& row = open.row;
    const double lengthMs = row.minutes * kMsPerMinute;
    qint64 heldBefore = 0;
    // The ramp fraction leaves out the time held so far. For a 10-minute ramp from 1.0 to 2.0 with
    // 1 minute held, 6 minutes after the start gives 0.5, that is 1.5. A step with no length, or
    // one that does not ramp, stays at flowTo.
    const auto flowAt = [&](qint64 ms) {
        if (!row.ramp || lengthMs <= 0)
            return row.flowTo;
        const double along = std::clamp(double(ms - row.start.ms - heldBefore) / lengthMs, 0.0, 1.0);
        return row.flowFrom + (row.flowTo - row.flowFrom) * along;
    };
    plan.push_back({row.start.ms, row.flowFrom});
    for (const Hold& hold : open.holds) {
        const qint64 to = std::min(hold.toMs.value_or(endMs), endMs);
        // heldBefore grows between these two points, so both get the same flow and the line stays
        // flat while held.
        plan.push_back({hold.fromMs, flowAt(hold.fromMs)});
        heldBefore += to - hold.fromMs;
        plan.push_back({to, flowAt(to)});
    }
    // The planned end moves later by the time held. When the step ran past it, the target flow is
    // drawn from that point to the end.
    const qint64 plannedEnd = row.start.ms + heldBefore + qint64(lengthMs);
    if (plannedEnd < endMs)
        plan.push_back({plannedEnd, row.flowTo});
    plan.push_back({endMs, flowAt(endMs)});
}

} // namespace report
