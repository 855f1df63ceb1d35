/*
 * Wires a RunLog whose entry signal reaches the JournalWriter and then a HistoryFeed shared with a
 * lambda. That feed buffers entries until attachHistory replays them and takes over, or until
 * forgoHistory drops them. Pump events reach the log through the router's Record phase; the other
 * sources reach it through Qt connections.
 */
#include "panel/run_record.h"

#include "alarms/alarm_list.h"
#include "app/program.h"
#include "journal/journal_entry.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal/run_log.h"
#include "link/event_router.h"
#include "panel/quit_trace.h"
#include "platform/port_identity.h"
#include "platform/user_name.h"
#include "program/program_runner.h"
#include "runtimer/run_timer.h"

#include <QDateTime>
#include <QSysInfo>
#include <utility>
#include <vector>

// Held by shared_ptr because the entry lambda captures a copy, which keeps it alive as long as
// that connection.
struct RunRecord::HistoryFeed {
    std::function<void(const JournalEntry&)> feed;
    std::vector<JournalEntry> kept;
    bool forgone = false;
};

RunRecord::RunRecord(Sources sources, QObject* owner)
    : m_log(new RunLog(owner))
    , m_journal(new JournalWriter(journal::runsFolder(), QDateTime::currentDateTime(), owner))
    , m_history(std::make_shared<HistoryFeed>())
    , m_quitTrace(std::make_unique<QuitTrace>(*m_log, *m_journal, sources.runState, sources.stops))
{
    m_log->openWith({userName(), QSysInfo::machineHostName(), QString::fromLatin1(program::kVersion)});
    sources.pump.add(pump::Phase::Record, *m_log);
    sources.pump.onLine(pump::Phase::Record, [log = m_log](const pump::LineEvent& event) {
        if (event.state != pump::LineState::Opened)
            return;
        // A device with no identity logs no opening line.
        if (const std::optional<PortIdentity> identity = portIdentity(event.device))
            log->deviceOpened(identity->text(), event.atMs);
    });
    QObject::connect(&sources.timedRun, &RunTimer::stepped, m_log, &RunLog::runStep);
    QObject::connect(&sources.alarms, &AlarmList::journalEvent, m_log, &RunLog::alarmEvent);
    QObject::connect(&sources.programs, &ProgramRunner::happened, m_log, &RunLog::programEvent);
    // With direct connections, Qt calls slots in the order they were connected, so the file gets
    // each entry before the history does.
    QObject::connect(m_log, &RunLog::entry, m_journal, &JournalWriter::add);
    // With m_log as the context, the lambda lives no longer than the log.
    QObject::connect(m_log, &RunLog::entry, m_log, [history = m_history](const JournalEntry& entry) {
        if (history->feed)
            history->feed(entry);
        else if (!history->forgone)
            history->kept.push_back(entry);
    });
}

RunRecord::~RunRecord() = default;

void RunRecord::attachHistory(std::function<void(const JournalEntry&)> feed)
{
    // Buffered entries are replayed in order, and the exchange empties the buffer, so a second
    // attach replays nothing.
    for (const JournalEntry& entry : std::exchange(m_history->kept, {}))
        feed(entry);
    m_history->feed = std::move(feed);
}

void RunRecord::forgoHistory()
{
    m_history->forgone = true;
    m_history->kept.clear();
}

void RunRecord::quit(journal::Quit how)
{
    m_quitTrace->quit(how);
}
