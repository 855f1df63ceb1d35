/*
 * Reads the [report] settings, giving each value its default when a stored value breaks its rule
 * and noting a line for the operator about it. It also builds a report's file name from a stem.
 */
#include "report/report_folder.h"

#include "platform/settings_file.h"

#include <QDir>
#include <QStandardPaths>

namespace report {

ReportSettings reportSettings(SettingsFile& settings)
{
    ReportSettings read;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The default is a duravel-panel folder under Documents. Blank or whitespace-only text is
    // rejected, while accepted text is kept untrimmed.
    const auto folder = settings.value<QString>(SettingsFile::key(QStringLiteral("report"), QStringLiteral("folder")),
                                                QDir(documents).filePath(QStringLiteral("duravel-panel")),
                                                [](const QString& text) {
                                                    return text.trimmed().isEmpty() ? std::nullopt : std::optional(text);
                                                });
    // after_program defaults to true and must parse as a flag.
    const auto after = settings.value<bool>(SettingsFile::key(QStringLiteral("report"), QStringLiteral("after_program")),
                                            true, [](const QString& text) { return SettingsFile::flag(text); });
    read.folder = folder.value;
    read.afterProgram = after.value;
    // Each broken rule adds one line naming the key, what was rejected, the rule and the value
    // used instead; nothing is thrown or returned as failure.
    if (folder.rejected)
        read.problems << SettingsFile::problem(QStringLiteral("report/folder"), folder.rejected, QStringLiteral("不能为空"),
                                               QDir::toNativeSeparators(folder.value));
    if (after.rejected)
        read.problems << SettingsFile::problem(QStringLiteral("report/after_program"), after.rejected,
                                               QStringLiteral("应为 true 或 false"), SettingsFile::flagText(true));
    return read;
}

QString reportFileName(const QString& stem)
{
    // The stem is inserted as given, so a journal "a.b.c" passed by its complete base name gives
    // "运行报告-a.b.pdf".
    return QStringLiteral("运行报告-%1.pdf").arg(stem);
}

} // namespace report
