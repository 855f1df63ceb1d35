#pragma once

#include "events/alarm_events.h"
#include "events/program_events.h"
#include "events/pump_events.h"
#include "events/run_events.h"
#include "journal/journal_codes.h"
#include "journal/journal_entry.h"
#include "journal/local_time.h"

#include <QObject>
#include <utility>
#include <vector>

// Who, where and what writes the journal.
struct SessionFacts {
    QString user;    // "login（full name）", or the login alone
    QString host;
    QString version;
};

// Turns pump events, timed-run steps and alarm changes into journal entries, once each, for every listener
// of the run's record (the journal file, the history). Poll frames are not entries.
class RunLog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The facts the journal opens with: told as session entries just before the first entry.
    void openWith(const SessionFacts& facts);

    void replyApplied(const pump::Reply& reply);
    void frameWritten(const pump::Written& written);
    void lineChanged(const pump::LineEvent& event);
    // The USB adapter of a port just opened, as "vid:pid serial".
    void deviceOpened(const QString& identity, qint64 atMs);
    void runStep(const run::Event& event);
    void alarmEvent(const alarms::Event& event);
    void programEvent(const program::Event& event);
    // A command from the lab's broker that was accepted, before any frame of it is written.
    void remoteCommand(const QByteArray& command, std::optional<double> value, const QString& id, qint64 atMs);
    // A command from the broker refused: its reason, or how many more were refused in that second.
    void remoteRefused(const QString& text, qint64 atMs);
    // A command accepted that wrote nothing: the reply's error.
    void remoteNotSent(const QString& error, qint64 atMs);
    // The panel ends: how, and what it leaves the pump as.
    void quit(journal::Quit how, const QString& text, qint64 atMs);

signals:
    void entry(const JournalEntry& entry);

private:
    JournalEntry entryAt(qint64 atMs, JournalEntry::Kind kind);
    void tell(const JournalEntry& entry);
    void tellSession(journal::SessionFact fact, const QString& text, qint64 atMs);
    void remoteLine(const QByteArray& code, const QString& text, qint64 atMs);

    journal::LocalOffset m_localOffset;
    std::vector<std::pair<journal::SessionFact, QString>> m_opening;
};
