#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class SettingsFile;

// The alarm levels the operator chooses, kept in the settings file under [alarms].
struct AlarmSettings {
    int highPercent = 90; // of the confirmed pressure limit; 0 is off
    double lowMpa = 0;    // 0 is off
    int lowSeconds = 30;
    bool stopOnHigh = false;
    bool sound = true;

    bool operator==(const AlarmSettings&) const = default;
};

namespace alarmsettings {

// Each key's rule, for the file and for the dialog alike: the value, or nothing when the text
// breaks the rule.
std::optional<int> highPercent(QStringView text);  // 0, or a whole number from 50 to 100
std::optional<double> lowMpa(QStringView text);    // 0 to 2
std::optional<int> lowSeconds(QStringView text);   // a whole number from 1 to 3600

struct Loaded {
    AlarmSettings settings;
    // Each value that broke its rule, its default taken instead (SettingsFile::problem).
    QStringList problems;
};

// Reads the group [alarms]; a missing key takes its default silently, a broken one is told (and
// stays in the file until fixed).
Loaded load(SettingsFile& file);
// Writes the group at once; why not, when the file cannot be written.
std::optional<QString> save(const AlarmSettings& alarms, SettingsFile& file);

} // namespace alarmsettings
