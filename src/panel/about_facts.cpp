#include "panel/about_facts.h"

#include "app/program.h"
#include "records/record_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

AboutFacts AboutFacts::ofThisProgram()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString docFolder = programFolder.filePath(QString::fromLatin1(program::kDocFolderFromProgram));
    const QDir dataFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return {
        QString::fromLatin1(program::kVersion),
        QStringLiteral("GNU 通用公共许可证第 3 版或更新版本（%1）").arg(QString::fromLatin1(program::kLicence)),
        QDir::toNativeSeparators(defaultRecordPath()),
        QDir::toNativeSeparators(dataFolder.filePath(QStringLiteral("duravel-panel/runs"))),
        QDir::toNativeSeparators(QDir::cleanPath(docFolder + QStringLiteral("/README.md"))),
    };
}
