/*
 * Runs an installed command-line tool for up to 30 seconds and returns its standard output; a
 * missing tool gives nothing, while a timeout or a non-zero exit gives a marker text.
 */
#include "support/pdf_tool.h"

#include <QProcess>
#include <QStandardPaths>

std::optional<QString> pdfTool(const char* tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("(%1 failed)").arg(QString::fromLatin1(tool));
    return QString::fromUtf8(process.readAllStandardOutput());
}
