/*
 * Integrates the pump's state over time. Each add first charges the time since the previous entry
 * to the state that held during it, then lets the entry change that state. Run facts feed the
 * run-state rule and the volume, link entries set the line down or up, and pressure replies set
 * the reading that stands. fill closes the last interval and copies the sums out. Entries before
 * the span count toward no sum, because every interval is clipped to [from, to], but they still
 * set the starting state.
 */
#include "report/run_account.h"

#include "events/alarm.h"
#include "events/frames.h"
#include "journal/journal_codes.h"
#include "journal/journal_entry.h"
#include "journal/run_facts.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

void widen(std::optional<double>& low, std::optional<double>& high, double value)
{
    low = low ? std::min(*low, value) : value;
    high = high ? std::max(*high, value) : value;
}

} // namespace

RunAccount::RunAccount(qint64 fromMs, qint64 toMs)
    : m_fromMs(fromMs), m_toMs(toMs)
{
}

void RunAccount::advance(qint64 atMs)
{
    // Clipped to the span: with from 1000, last 800 and atMs 1500, only 1000 to 1500 (500 ms) is
    // charged.
    const qint64 from = std::max(m_lastMs, m_fromMs);
    const qint64 to = std::min(atMs, m_toMs);
    // The first call only records its time, so nothing before the first entry is counted.
    if (m_started && to > from) {
        const qint64 span = to - from;
        const bool running = m_runState.state() == pump::RunState::Running;
        if (running)
            m_sums.runningMs += span;
        if (m_runState.state() == pump::RunState::Unknown)
            m_sums.unknownMs += span;
        if (m_lineDown)
            m_sums.lineDownMs += span;
        if (running && m_pressure) {
            widen(m_sums.pressureMin, m_sums.pressureMax, *m_pressure);
            // The mean is weighted by time: 2 MPa for 3000 ms and 1 MPa for 1000 ms give 7000 /
            // 4000 = 1.75.
            m_pressureTimesMs += *m_pressure * double(span);
            m_pressureMs += span;
        }
    }
    m_lastMs = atMs;
    m_started = true;
}

void RunAccount::add(const JournalEntry& entry, qint64 atMs)
{
    // The interval is charged before this entry applies, so it goes to the state that held until
    // now.
    advance(atMs);
    if (std::optional<pump::RunFact> fact = journal::runFactOf(entry)) {
        fact->atMs = atMs;
        m_volume.add(*fact);
        m_runState.add(*fact);
    }
    if (entry.kind == JournalEntry::Kind::Link) {
        const std::optional<pump::LineState> state = journal::lineStateOf(entry.code);
        const bool down = state == pump::LineState::Lost || state == pump::LineState::Stale;
        // Only a change from up to down inside the span is counted; repeated down entries count
        // once.
        if (down && !m_lineDown && inSpan(atMs))
            ++m_sums.lineDownCount;
        // An unrecognised link code leaves the line state as it was.
        if (state)
            m_lineDown = down;
        // Any link entry drops the reading, so pressure read before a loss is not charged to the
        // time after it.
        m_pressure.reset();
    } else if (entry.kind == JournalEntry::Kind::Reply && frames::isLetter(entry.code, frames::Code::CurrentPressure)) {
        m_pressure.reset();
        if (entry.value && std::isfinite(*entry.value))
            m_pressure = entry.value;
    } else if (entry.kind == JournalEntry::Kind::Alarm && journal::alarmKindOf(entry.code) == AlarmKind::Unfinished) {
        // The session before may have left the pump running: unknown until run or stop.
        m_runState.assumeUnknown();
    }
}

void RunAccount::fill(Summary& summary, qint64 endMs)
{
    // The max keeps the last time from moving back when endMs is earlier than the last entry.
    advance(std::max(endMs, m_lastMs));
    summary.runningMs = m_sums.runningMs;
    summary.unknownMs = m_sums.unknownMs;
    summary.lineDownCount = m_sums.lineDownCount;
    summary.lineDownMs = m_sums.lineDownMs;
    summary.pressureMin = m_sums.pressureMin;
    summary.pressureMax = m_sums.pressureMax;
    if (m_pressureMs > 0)
        summary.pressureMean = m_pressureTimesMs / double(m_pressureMs);
    // The volume is taken over the summary's own start and end, so the caller must set them before
    // fill.
    summary.volumeMl = m_volume.millilitres(summary.start.ms, summary.end.ms);
}

} // namespace report
