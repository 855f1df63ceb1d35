/*
 * Reads back the journal the panel wrote under a test's data folder, either as parsed entries
 * through journal::read or as raw lines, and filters entries by kind. Both readers find the file
 * the same way and give nothing when the runs folder holds no CSV file or more than one.
 */
#include "support/journal_file.h"

#include "journal/journal_reader.h"

#include <QDir>
#include <QFile>

namespace {

// The one journal under the data folder; empty when there is not exactly one.
QString journalPath(const QString& dataHome)
{
    const QDir runs(dataHome + QStringLiteral("/duravel-panel/runs"));
    const QStringList files = runs.entryList({QStringLiteral("*.csv")}, QDir::Files);
    return files.size() == 1 ? runs.filePath(files[0]) : QString();
}

} // namespace

QList<JournalEntry> readJournal(const QString& dataHome)
{
    QList<JournalEntry> entries;
    const QString path = journalPath(dataHome);
    if (path.isEmpty())
        return entries;
    QString error;
    // A read error is only logged; entries parsed before it are still returned.
    if (!journal::read(path, [&](const JournalEntry& entry) { entries << entry; }, &error))
        qWarning("%s", qPrintable(error));
    return entries;
}

QByteArrayList journalLines(const QString& dataHome)
{
    QFile file(journalPath(dataHome));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList lines = file.readAll().split('\n');
    // The first line is the header, and a trailing newline leaves an empty last piece, which is
    // dropped below.
    if (!lines.isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<JournalEntry> only(const QList<JournalEntry>& entries, JournalEntry::Kind kind)
{
    QList<JournalEntry> chosen;
    for (const JournalEntry& entry : entries)
        if (entry.kind == kind)
            chosen << entry;
    return chosen;
}
