/*
 * Reduces a span's pressure and set-value replies to what fits on a chart. Pressure readings go
 * into fixed columns as a min/max pair, and the set values become change points. A lost or stale
 * link marks a break before the next pressure reading, so the chart does not join across the gap.
 */
#include "report/pane_series.h"

#include "events/frames.h"
#include "journal/journal_codes.h"
#include "journal/journal_entry.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace report {

// The end is kept no earlier than the start, there is at least one column, and the span is at
// least 1 ms wide so the division never divides by zero. For example, 600 columns over 60 000 ms
// gives 0.01 columns per ms.
PaneSeries::PaneSeries(qint64 fromMs, qint64 toMs, int columns)
{
    m_panes.fromMs = fromMs;
    m_panes.toMs = std::max(toMs, fromMs);
    m_panes.pressure.resize(std::size_t(std::max(columns, 1)));
    m_columnsPerMs = double(m_panes.pressure.size()) / double(std::max<qint64>(m_panes.toMs - fromMs, 1));
}

void PaneSeries::add(const JournalEntry& entry, qint64 atMs)
{
    if (entry.kind == JournalEntry::Kind::Link) {
        const std::optional<pump::LineState> state = journal::lineStateOf(entry.code);
        // The flag stays set until a pressure reading consumes it.
        m_broken = m_broken || state == pump::LineState::Lost || state == pump::LineState::Stale;
        return;
    }
    // Replies after the span are dropped, but set values from before it are kept, so the value
    // standing at the start is known.
    if (entry.kind != JournalEntry::Kind::Reply || !entry.value || !std::isfinite(*entry.value) || atMs > m_panes.toMs)
        return;
    const double value = *entry.value;
    if (frames::isLetter(entry.code, frames::Code::SetPressure)) {
        addStep(m_panes.setPressure, atMs, value);
    } else if (frames::isLetter(entry.code, frames::Code::SetFlow)) {
        addStep(m_panes.setFlow, atMs, value);
    } else if (frames::isLetter(entry.code, frames::Code::CurrentPressure) && atMs >= m_panes.fromMs) {
        const auto last = qint64(m_panes.pressure.size()) - 1;
        Panes::Column& column = m_panes.pressure[std::size_t(
            std::clamp<qint64>(qint64(double(atMs - m_panes.fromMs) * m_columnsPerMs), 0, last))];
        const auto reading = float(value);
        column.min = column.any ? std::min(column.min, reading) : reading;
        column.max = column.any ? std::max(column.max, reading) : reading;
        column.any = true;
        // std::exchange clears the flag, so only the first reading after the break is marked.
        column.breakBefore = column.breakBefore || std::exchange(m_broken, false);
    }
}

void PaneSeries::addStep(std::vector<Point>& steps, qint64 atMs, double value)
{
    // Before the span only the value standing at its start is kept.
    const qint64 at = std::max(atMs, m_panes.fromMs);
    // A repeated value adds no step.
    if (!steps.empty() && steps.back().value == value)
        return;
    if (!steps.empty() && steps.back().ms == at)
        steps.back().value = value;
    else
        steps.push_back({at, value});
}

} // namespace report
