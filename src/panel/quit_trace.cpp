/*
 * Writes the panel's closing journal line once, with how it ended, the last commanded run state
 * and any stop still pending, then flushes the writer.
 */
#include "panel/quit_trace.h"

#include "events/pump_run_state.h"
#include "journal/journal_writer.h"
#include "journal/run_log.h"
#include "link/stop_keeper.h"

#include <QDateTime>

QuitTrace::QuitTrace(RunLog& log, JournalWriter& writer, const PumpRunState& runState, const StopKeeper& stops)
    : m_log(log)
    , m_writer(writer)
    , m_runState(runState)
    , m_stops(stops)
{
}

void QuitTrace::quit(journal::Quit how)
{
    // std::exchange sets the flag and returns its old value, so any second quit does nothing.
    if (std::exchange(m_done, true))
        return;
    if (!m_writer.path().isEmpty()) {
        QString text = pump::runStateText(m_runState.state());
        if (m_stops.pending())
            text += QStringLiteral("，停止命令未发送");
        m_log.quit(how, text, QDateTime::currentMSecsSinceEpoch());
    }
    m_writer.flush();
}
