#pragma once

#include "journal/journal_entry.h"

#include <QList>
#include <QString>

// The one journal the panel wrote under this data folder ($XDG_DATA_HOME); empty when there is
// not exactly one.
QList<JournalEntry> readJournal(const QString& dataHome);

// The entries of one kind, in order.
QList<JournalEntry> only(const QList<JournalEntry>& entries, JournalEntry::Kind kind);
