#pragma once

#include "journal/journal_entry.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

// The session's journal file: entries become lines in a buffer that reaches the file within a
// second, in whole lines, so that a killed panel loses at most its last second; run and stop
// frames go through at once, since the next start judges from them whether the pump may still
// run. While it writes, it holds a lock file beside the journal, which tells the next start that
// this journal is not a finished session's.
class JournalWriter : public QObject {
    Q_OBJECT
public:
    // The file is made in folder at the first entry, named by the session's local start time.
    JournalWriter(QString folder, QDateTime sessionStart, QObject* parent = nullptr);
    ~JournalWriter() override;

    void add(const JournalEntry& entry);
    // Writes what the buffer holds now; the timer does it within a second anyway.
    void flush();

    // The file being written; empty before the first entry and after a failure to create it.
    QString path() const;

    // The file name a session started at that time is given first: YYYY-MM-DDTHH-MM-SS.csv.
    static QString fileNameFor(const QDateTime& sessionStart, int attempt = 1);

signals:
    // The journal cannot be written (told once): the path and the system's reason. What follows
    // in this session is dropped.
    void failed(const QString& reason);

private:
    bool create();
    void fail(const QString& path, const QString& systemReason);

    static constexpr int kFlushMs = 1000;

    QString m_folder;
    QDateTime m_sessionStart;
    QFile m_file;
    std::unique_ptr<QLockFile> m_lock;
    QByteArray m_buffer;
    QTimer m_flushTimer;
    bool m_failed = false;
};
