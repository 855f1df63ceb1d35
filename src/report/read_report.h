#pragma once

#include "report/report_content.h"

#include <QString>
#include <optional>

namespace report {

struct Request {
    QString journal;
    std::optional<qint64> fromMs; // the journal's first entry when not given
    std::optional<qint64> toMs;   // its last
    int columns = 1;              // of the chart, for its pressure line
};

// The report's content from a journal over the span asked for. Nothing, with one line for the
// operator in *error, when the journal cannot be read or holds no entry.
std::optional<Content> readReport(const Request& request, QString* error);

} // namespace report
