/*
 * Supplies the module's MqttConnector: it builds MqttClient transports and writes a password
 * through a short-lived MqttPassword, reporting the outcome once.
 */
#include "broker/mqtt_client.h"
#include "broker/mqtt_password.h"

namespace {

class BrokerConnector final : public MqttConnector {
public:
    MqttTransport* client(const MqttClientConfig& config, QObject* parent) override
    {
        return new MqttClient(config, parent);
    }

    void keepPassword(const QString& user, const QString& host, const QString& password, QObject* context,
                      std::function<void(const std::optional<QString>&)> done) override
    {
        // Parented to context and deleted later from its own written signal, so it outlives the
        // signal being served; done receives the failure, or none.
        auto* keyring = new MqttPassword(context);
        QObject::connect(keyring, &MqttPassword::written, context,
                         [keyring, done = std::move(done)](const std::optional<QString>& failure) {
                             keyring->deleteLater();
                             done(failure);
                         });
        keyring->write(user, host, password);
    }
};

} // namespace

MqttConnector& mqttconnector::linked()
{
    // One connector for the whole program, made on the first call.
    static BrokerConnector connector;
    return connector;
}
