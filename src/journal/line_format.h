#pragma once

#include "journal/journal_entry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <optional>
#include <string_view>

// One line of the journal file: an entry written as CSV (RFC 4180 quoting, LF line end) and read
// back from it.
namespace journal {

inline constexpr char kHeader[] = "time,event,pump,code,value,text";

// The event column's names, in the order of JournalEntry::Kind.
inline constexpr std::array<std::string_view, 11> kKindNames = {
    "reply", "sent", "link", "run", "alarm", "alarm_cleared", "alarm_acknowledged", "program", "remote", "quit", "session"};
static_assert(kKindNames.size() == size_t(JournalEntry::Kind::Session) + 1);

constexpr std::string_view kindName(JournalEntry::Kind kind)
{
    return kKindNames[static_cast<size_t>(kind)];
}

// A number in the fewest significant digits that read back as the same double, in plain
// decimals (no exponent); -0 is 0, and a value that is not finite writes nothing.
void appendPlainNumber(double value, QByteArray& out);

// Appends the entry's line, its line end included.
void appendLine(const JournalEntry& entry, QByteArray& out);

// The entry that a line (without its line end) holds; nothing when it is not a journal line.
std::optional<JournalEntry> parseLine(QByteArrayView line);

} // namespace journal
