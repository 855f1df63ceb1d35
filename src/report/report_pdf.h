#pragma once

#include "report/report_content.h"

#include <QString>
#include <optional>

class QPagedPaintDevice;

namespace report {

// Who made the report, when.
struct Made {
    Moment at;
    QString host;
    QString version; // the panel and its version: "duravel-panel 1.2.0"
};

// The report on a paged device (a PDF, a printer), from its first page on; the number of pages,
// 0 when the device could not be painted on.
int paintReport(QPagedPaintDevice& device, const Content& content, const Made& made);

// The report as a PDF/A-1b file at path, A4 portrait; the reason when it could not be written.
std::optional<QString> writeReportPdf(const QString& path, const Content& content, const Made& made);

} // namespace report
