/*
 * Builds the report's alarm table from journal entries fed in time order. Each alarm raised inside
 * the span becomes a row, up to kMaxListed rows, and any beyond that are only counted.
 * Acknowledgements and clearings are matched by code to the newest raising of that code. They are
 * matched even after the span ends, as long as that raising is still open.
 */
#include "report/alarm_account.h"

#include "journal/journal_entry.h"

namespace report {

AlarmAccount::AlarmAccount(qint64 fromMs, qint64 toMs)
    : m_fromMs(fromMs), m_toMs(toMs)
{
}

void AlarmAccount::add(const JournalEntry& entry, qint64 atMs)
{
    const Moment at{atMs, entry.utcOffsetSeconds};
    switch (entry.kind) {
    case JournalEntry::Kind::Alarm:
        // A new raising detaches the older row of the same code, even when the new one falls
        // outside the span. Later acknowledgements therefore never reach an older row.
        m_unacknowledged.erase(entry.code);
        m_uncleared.erase(entry.code);
        if (atMs < m_fromMs || atMs > m_toMs)
            return;
        if (int(m_rows.size()) >= kMaxListed) {
            ++m_notListed;
            return;
        }
        // Both maps point to the new row's index, which is its position in m_rows before
        // push_back.
        m_unacknowledged[entry.code] = m_uncleared[entry.code] = m_rows.size();
        m_rows.push_back({at, entry.code, entry.text, std::nullopt, std::nullopt});
        break;
    case JournalEntry::Kind::AlarmAcknowledged:
        // An acknowledgement with no open row is ignored, and a row records only its first
        // acknowledgement.
        if (const auto row = m_unacknowledged.find(entry.code); row != m_unacknowledged.end()) {
            m_rows[row->second].acknowledged = at;
            m_unacknowledged.erase(row);
        }
        break;
    case JournalEntry::Kind::AlarmCleared:
        if (const auto row = m_uncleared.find(entry.code); row != m_uncleared.end()) {
            m_rows[row->second].cleared = at;
            m_uncleared.erase(row);
        }
        break;
    default: break;
    }
}

void AlarmAccount::fill(Content& content) const
{
    content.alarms = m_rows;
    content.alarmsNotListed = m_notListed;
}

} // namespace report
