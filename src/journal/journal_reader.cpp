#include "journal/journal_reader.h"

#include "journal/line_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>

namespace journal {

namespace {

QByteArrayView withoutCarriageReturn(QByteArrayView line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

bool isHeader(QByteArrayView line)
{
    return withoutCarriageReturn(line) == QByteArrayView(kHeader);
}

bool refuse(const QString& path, QString* error)
{
    if (error)
        *error = QStringLiteral("%1 不是运行记录：第一行应为 %2").arg(QDir::toNativeSeparators(path), QLatin1String(kHeader));
    return false;
}

bool cannotRead(const QString& path, const QFile& file, QString* error)
{
    if (error)
        *error = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

// What a file the panel has made but not yet written to in full may start with.
bool mayBeTornHeader(QByteArrayView start)
{
    return QByteArrayView(kHeader).startsWith(start);
}

} // namespace

QString runsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/duravel-panel/runs");
}

QString latestJournal()
{
    const QFileInfoList journals = QDir(runsFolder()).entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Time);
    return journals.isEmpty() ? QString() : journals.first().absoluteFilePath();
}

bool read(const QString& path, const std::function<void(const JournalEntry&)>& onEntry, QString* error,
          const std::function<bool(QByteArrayView line)>& wanted)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotRead(path, file, error);
    QByteArray pending;
    bool headerSeen = false;
    while (true) {
        const QByteArray block = file.read(kReadBlockSize);
        if (block.isEmpty())
            break;
        pending.append(block);
        // Only lines with their line end are taken: what follows the last one waits for the next
        // block, and at the end of the file it is a torn line.
        qsizetype start = 0;
        while (const void* end = std::memchr(pending.constData() + start, '\n', size_t(pending.size() - start))) {
            const qsizetype lineEnd = static_cast<const char*>(end) - pending.constData();
            const QByteArrayView line(pending.constData() + start, lineEnd - start);
            start = lineEnd + 1;
            if (!headerSeen) {
                if (!isHeader(line))
                    return refuse(path, error);
                headerSeen = true;
            } else if (wanted && !wanted(line)) {
                continue;
            } else if (const auto entry = parseLine(withoutCarriageReturn(line))) {
                onEntry(*entry);
            }
        }
        pending.remove(0, start);
        if (!headerSeen && !mayBeTornHeader(pending))
            return refuse(path, error);
    }
    if (file.error() != QFileDevice::NoError)
        return cannotRead(path, file, error);
    // An empty file is a journal the panel made but had not written to yet.
    return true;
}

} // namespace journal
