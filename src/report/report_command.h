#pragma once

#include <QString>
#include <optional>

class SettingsFile;

namespace report {

struct ReportCommand {
    QString journal;
    std::optional<QString> output;
    std::optional<qint64> fromMs;
    std::optional<qint64> toMs;
    QString creator; // the panel and its version
};

// The report made from the command line: 0 with its path on standard output, or 1 with one line
// on standard error naming the journal or the file that failed.
int runReportCommand(const ReportCommand& command, SettingsFile& settings);

} // namespace report
