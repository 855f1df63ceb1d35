#pragma once

#include "report/report_content.h"

#include <map>

struct JournalEntry;

namespace report {

// Each alarm raised in a span, with when it was acknowledged and cleared (at any time after).
class AlarmAccount {
public:
    AlarmAccount(qint64 fromMs, qint64 toMs);

    void add(const JournalEntry& entry, qint64 atMs);
    void fill(Content& content) const;

private:
    qint64 m_fromMs;
    qint64 m_toMs;
    std::vector<AlarmRow> m_rows;
    int m_notListed = 0;
    // The row an acknowledgement or a clearing of a kind belongs to.
    std::map<QByteArray, std::size_t> m_unacknowledged;
    std::map<QByteArray, std::size_t> m_uncleared;
};

} // namespace report
