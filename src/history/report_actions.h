#pragma once

#include <QString>
#include <optional>

class QPrinter;

namespace history {

// The run report of a journal over the span in view (seconds since the epoch, as the chart's keys).
struct ReportSpan {
    QString journal;
    double from = 0;
    double to = 0;
};

// The report as a PDF at path; the reason when the journal could not be read or the file written.
std::optional<QString> saveReport(const ReportSpan& span, const QString& path);
// The report on a printer the operator chose; the reason when it could not be printed.
std::optional<QString> printReport(const ReportSpan& span, QPrinter& printer);

} // namespace history
