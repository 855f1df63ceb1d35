#pragma once

#include "journal/journal_entry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// One line of the journal file: an entry written as CSV (RFC 4180 quoting, LF line end) and read
// back from it.
namespace journal {

inline constexpr char kHeader[] = "time,event,pump,code,value,text";

// A number in the fewest significant digits that read back as the same double, in plain
// decimals (no exponent); -0 is 0, and a value that is not finite writes nothing.
void appendPlainNumber(double value, QByteArray& out);

// Appends the entry's line, its line end included.
void appendLine(const JournalEntry& entry, QByteArray& out);

// The entry that a line (without its line end) holds; nothing when it is not a journal line.
std::optional<JournalEntry> parseLine(QByteArrayView line);

} // namespace journal
