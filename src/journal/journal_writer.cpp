#include "journal/journal_writer.h"

#include "events/frames.h"
#include "journal/line_format.h"
#include "journal/previous_session.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Enough for sessions started within the same second; a folder that refuses more is broken.
constexpr int kMaxAttempts = 1000;

} // namespace

JournalWriter::JournalWriter(QString folder, QDateTime sessionStart, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_sessionStart(std::move(sessionStart))
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &JournalWriter::flush);
    // A writer that outlives the event loop would otherwise wait for its destructor.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &JournalWriter::flush);
}

JournalWriter::~JournalWriter()
{
    flush();
}

QString JournalWriter::fileNameFor(const QDateTime& sessionStart, int attempt)
{
    const QString stem = sessionStart.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss"));
    return attempt == 1 ? stem + QStringLiteral(".csv") : QStringLiteral("%1-%2.csv").arg(stem).arg(attempt);
}

QString JournalWriter::path() const
{
    return m_file.isOpen() ? m_file.fileName() : QString();
}

void JournalWriter::add(const JournalEntry& entry)
{
    if (m_failed)
        return;
    if (!m_file.isOpen() && !create())
        return;
    journal::appendLine(entry, m_buffer);
    const bool runOrStop = entry.kind == JournalEntry::Kind::Sent
                           && (frames::isLetter(entry.code, frames::Code::Run) || frames::isLetter(entry.code, frames::Code::Stop));
    if (runOrStop) {
        flush();
        return;
    }
    // Started only when there is something to write: an idle journal never wakes the panel.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

bool JournalWriter::create()
{
    QDir().mkpath(m_folder);
    const QDir folder(m_folder);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        m_file.setFileName(folder.filePath(fileNameFor(m_sessionStart, attempt)));
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_lock = std::make_unique<QLockFile>(journal::lockPathOf(m_file.fileName()));
            m_lock->setStaleLockTime(0); // judged by its process alone, however long a session runs
            m_lock->tryLock(0);
            m_buffer.append(journal::kHeader).append('\n');
            return true;
        }
        // Taken by an earlier session of the same second: try the next name.
        if (!m_file.exists())
            break;
    }
    fail(m_file.fileName(), m_file.errorString());
    return false;
}

void JournalWriter::flush()
{
    m_flushTimer.stop();
    if (m_buffer.isEmpty() || !m_file.isOpen())
        return;
    const qint64 before = m_file.size();
    // One write of whole lines; a short one (a full disk) is cut back to the lines before it.
    const qint64 written = m_file.write(m_buffer);
    if (written == m_buffer.size()) {
        m_buffer.clear();
        return;
    }
    const QString reason = m_file.errorString();
    m_file.resize(before);
    fail(m_file.fileName(), reason);
}

void JournalWriter::fail(const QString& path, const QString& systemReason)
{
    m_failed = true;
    m_buffer.clear();
    m_buffer.squeeze();
    m_file.close();
    m_lock.reset();
    emit failed(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), systemReason));
}
