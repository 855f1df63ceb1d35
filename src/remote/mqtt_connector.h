#pragma once

#include "remote/mqtt_url.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

class MqttTransport;
class QObject;

// What the client needs to meet the broker; the will and the subscriptions are the bridge's
// choice.
struct MqttClientConfig {
    BrokerUrl broker;
    QString name;   // the panel's name, part of the client id
    QString caFile; // mqtts: the certificate authorities to trust; empty: the system's
    QString willTopic; // empty: no will
    QByteArray willPayload;
    // Each asked for with QoS 1 and Retain As Published at every connect, so that a retained
    // message is known as one even when it is forwarded live.
    QStringList subscriptions;
    // Whether the broker sends its retained messages on subscribing; the panel's commands are
    // never taken from them.
    bool retainedOnSubscribing = true;
    int firstRetryMs = 1000;   // doubled after each failure, up to 30 s
};

// The broker's client and the desktop's keyring, which bring the networking, TLS and keyring
// libraries with them. Where the build makes them a module beside the program, that module is
// loaded only once a broker is configured, so that a panel without one starts without them.
class MqttConnector {
public:
    virtual ~MqttConnector() = default;

    // A client for the broker, not started yet: its bridge is attached first.
    virtual MqttTransport* client(const MqttClientConfig& config, QObject* parent) = 0;
    // Keeps the password in the desktop's keyring; done is called, within context's life, with
    // nothing when it was kept, else why not.
    virtual void keepPassword(const QString& user, const QString& host, const QString& password, QObject* context,
                              std::function<void(const std::optional<QString>&)> done) = 0;
};

namespace mqttconnector {

// The name of the module's one entry, which takes the panel's version and answers null when the
// module was built for another.
inline constexpr char kEntry[] = "duravel_mqtt_connector";
using Entry = MqttConnector* (*)(const char* version);

// The connector, loaded on the first call and kept for the process's life, or why there is none.
std::variant<MqttConnector*, QString> connector();
// The module as the program in programFolder would load it; loaded, it stays for the process's
// life.
std::variant<MqttConnector*, QString> loadFrom(const QString& programFolder);

// Where the build links the client into the program instead: the connector it links in.
MqttConnector& linked();

} // namespace mqttconnector
