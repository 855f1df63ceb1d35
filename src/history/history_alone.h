#pragma once

#include <QString>

namespace history {

// `--history [FILE]`: the history window alone, without a port or the main window, showing the
// journal named, or else the newest in the runs folder. Runs the event loop once the window is
// shown and returns the program's exit status; 1, with one line on standard error, when there
// is no journal or it cannot be read. Call it once the QApplication exists.
int runAlone(const QString& file);

} // namespace history
