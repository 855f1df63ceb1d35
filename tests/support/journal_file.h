#pragma once

#include "journal/journal_entry.h"

#include <QByteArrayList>
#include <QList>
#include <QString>

// An entry as a test writes it: at atMs, in a place eight hours east of UTC. Inline, for the
// journal's own test, which links the journal alone.
inline JournalEntry makeEntry(qint64 atMs, JournalEntry::Kind kind, const QByteArray& code, std::optional<double> value,
                              const QString& text, const QByteArray& pump = {})
{
    JournalEntry e;
    e.atMs = atMs;
    e.utcOffsetSeconds = 8 * 3600;
    e.kind = kind;
    e.pump = pump;
    e.code = code;
    e.value = value;
    e.text = text;
    return e;
}

// The one journal the panel wrote under this data folder ($XDG_DATA_HOME); empty when there is
// not exactly one.
QList<JournalEntry> readJournal(const QString& dataHome);

// The same journal's lines as they stand, the header left out, without their line ends.
QByteArrayList journalLines(const QString& dataHome);

// The entries of one kind, in order.
QList<JournalEntry> only(const QList<JournalEntry>& entries, JournalEntry::Kind kind);
