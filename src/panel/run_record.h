#pragma once

#include "journal/journal_codes.h"

#include <QByteArray>
#include <QObject>
#include <memory>

class AlarmList;
class HistoryModel;
class JournalWriter;
class ProgramRunner;
class EventRouter;
class PumpRunState;
class QuitTrace;
class RunLog;
class RunTimer;
class StopKeeper;

// The run's record: every pump event, timed-run step, alarm change and program change becomes a
// journal entry once (RunLog), which the journal file and the session's history take; and the
// journal's last line when the panel ends. It hears the pump's events in the first phase, so that
// what the others do about an event (an alarm, a stop frame) is journaled after it.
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
    HistoryModel& history() { return *m_history; }
    // Once: how the panel ends (exit, close, a signal's name); the journal is on disk after it.
    void quit(journal::Quit how);

private:
    RunLog* m_log;
    JournalWriter* m_journal;
    HistoryModel* m_history;
    std::unique_ptr<QuitTrace> m_quitTrace;
};
