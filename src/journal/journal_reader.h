#pragma once

#include "journal/journal_entry.h"

#include <QString>
#include <functional>

// Reading a run journal back, for the history window and for --history.
namespace journal {

// Journals are read in blocks of this size, so that one of millions of lines never sits in memory
// whole. A block and the lines carried over from the one before are both held at once: a quarter
// of a megabyte reads as fast as more, and a report or a history opened beside a run adds little
// memory.
inline constexpr qint64 kReadBlockSize = 256 * 1024;

// The folder the panel keeps its journals in: <generic data location>/duravel-panel/runs.
QString runsFolder();

// The most recently modified journal (*.csv) in runsFolder(); empty when there is none.
QString latestJournal();

// Reads a journal file line by line and hands every entry to onEntry, in file order. A torn
// last line (no line end, or not a whole line) is skipped. False, with a reason for the
// operator in *error, when the file cannot be opened or is not a journal (wrong header).
// wanted, when given, passes over lines before they are parsed (a reader that needs few of them).
bool read(const QString& path, const std::function<void(const JournalEntry&)>& onEntry, QString* error,
          const std::function<bool(QByteArrayView line)>& wanted = nullptr);

} // namespace journal
