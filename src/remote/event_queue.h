#pragma once

#include "journal/journal_entry.h"

#include <QByteArray>
#include <deque>
#include <functional>

// The journal's entries on their way to the events topic, in order. While the broker is away
// they wait here, up to kCapacity; beyond it the oldest go and are counted (the journal on disk
// keeps them all).
class EventQueue {
public:
    static constexpr qsizetype kCapacity = 10'000;

    void add(const JournalEntry& entry);
    // Hands the entries to publish as payloads, oldest first, until it refuses one, which stays.
    void flush(const std::function<bool(const QByteArray& payload)>& publish);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    // Since the panel started.
    qint64 dropped() const { return m_dropped; }

private:
    std::deque<JournalEntry> m_entries;
    qint64 m_dropped = 0;
};

namespace remote {

// An entry as {"time","event","pump","code","value","text"}: each field the very text of its
// journal column, as a JSON string ("" for an empty one), so that a subscriber and the journal
// file agree.
QByteArray eventJson(const JournalEntry& entry);

} // namespace remote
