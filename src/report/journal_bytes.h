#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace report {

// The whole lines of a journal as they stand now, for a report that names exactly what it was
// made from: how many bytes they take from the file's first byte, their SHA-256, and the first
// and last line after the header (their times bound the span). A panel may be appending to the
// file meanwhile: what follows these bytes is not the report's.
struct JournalBytes {
    qint64 covered = 0;
    QByteArray sha256Hex;
    qint64 headerBytes = 0; // the header line with its line end
    QByteArray firstLine;   // without the line end; empty when the journal has no line but its header
    QByteArray lastLine;
};

// Nothing, with the system's reason in *error, when the file cannot be read.
std::optional<JournalBytes> journalBytes(const QString& path, QString* error);

} // namespace report
