#include "remote/mqtt_settings.h"

#include "platform/echo.h"
#include "platform/settings_file.h"
#include "remote/mqtt_url.h"

#include <QHostInfo>

namespace mqttsettings {

namespace {

const QString kGroup = QStringLiteral("mqtt");
const QString kUrl = QStringLiteral("url");
const QString kName = QStringLiteral("name");
const QString kCaFile = QStringLiteral("ca_file");
const QString kControl = QStringLiteral("control");

std::optional<QString> urlRule(const QString& text)
{
    if (text.trimmed().isEmpty() || std::holds_alternative<BrokerUrl>(mqtturl::parse(text)))
        return text.trimmed();
    return std::nullopt;
}

std::optional<QString> nameRule(const QString& text)
{
    if (text.isEmpty() || mqtturl::nameProblem(text).isEmpty())
        return text;
    return std::nullopt;
}

std::optional<QString> anyText(const QString& text)
{
    return text;
}

template <typename T>
void take(SettingsFile& file, const QString& name, const SettingsFile::Rule<T>& rule, T& into, QStringList& problems)
{
    const SettingsFile::Read<T> read = file.value<T>(SettingsFile::key(kGroup, name), into, rule);
    into = read.value;
    // A URL that broke its rule may hold a password: its text is not repeated.
    if (read.rejected)
        problems.append(name == kUrl ? name : QStringLiteral("%1=%2").arg(name, echo::shown(*read.rejected)));
}

} // namespace

Loaded load(SettingsFile& file)
{
    Loaded loaded;
    MqttSettings& s = loaded.settings;
    take<QString>(file, kUrl, urlRule, s.url, loaded.problems);
    take<QString>(file, kName, nameRule, s.name, loaded.problems);
    take<QString>(file, kCaFile, anyText, s.caFile, loaded.problems);
    take<bool>(file, kControl, &SettingsFile::flag, s.control, loaded.problems);
    return loaded;
}

std::optional<QString> save(const MqttSettings& settings, SettingsFile& file)
{
    return file.setValues(kGroup, {
        {kUrl, settings.url},
        {kName, settings.name},
        {kCaFile, settings.caFile},
        {kControl, SettingsFile::flagText(settings.control)},
    });
}

MqttSettings withOverrides(MqttSettings settings, const MqttOverrides& overrides)
{
    settings.url = overrides.url.value_or(settings.url);
    settings.name = overrides.name.value_or(settings.name);
    settings.caFile = overrides.caFile.value_or(settings.caFile);
    settings.control = settings.control || overrides.control;
    return settings;
}

QString effectiveName(const MqttSettings& settings)
{
    return settings.name.isEmpty() ? mqtturl::defaultName(QHostInfo::localHostName()) : settings.name;
}

} // namespace mqttsettings
