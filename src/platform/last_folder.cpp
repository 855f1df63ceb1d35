#include "platform/last_folder.h"

#include "platform/settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Stored by the panel as an absolute path; anything else was edited in by hand.
std::optional<QString> absolutePath(const QString& text)
{
    if (text.isEmpty() || QDir::isRelativePath(text))
        return std::nullopt;
    return QDir::cleanPath(QDir::fromNativeSeparators(text));
}

QString problemOf(const QString& text)
{
    return SettingsFile::problem(QLatin1String(LastFolder::kKey), text, QStringLiteral("不是绝对路径"),
                                 QStringLiteral("无（从文档文件夹开始）"));
}

} // namespace

LastFolder::LastFolder(SettingsFile& settings)
    : m_settings(settings)
{
}

QString LastFolder::startIn(std::optional<QString>* notice, const QString& fallback) const
{
    const auto read = m_settings.value<QString>(QLatin1String(kKey), QString(), absolutePath);
    if (read.rejected && notice)
        *notice = problemOf(*read.rejected);
    // A folder that is gone (a stick pulled out) may come back: it stays in the file.
    if (!read.value.isEmpty() && QFileInfo(read.value).isDir())
        return read.value;
    return fallback;
}

std::optional<QString> LastFolder::remember(const QString& filePath)
{
    return m_settings.setValue(QLatin1String(kKey), QFileInfo(filePath).absolutePath());
}

std::optional<QString> LastFolder::problem(SettingsFile& settings)
{
    const auto read = settings.value<QString>(QLatin1String(kKey), QString(), absolutePath);
    if (!read.rejected)
        return std::nullopt;
    return problemOf(*read.rejected);
}

QString LastFolder::documents()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A chooser told a folder that does not exist opens the working folder instead.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
