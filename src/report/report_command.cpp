/*
 * Makes a report from the command line. It reads the journal's content, takes the output path
 * given or builds one in the settings' report folder from the journal's base name, and writes the
 * PDF. It then prints the file's absolute path, or one error line.
 */
#include "report/report_command.h"

#include "report/read_report.h"
#include "report/report_chart.h"
#include "report/report_folder.h"
#include "report/report_pdf.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <cstdio>

namespace report {

namespace {

// Writes one prefixed line to standard error in the local 8-bit encoding and returns 1 as the exit
// status.
int fail(const QString& line)
{
    std::fputs(QStringLiteral("duravel-panel: %1\n").arg(line).toLocal8Bit().constData(), stderr);
    return 1;
}

} // namespace

int runReportCommand(const ReportCommand& command, SettingsFile& settings)
{
    QString error;
    const std::optional<Content> content =
        readReport({command.journal, command.fromMs, command.toMs, kChartColumns}, &error);
    if (!content)
        return fail(QStringLiteral("运行记录无法读取：%1").arg(error));
    // An empty output path is treated as none given.
    QString path = command.output.value_or(QString());
    if (path.isEmpty()) {
        const ReportSettings where = reportSettings(settings);
        // Told, and the default used: the report is still made.
        for (const QString& problem : where.problems)
            std::fputs(QStringLiteral("duravel-panel: %1\n").arg(problem).toLocal8Bit().constData(), stderr);
        // Creates the folder and any missing parents before the report is written into it.
        QDir().mkpath(where.folder);
        path = QDir(where.folder).filePath(reportFileName(QFileInfo(command.journal).completeBaseName()));
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Records when the report was made, with the local offset, this machine's name and the creator
    // text.
    const Made made{{now.toMSecsSinceEpoch(), now.offsetFromUtc()}, QSysInfo::machineHostName(), command.creator};
    if (const std::optional<QString> failed = writeReportPdf(path, *content, made))
        return fail(QStringLiteral("报告无法保存：%1").arg(*failed));
    // Success prints the absolute path with native separators on standard output.
    std::fputs((QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace report
