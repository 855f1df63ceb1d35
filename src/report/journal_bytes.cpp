#include "report/journal_bytes.h"

#include "journal/journal_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace report {

namespace {

QByteArray withoutCarriageReturn(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

std::optional<JournalBytes> journalBytes(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    JournalBytes bytes;
    QByteArray tail; // read but not yet ended by a line end
    int lines = 0;
    while (true) {
        const QByteArray block = file.read(journal::kReadBlockSize);
        if (block.isEmpty())
            break;
        const qsizetype lastEnd = block.lastIndexOf('\n');
        if (lastEnd < 0) {
            tail.append(block);
            continue;
        }
        // Lines are hashed as they end; only the first two and the last are kept, without
        // copying the blocks between.
        hash.addData(tail);
        hash.addData(QByteArrayView(block).first(lastEnd + 1));
        bytes.covered += tail.size() + lastEnd + 1;
        if (lines < 2) {
            const QByteArray ended = tail + block.first(lastEnd + 1);
            for (qsizetype start = 0; lines < 2 && start < ended.size(); ++lines) {
                const qsizetype end = ended.indexOf('\n', start);
                if (lines == 0)
                    bytes.headerBytes = end + 1;
                else
                    bytes.firstLine = withoutCarriageReturn(ended.sliced(start, end - start));
                start = end + 1;
            }
        }
        // The header is never the last line: a journal with none after it has no last line.
        if (lines >= 2) {
            const qsizetype previousEnd = lastEnd > 0 ? block.lastIndexOf('\n', lastEnd - 1) : -1;
            bytes.lastLine = withoutCarriageReturn(previousEnd >= 0 ? block.sliced(previousEnd + 1, lastEnd - previousEnd - 1)
                                                                    : tail + block.first(lastEnd));
        }
        tail = block.sliced(lastEnd + 1);
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    bytes.sha256Hex = hash.result().toHex();
    return bytes;
}

} // namespace report
