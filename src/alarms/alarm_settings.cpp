/*
 * Reads and writes the alarm group of the settings file, judging each value with the same rule
 * functions the dialog uses. load starts from the AlarmSettings defaults and passes each key
 * through take. take asks the file for the text under that key's rule and stores the read's value
 * back into the field. When the text was rejected, take also appends a problem naming the key, the
 * rejected text, the rule and the default. save writes all five keys in one setValues call and
 * returns what the file reports when the write fails.
 */
#include "alarms/alarm_settings.h"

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

// Accepts only a number with no fraction, with both bounds inclusive. For example, with 1 to 3600,
// "30" gives 30, "30.5" fails the floor check and "0" fails the range. The int cast is exact
// because the value is whole and within the bounds.
std::optional<int> wholeIn(QStringView text, int low, int high)
{
    const std::optional<double> n = textrules::toNumber(text);
    if (!n || *n != std::floor(*n) || *n < low || *n > high)
        return std::nullopt;
    return int(*n);
}

// What a key's rule asks for, and how its default reads.
struct KeyText {
    QString rule;     // "应在 0 到 2 之间"
    QString fallback; // "0（关闭）"
    bool number = true;
};

// The default as a problem shows it: 0 in its off form, any other value by QString::number, so 30
// reads "30".
QString offOr(double value)
{
    return value == 0 ? QStringLiteral("0（关闭）") : QString::number(value);
}

// The same field is both the fallback handed to the file's read and the place the result lands.
template <typename T>
void take(SettingsFile& file, const QString& name, std::optional<T> (*rule)(QStringView), T& into,
          const KeyText& says, QStringList& problems)
{
    const QString key = SettingsFile::key(kGroup, name);
    const SettingsFile::Read<T> read = file.value<T>(key, into, [rule](const QString& text) { return rule(text); });
    into = read.value;
    if (!read.rejected)
        return;
    // A key that wants a number but got text that is none is told so, rather than having its range
    // repeated. Flags set number to false, so they always get their rule. For lowMpa, "abc" says
    // it is no number, while "3" gets the range rule.
    const bool number = textrules::toNumber(*read.rejected).has_value();
    problems.append(SettingsFile::problem(key, read.rejected, says.number && !number ? QStringLiteral("不是数字") : says.rule,
                                          says.fallback));
}

} // namespace

// 0 is tried on its own because the 50 to 100 range excludes it, so "0" gives 0, "40" nothing and
// "75" gives 75.
std::optional<int> highPercent(QStringView text)
{
    if (const std::optional<int> off = wholeIn(text, 0, 0))
        return off;
    return wholeIn(text, 50, 100);
}

// Unlike the other two keys, fractions are allowed here. Both ends are inclusive: "2" passes and
// "2.5" fails.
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
    const QString flagRule = QStringLiteral("应为 true 或 false");
    // The braced KeyText is built before take runs, so offOr reads the field while it still holds
    // its default, for example "90".
    take(file, kHighPercent, &highPercent, s.highPercent,
         {QStringLiteral("应为 0（关闭）或 50 到 100 的整数"), offOr(s.highPercent)}, loaded.problems);
    take(file, kLowMpa, &lowMpa, s.lowMpa, {QStringLiteral("应在 0 到 2 之间"), offOr(s.lowMpa)}, loaded.problems);
    take(file, kLowSeconds, &lowSeconds, s.lowSeconds,
         {QStringLiteral("应为 1 到 3600 的整数"), offOr(s.lowSeconds)}, loaded.problems);
    take(file, kStopOnHigh, &SettingsFile::flag, s.stopOnHigh, {flagRule, SettingsFile::flagText(s.stopOnHigh), false},
         loaded.problems);
    take(file, kSound, &SettingsFile::flag, s.sound, {flagRule, SettingsFile::flagText(s.sound), false}, loaded.problems);
    return loaded;
}

// lowMpa is written by QString::number because it may carry a fraction. The whole numbers go
// through wholeText instead.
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
