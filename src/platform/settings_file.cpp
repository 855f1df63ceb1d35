/*
 * Locates the settings file and reads and writes its values through QSettings in INI format. Each
 * setValue or setValues stores the values and then syncs the file, reporting an access failure as
 * a message for the operator. Values are read as text: flag and flagText handle yes-or-no
 * settings, and problem builds the line that tells the operator about a rejected value.
 */
#include "platform/settings_file.h"

#include "platform/echo.h"

#include <QDir>
#include <QStandardPaths>

namespace {

constexpr char kFolderName[] = "duravel-panel";
constexpr char kFileName[] = "duravel-panel.conf";

} // namespace

QString SettingsFile::defaultPath()
{
#ifdef Q_OS_WIN
    // On Windows the Qt generic configuration folder stands in for XDG_CONFIG_HOME.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#else
    // As the XDG rule has it: an unset or relative XDG_CONFIG_HOME means ~/.config.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".config"));
#endif
    // The folder and file name join under the base, such as
    // ~/.config/duravel-panel/duravel-panel.conf.
    return QDir(base).filePath(QStringLiteral("%1/%2").arg(QLatin1String(kFolderName), QLatin1String(kFileName)));
}

SettingsFile::SettingsFile(const QString& path)
    : m_settings(path, QSettings::IniFormat)
{
}

std::optional<QString> SettingsFile::storedText(const QString& key) const
{
    const QVariant stored = m_settings.value(key);
    // An absent key gives nothing, so the caller falls back without a rejected text.
    if (!stored.isValid())
        return std::nullopt;
    // An unquoted text with commas in it reads back as a list.
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(QLatin1Char(','));
    // A stored "a,b" without quotes reads back as the list [a, b], which the join above turns into
    // "a,b" again.
    return stored.toString();
}

std::optional<QString> SettingsFile::setValue(const QString& key, const QString& text)
{
    m_settings.setValue(key, text);
    return writeOut();
}

QString SettingsFile::key(const QString& group, const QString& name)
{
    return group + QLatin1Char('/') + name;
}

std::optional<QString> SettingsFile::setValues(const QString& group,
                                               std::initializer_list<std::pair<QString, QString>> namedTexts)
{
    // All the values are set before a single sync writes the file.
    for (const auto& [name, text] : namedTexts)
        m_settings.setValue(key(group, name), text);
    return writeOut();
}

std::optional<bool> SettingsFile::flag(QStringView text)
{
    // Surrounding spaces and case are ignored: " TRUE " reads as true, while "yes" or "1" breaks
    // the rule.
    const QString word = text.trimmed().toString().toLower();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString SettingsFile::flagText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> SettingsFile::writeOut()
{
    // Every change is written out at once, so that a failure to write is reported with the change
    // that caused it.
    m_settings.sync();
    // A format error met while reading stays in status() for good; only access fails a write.
    if (m_settings.status() != QSettings::AccessError)
        return std::nullopt;
    return QStringLiteral("设置文件无法写入：%1").arg(QDir::toNativeSeparators(path()));
}

QString SettingsFile::problem(const QString& key, const std::optional<QString>& text, const QString& reason,
                             const QString& fallback)
{
    // Only the part after the last slash is shown: "pump/low_mpa" gives "low_mpa".
    const QString name = key.section(QLatin1Char('/'), -1);
    // Without a text only the name appears, for values that are not to be repeated.
    const QString what = text ? QStringLiteral("%1=%2").arg(name, echo::shown(*text)) : name;
    return QStringLiteral("%1：%2，使用默认值 %3").arg(what, reason, fallback);
}
