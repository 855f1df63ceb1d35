#pragma once

#include "journal/journal_entry.h"

#include <QString>
#include <functional>

// Reading a run journal back, for the history window and for --history.
namespace journal {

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
