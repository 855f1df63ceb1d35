#include "remote/mqtt_connector.h"

#if !DURAVEL_MQTT_LINKED
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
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

// Installed in its own folder under the library folder; in the build tree beside the program.
std::variant<MqttConnector*, QString> loadFrom(const QString& folder)
{
    const QDir programFolder(folder);
    const QString fileName = QStringLiteral(DURAVEL_MQTT_MODULE_FILE);
    const QStringList places{programFolder.filePath(QStringLiteral(DURAVEL_MQTT_MODULE_FROM_PROGRAM "/") + fileName),
                             programFolder.filePath(fileName)};
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        // Never unloaded: the client's code and objects live in it for the process's life (the
        // library stays loaded when this handle goes).
        QLibrary module(place);
        const auto entry = module.load() ? reinterpret_cast<Entry>(module.resolve(kEntry)) : nullptr;
        if (!entry)
            return QCoreApplication::translate("MqttConnector", "MQTT 模块无法载入：%1").arg(module.errorString());
        if (MqttConnector* found = entry(DURAVEL_VERSION))
            return found;
        return QCoreApplication::translate("MqttConnector", "MQTT 模块 %1 不属于此版本 %2")
            .arg(QDir::toNativeSeparators(place), QStringLiteral(DURAVEL_VERSION));
    }
    return QCoreApplication::translate("MqttConnector", "找不到 MQTT 模块 %1")
        .arg(QDir::toNativeSeparators(places.first()));
}

std::variant<MqttConnector*, QString> connector()
{
    static const std::variant<MqttConnector*, QString> loaded = loadFrom(QCoreApplication::applicationDirPath());
    return loaded;
}

#endif

} // namespace mqttconnector
