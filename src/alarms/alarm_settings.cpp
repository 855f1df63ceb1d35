#include "alarms/alarm_settings.h"

#include "platform/echo.h"
#include "platform/settings_file.h"
#include "platform/text_rules.h"

#include <cmath>

namespace alarmsettings {

namespace {

const QString kGroup = QStringLiteral("alarms");
const QString kHighPercent = QStringLiteral("high_percent");
const QString kLowMpa = QStringLiteral("low_mpa");
const QString kLowSeconds = QStringLiteral("low_seconds");
const QString kStopOnHigh = QStringLiteral("stop_on_high");
const QString kSound = QStringLiteral("sound");

std::optional<int> wholeIn(QStringView text, int low, int high)
{
    const std::optional<double> n = textrules::toNumber(text);
    if (!n || *n != std::floor(*n) || *n < low || *n > high)
        return std::nullopt;
    return int(*n);
}

template <typename T>
void take(SettingsFile& file, const QString& name, std::optional<T> (*rule)(QStringView), T& into,
          QStringList& problems)
{
    const SettingsFile::Read<T> read = file.value<T>(SettingsFile::key(kGroup, name), into, [rule](const QString& text) { return rule(text); });
    into = read.value;
    if (read.rejected)
        problems.append(QStringLiteral("%1=%2").arg(name, echo::shown(*read.rejected)));
}

} // namespace

std::optional<int> highPercent(QStringView text)
{
    if (const std::optional<int> off = wholeIn(text, 0, 0))
        return off;
    return wholeIn(text, 50, 100);
}

std::optional<double> lowMpa(QStringView text)
{
    const std::optional<double> n = textrules::toNumber(text);
    if (!n || *n < 0 || *n > 2)
        return std::nullopt;
    return *n;
}

std::optional<int> lowSeconds(QStringView text)
{
    return wholeIn(text, 1, 3600);
}

Loaded load(SettingsFile& file)
{
    Loaded loaded;
    AlarmSettings& s = loaded.settings;
    take(file, kHighPercent, &highPercent, s.highPercent, loaded.problems);
    take(file, kLowMpa, &lowMpa, s.lowMpa, loaded.problems);
    take(file, kLowSeconds, &lowSeconds, s.lowSeconds, loaded.problems);
    take(file, kStopOnHigh, &SettingsFile::flag, s.stopOnHigh, loaded.problems);
    take(file, kSound, &SettingsFile::flag, s.sound, loaded.problems);
    return loaded;
}

std::optional<QString> save(const AlarmSettings& alarms, SettingsFile& file)
{
    return file.setValues(kGroup, {
        {kHighPercent, textrules::wholeText(alarms.highPercent)},
        {kLowMpa, QString::number(alarms.lowMpa)},
        {kLowSeconds, textrules::wholeText(alarms.lowSeconds)},
        {kStopOnHigh, SettingsFile::flagText(alarms.stopOnHigh)},
        {kSound, SettingsFile::flagText(alarms.sound)},
    });
}

} // namespace alarmsettings
