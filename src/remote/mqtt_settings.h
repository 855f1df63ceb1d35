#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class SettingsFile;

// The lab's broker as the panel is told to meet it: kept under [mqtt] in the settings file, and
// overridden for one run by the command line. The password is kept apart (the keyring or the
// environment), never here.
struct MqttSettings {
    QString url;    // empty: no broker
    QString name;   // empty: the host name's default
    QString caFile; // empty: the system's certificate authorities
    bool control = false;

    bool operator==(const MqttSettings&) const = default;
};

// What the command line says for this run only; never written to the file.
struct MqttOverrides {
    std::optional<QString> url;
    std::optional<QString> name;
    std::optional<QString> caFile;
    bool control = false;

    bool any() const { return url || name || caFile || control; }
};

namespace mqttsettings {

struct Loaded {
    MqttSettings settings;
    // Each stored value that broke its rule (SettingsFile::problem); it stays in the file.
    QStringList problems;
};

// The group [mqtt]: a bad value is told and its default used, as every setting's is; the file
// keeps it until the person fixes it.
Loaded load(SettingsFile& file);
// Writes the group at once; why not, when the file cannot be written.
std::optional<QString> save(const MqttSettings& settings, SettingsFile& file);

MqttSettings withOverrides(MqttSettings settings, const MqttOverrides& overrides);
// The name the topics use: the one given, else the host name's default.
QString effectiveName(const MqttSettings& settings);

} // namespace mqttsettings
