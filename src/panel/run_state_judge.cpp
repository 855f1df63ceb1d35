/*
 * Raises the run-state alarms from two triggers: line events, through lineChanged, and the
 * previous session's journal, through judgePreviousSession. The latter also marks the run state
 * Unknown, the state that lineChanged requires.
 */
#include "panel/run_state_judge.h"

#include "alarms/pump_alarms.h"
#include "events/pump_run_state.h"
#include "journal/previous_session.h"

#include <QDateTime>

RunStateJudge::RunStateJudge(PumpRunState& runState, PumpAlarms& alarms, std::function<bool()> runOrStopComing)
    : m_runState(runState)
    , m_alarms(alarms)
    , m_runOrStopComing(std::move(runOrStopComing))
{
}

void RunStateJudge::lineChanged(const pump::LineEvent& event)
{
    if (!pump::answersFrom(event.state) || m_runState.state() != pump::RunState::Unknown)
        return;
    // The last session's alarm asks already.
    if (m_runOrStopComing() || m_alarms.unfinishedStands())
        return;
    m_alarms.runUnknownOnReturn(event.atMs);
}

void RunStateJudge::judgePreviousSession(const QString& journalsFolder)
{
    const std::optional<journal::UnfinishedRun> previous = journal::unfinishedRun(journalsFolder);
    // With no unfinished run in the folder there is no alarm, and the run state stays as it was.
    if (!previous)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString lastLine = previous->lastLineAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_alarms.unfinished(alarms::unfinishedMessage(previous->quitWhileRunning, lastLine), now);
    m_runState.assumeUnknown(now);
}
