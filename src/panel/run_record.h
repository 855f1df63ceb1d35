#pragma once

#include "journal/journal_codes.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class AlarmList;
class JournalWriter;
class ProgramRunner;
class EventRouter;
class PumpRunState;
class QuitTrace;
class RunLog;
class RunTimer;
class StopKeeper;
struct JournalEntry;

// The run's record: every pump event, timed-run step, alarm change and program change becomes a
// journal entry once (RunLog), which the journal file and the session's history take; and the
// journal's last line when the panel ends. It hears the pump's events in the first phase, so that
// what the others do about an event (an alarm, a stop frame) is journaled after it. The history's
// model comes after start-up, with the plotting library: the entries before it are kept for it.
class RunRecord {
public:
    struct Sources {
        EventRouter& pump;
        RunTimer& timedRun;
        AlarmList& alarms;
        ProgramRunner& programs;
        const PumpRunState& runState;
        const StopKeeper& stops;
    };

    RunRecord(Sources sources, QObject* owner);
    ~RunRecord();

    RunLog& log() { return *m_log; }
    JournalWriter& journal() { return *m_journal; }
    // The history's feed: first every entry kept for it, in order, then each as it comes.
    void attachHistory(std::function<void(const JournalEntry&)> feed);
    // There will be no history (its module could not be loaded): nothing is kept for it.
    void forgoHistory();
    // Once: how the panel ends (exit, close, a signal's name); the journal is on disk after it.
    void quit(journal::Quit how);

private:
    RunLog* m_log;
    JournalWriter* m_journal;
    struct HistoryFeed;
    std::shared_ptr<HistoryFeed> m_history;
    std::unique_ptr<QuitTrace> m_quitTrace;
};
