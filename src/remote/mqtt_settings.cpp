/*
 * Reads and writes the [mqtt] group of the settings file and merges it with the command line's
 * overrides. load runs each key through take, which asks the file for the value under that key's
 * rule. A refused value is reported as a problem line with its reason and the default's wording,
 * and the field keeps its default. save writes all four keys together, and effectiveName fills an
 * empty name from the host name.
 */
#include "remote/mqtt_settings.h"

#include "platform/settings_file.h"
#include "remote/mqtt_url.h"

#include <QSysInfo>
#include <functional>

namespace mqttsettings {

namespace {

const QString kGroup = QStringLiteral("mqtt");
const QString kUrl = QStringLiteral("url");
const QString kName = QStringLiteral("name");
const QString kCaFile = QStringLiteral("ca_file");
const QString kControl = QStringLiteral("control");

std::optional<QString> urlRule(const QString& text)
{
    // Blank text passes and is kept trimmed, meaning no broker. Other text must parse as a
    // BrokerUrl, and the trimmed text, not the parsed form, is what is kept.
    if (text.trimmed().isEmpty() || std::holds_alternative<BrokerUrl>(mqtturl::parse(text)))
        return text.trimmed();
    return std::nullopt;
}

std::optional<QString> nameRule(const QString& text)
{
    // An empty name passes, so effectiveName's host-name default applies later.
    if (text.isEmpty() || mqtturl::nameProblem(text).isEmpty())
        return text;
    return std::nullopt;
}

std::optional<QString> anyText(const QString& text)
{
    return text;
}

// Why a stored text broke its key's rule, and how the default reads.
struct KeyText {
    std::function<QString(const QString& text)> reason;
    QString fallback;
};

template <typename T>
void take(SettingsFile& file, const QString& name, const SettingsFile::Rule<T>& rule, T& into, const KeyText& says,
          QStringList& problems)
{
    const QString key = SettingsFile::key(kGroup, name);
    // into is handed in as the fallback, and read.value replaces it whether the stored text was
    // taken or refused.
    const SettingsFile::Read<T> read = file.value<T>(key, into, rule);
    into = read.value;
    if (!read.rejected)
        return;
    // A URL that broke its rule may hold a password: its text is not repeated.
    const std::optional<QString> shown = name == kUrl ? std::nullopt : read.rejected;
    problems.append(SettingsFile::problem(key, shown, says.reason(*read.rejected), says.fallback));
}

QString urlReason(const QString& text)
{
    const auto parsed = mqtturl::parse(text);
    const QString* reason = std::get_if<QString>(&parsed);
    return reason ? *reason : QString();
}

} // namespace

Loaded load(SettingsFile& file)
{
    Loaded loaded;
    MqttSettings& s = loaded.settings;
    take<QString>(file, kUrl, urlRule, s.url, {urlReason, QStringLiteral("无（不连接代理）")}, loaded.problems);
    take<QString>(file, kName, nameRule, s.name,
                  {mqtturl::nameProblem, QStringLiteral("主机名 %1").arg(effectiveName({}))}, loaded.problems);
    take<QString>(file, kCaFile, anyText, s.caFile, {}, loaded.problems);
    // The braces are evaluated before take runs, so the fallback text describes s.control's
    // default, not the refused value.
    take<bool>(file, kControl, &SettingsFile::flag, s.control,
               {[](const QString&) { return QStringLiteral("应为 true 或 false"); }, SettingsFile::flagText(s.control)},
               loaded.problems);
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
    // The command line can only switch control on; a false override leaves the stored value as it
    // is.
    settings.control = settings.control || overrides.control;
    return settings;
}

QString effectiveName(const MqttSettings& settings)
{
    return settings.name.isEmpty() ? mqtturl::defaultName(QSysInfo::machineHostName()) : settings.name;
}

} // namespace mqttsettings
