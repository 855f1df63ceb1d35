/*
 * Turns a ReportSpan into a run report, saved as a PDF or painted on a printer. Both paths read
 * the journal between the span's keys, stamp the report with the time, UTC offset, host name and
 * application name and version, and return a reason on failure or nothing on success.
 */
#include "history/report_actions.h"

#include "report/read_report.h"
#include "report/report_chart.h"
#include "report/report_pdf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPrinter>
#include <QSysInfo>
#include <cmath>

namespace history {

namespace {

std::optional<report::Content> contentOf(const ReportSpan& span, QString* error)
{
    if (span.journal.isEmpty()) {
        *error = QStringLiteral("没有运行记录");
        return std::nullopt;
    }
    // Keys are seconds and are rounded to whole milliseconds: 1234.5678 s becomes 1234568.
    return report::readReport({span.journal, qint64(std::llround(span.from * 1000)), qint64(std::llround(span.to * 1000)),
                               report::kChartColumns},
                              error);
}

report::Made madeNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {{now.toMSecsSinceEpoch(), now.offsetFromUtc()}, QSysInfo::machineHostName(),
            QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())};
}

} // namespace

std::optional<QString> saveReport(const ReportSpan& span, const QString& path)
{
    QString error;
    const std::optional<report::Content> content = contentOf(span, &error);
    if (!content)
        return error;
    return report::writeReportPdf(path, *content, madeNow());
}

std::optional<QString> printReport(const ReportSpan& span, QPrinter& printer)
{
    QString error;
    const std::optional<report::Content> content = contentOf(span, &error);
    if (!content)
        return error;
    // Zero from paintReport, or a printer in its error state, counts as failure. The reason names
    // the output file, or the printer when there is no file.
    if (report::paintReport(printer, *content, madeNow()) == 0 || printer.printerState() == QPrinter::Error)
        return printer.outputFileName().isEmpty() ? printer.printerName() : QDir::toNativeSeparators(printer.outputFileName());
    return std::nullopt;
}

} // namespace history
