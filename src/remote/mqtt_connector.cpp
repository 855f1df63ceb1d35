/*
 * Finds the MqttConnector. When the client is linked in, both calls return linked(). Otherwise
 * loadFrom fetches the module's entry from the given folder and calls it with this build's
 * version. A load failure or a null answer becomes a translated reason.
 */
#include "remote/mqtt_connector.h"

#if !DURAVEL_MQTT_LINKED
#include "platform/program_module.h"

#include <QCoreApplication>
#include <QDir>
#endif

namespace mqttconnector {

#if DURAVEL_MQTT_LINKED

std::variant<MqttConnector*, QString> connector()
{
    return &linked();
}

std::variant<MqttConnector*, QString> loadFrom(const QString&)
{
    return &linked();
}

#else

std::variant<MqttConnector*, QString> loadFrom(const QString& folder)
{
    const auto loaded = loadModuleEntry(
        {folder, QStringLiteral(DURAVEL_MQTT_MODULE_FROM_PROGRAM), QStringLiteral(DURAVEL_MQTT_MODULE_FILE), kEntry,
         QCoreApplication::translate("MqttConnector", "找不到 MQTT 模块 %1"),
         QCoreApplication::translate("MqttConnector", "MQTT 模块无法载入：%1")});
    if (const QString* why = std::get_if<QString>(&loaded))
        return *why;
    const ModuleEntry& found = std::get<ModuleEntry>(loaded);
    if (MqttConnector* connector = reinterpret_cast<Entry>(found.entry)(DURAVEL_VERSION))
        return connector;
    return QCoreApplication::translate("MqttConnector", "MQTT 模块 %1 不属于此版本 %2")
        .arg(QDir::toNativeSeparators(found.place), QStringLiteral(DURAVEL_VERSION));
}

std::variant<MqttConnector*, QString> connector()
{
    // The static makes the first call do the loading; every later call gets the same connector or
    // reason, even after a failure, with no second attempt.
    static const std::variant<MqttConnector*, QString> loaded = loadFrom(QCoreApplication::applicationDirPath());
    return loaded;
}

#endif

} // namespace mqttconnector
