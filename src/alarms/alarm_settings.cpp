#include "alarms/alarm_settings.h"

#include "platform/text_rules.h"

#include <QSettings>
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

// The value as the file holds it: INI reads a value with a comma in it as a list.
QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                    : value.toString();
}

template <typename T>
void take(QSettings& settings, const QString& key, std::optional<T> (*rule)(QStringView), T& into,
          QStringList& problems)
{
    if (!settings.contains(key))
        return;
    const QString text = textOf(settings.value(key));
    if (const std::optional<T> value = rule(text))
        into = *value;
    else
        problems.append(QStringLiteral("%1=%2").arg(key, text));
}

QString flagText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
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

std::optional<bool> flag(QStringView text)
{
    const QString word = text.trimmed().toString().toLower();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

Loaded load(QSettings& settings)
{
    Loaded loaded;
    settings.beginGroup(kGroup);
    AlarmSettings& s = loaded.settings;
    take(settings, kHighPercent, &highPercent, s.highPercent, loaded.problems);
    take(settings, kLowMpa, &lowMpa, s.lowMpa, loaded.problems);
    take(settings, kLowSeconds, &lowSeconds, s.lowSeconds, loaded.problems);
    take(settings, kStopOnHigh, &flag, s.stopOnHigh, loaded.problems);
    take(settings, kSound, &flag, s.sound, loaded.problems);
    settings.endGroup();
    return loaded;
}

void save(const AlarmSettings& alarms, QSettings& settings)
{
    settings.beginGroup(kGroup);
    settings.setValue(kHighPercent, textrules::wholeText(alarms.highPercent));
    settings.setValue(kLowMpa, QString::number(alarms.lowMpa));
    settings.setValue(kLowSeconds, textrules::wholeText(alarms.lowSeconds));
    settings.setValue(kStopOnHigh, flagText(alarms.stopOnHigh));
    settings.setValue(kSound, flagText(alarms.sound));
    settings.endGroup();
}

} // namespace alarmsettings
