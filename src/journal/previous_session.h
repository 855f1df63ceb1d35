#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// How the last session before this one left the pump, read from its journal at start-up: a panel
// that was killed, or quit with the pump running, may have left it running, and a lab must hear of
// it before anyone trusts the window's "泵：—".
namespace journal {

struct UnfinishedRun {
    // Ended with a quit line whose pump was running or unknown; otherwise it never ended cleanly.
    bool quitWhileRunning = false;
    // When its last line was written, in the journal's own local time.
    QDateTime lastLineAt;
};

// The newest journal in folder that no running panel holds (a panel holds its journal's lock file
// while it writes), when it leaves the pump possibly running: it did not end with quit and its
// last run or stop frame was a run, a program or timed run was active, or the unfinished,
// run_unknown or stop_pending alarm stood at its last line; or it ended with a quit that left the
// pump running or unknown. Nothing otherwise, or when there is no such journal.
std::optional<UnfinishedRun> unfinishedRun(const QString& folder);

// The lock file a panel holds beside the journal it writes.
QString lockPathOf(const QString& journalPath);

} // namespace journal
