#include "journal/previous_session.h"

#include "events/alarm.h"
#include "events/frames.h"
#include "events/run_state.h"
#include "journal/journal_codes.h"
#include "journal/journal_reader.h"
#include "journal/line_format.h"
#include "journal/local_time.h"

#include <QDir>
#include <QLockFile>
#include <QTimeZone>

#include <algorithm>
#include <bitset>
#include <cstring>

namespace journal {
namespace {

// Whether the journal at path is written by a panel running now.
bool heldByARunningPanel(const QString& path)
{
    QLockFile lock(lockPathOf(path));
    // Judged by its process alone: a session may run for days. A lock whose panel is gone (killed)
    // is stale and taken over; one that can be taken now is nobody's.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

// What the session's lines leave standing at its end.
struct Ending {
    bool ranLast = false;      // the last run or stop frame was a run
    bool programActive = false;
    bool timedRunActive = false;
    // Raised and not cleared, by kind: only unfinished, run_unknown and stop_pending are looked at.
    std::bitset<alarms::kKindCount> standing;
    std::optional<JournalEntry> last;

    void add(const JournalEntry& entry)
    {
        last = entry;
        switch (entry.kind) {
        case JournalEntry::Kind::Sent:
            if (frames::isLetter(entry.code, frames::Code::Run) || frames::isLetter(entry.code, frames::Code::Stop))
                ranLast = frames::isLetter(entry.code, frames::Code::Run);
            break;
        case JournalEntry::Kind::Program:
            if (const std::optional<program::Change> change = journal::programChangeOf(entry.code)) {
                if (*change == program::Change::Start)
                    programActive = true;
                else if (*change == program::Change::Stop || *change == program::Change::Finished)
                    programActive = false;
            }
            break;
        case JournalEntry::Kind::Run:
            if (const std::optional<run::Step> step = journal::runStepOf(entry.code)) {
                if (*step == run::Step::Start || *step == run::Step::Continue)
                    timedRunActive = true;
                else if (*step == run::Step::Stop || *step == run::Step::Finished)
                    timedRunActive = false;
            }
            break;
        case JournalEntry::Kind::Alarm:
        case JournalEntry::Kind::AlarmCleared:
            if (const std::optional<AlarmKind> kind = journal::alarmKindOf(entry.code);
                kind == AlarmKind::Unfinished || kind == AlarmKind::RunUnknown || kind == AlarmKind::StopPending)
                standing[alarms::indexOf(*kind)] = entry.kind == JournalEntry::Kind::Alarm;
            break;
        default: break;
        }
    }
};

// Journals are named by their session's start, yyyy-MM-ddTHH-mm-ss, a second's later ones with
// "-2", "-3", …: this key sorts them in the order they were started.
QString startOrder(const QFileInfo& journal)
{
    const QString stem = journal.completeBaseName();
    constexpr qsizetype kStartLength = 19;
    const int attempt = stem.size() > kStartLength + 1 ? stem.mid(kStartLength + 1).toInt() : 1;
    return stem.left(kStartLength) + QStringLiteral("-%1").arg(attempt, 6, 10, QLatin1Char('0'));
}

} // namespace

QString lockPathOf(const QString& journalPath)
{
    return journalPath + QStringLiteral(".lock");
}

std::optional<UnfinishedRun> unfinishedRun(const QString& folder)
{
    QFileInfoList journals = QDir(folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files);
    std::sort(journals.begin(), journals.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return startOrder(a) > startOrder(b); });
    for (const QFileInfo& journal : journals) {
        if (heldByARunningPanel(journal.filePath()))
            continue;
        Ending ending;
        QString error;
        // Replies, most of a long journal, tell nothing of the run but as its last line.
        QByteArray lastLine;
        const auto wanted = [&lastLine](QByteArrayView line) {
            if (line.size() > kIsoTimeLength + 6 && line.sliced(kIsoTimeLength + 1, 6) == "reply,") {
                lastLine.resize(line.size()); // keeps its capacity: no allocation a line
                std::memcpy(lastLine.data(), line.data(), size_t(line.size()));
                return false;
            }
            lastLine.clear();
            return true;
        };
        if (!read(journal.filePath(), [&ending](const JournalEntry& entry) { ending.add(entry); }, &error, wanted))
            return std::nullopt;
        if (!lastLine.isEmpty())
            ending.last = parseLine(lastLine);
        if (!ending.last)
            return std::nullopt;
        const JournalEntry& last = *ending.last;
        UnfinishedRun unfinished{false, QDateTime::fromMSecsSinceEpoch(last.atMs, QTimeZone(last.utcOffsetSeconds))};
        if (last.kind == JournalEntry::Kind::Quit) {
            unfinished.quitWhileRunning = last.text.startsWith(pump::runStateText(pump::RunState::Running))
                                          || last.text.startsWith(pump::runStateText(pump::RunState::Unknown));
            return unfinished.quitWhileRunning ? std::optional(unfinished) : std::nullopt;
        }
        if (ending.ranLast || ending.programActive || ending.timedRunActive || ending.standing.any())
            return unfinished;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace journal
