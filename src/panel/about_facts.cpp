/*
 * Gathers what the About window shows: the build's version and licence, and the record file,
 * journal folder, settings file and README, each path given with the platform's separators.
 */
#include "panel/about_facts.h"

#include "app/program.h"
#include "journal/journal_reader.h"
#include "platform/settings_file.h"
#include "records/record_file.h"

#include <QCoreApplication>
#include <QDir>

AboutFacts AboutFacts::ofThisProgram()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // The README is looked up at a fixed relative path from the program's own folder; cleanPath
    // folds any ".." away.
    const QString docFolder = programFolder.filePath(QString::fromLatin1(program::kDocFolderFromProgram));
    return {
        QString::fromLatin1(program::kVersion),
        QStringLiteral("GNU 通用公共许可证第 3 版或更新版本（%1）").arg(QString::fromLatin1(program::kLicence)),
        QDir::toNativeSeparators(defaultRecordPath()),
        QDir::toNativeSeparators(journal::runsFolder()),
        QDir::toNativeSeparators(SettingsFile::defaultPath()),
        QDir::toNativeSeparators(QDir::cleanPath(docFolder + QStringLiteral("/README.md"))),
    };
}
