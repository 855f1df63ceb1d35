#pragma once

#include "journal/journal_codes.h"

class JournalWriter;
class PumpRunState;
class RunLog;
class StopKeeper;

// The journal's last line when the panel ends, so that whoever reads it later knows the panel
// ended on purpose and what it left the pump as: how it ended (exit, close, or the signal's
// name), the pump as last commanded, and whether a kept stop never went out. A session that
// journaled nothing gets no journal for its end alone.
class QuitTrace {
public:
    QuitTrace(RunLog& log, JournalWriter& writer, const PumpRunState& runState, const StopKeeper& stops);

    // Once; the journal is on disk when it returns.
    void quit(journal::Quit how);

private:
    RunLog& m_log;
    JournalWriter& m_writer;
    const PumpRunState& m_runState;
    const StopKeeper& m_stops;
    bool m_done = false;
};
