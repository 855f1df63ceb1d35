#pragma once

#include "journal/journal_entry.h"

#include <QByteArrayList>
#include <QList>
#include <QString>

// The one journal the panel wrote under this data folder ($XDG_DATA_HOME); empty when there is
// not exactly one.
QList<JournalEntry> readJournal(const QString& dataHome);

// The same journal's lines as they stand, the header left out, without their line ends.
QByteArrayList journalLines(const QString& dataHome);

// The entries of one kind, in order.
QList<JournalEntry> only(const QList<JournalEntry>& entries, JournalEntry::Kind kind);
