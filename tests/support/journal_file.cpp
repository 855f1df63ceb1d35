#include "support/journal_file.h"

#include "journal/journal_reader.h"

#include <QDir>

QList<JournalEntry> readJournal(const QString& dataHome)
{
    QList<JournalEntry> entries;
    const QDir runs(dataHome + QStringLiteral("/duravel-panel/runs"));
    const QStringList files = runs.entryList({QStringLiteral("*.csv")}, QDir::Files);
    if (files.size() != 1)
        return entries;
    QString error;
    if (!journal::read(runs.filePath(files[0]), [&](const JournalEntry& entry) { entries << entry; }, &error))
        qWarning("%s", qPrintable(error));
    return entries;
}

QList<JournalEntry> only(const QList<JournalEntry>& entries, JournalEntry::Kind kind)
{
    QList<JournalEntry> chosen;
    for (const JournalEntry& entry : entries)
        if (entry.kind == kind)
            chosen << entry;
    return chosen;
}
