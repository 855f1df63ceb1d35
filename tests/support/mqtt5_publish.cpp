/*
 * Publishes one MQTT 5 message with libmosquitto and waits for it. A client is created with a
 * Published record as its user data, connects, and publishes at QoS 1 with optional Response Topic
 * and Correlation Data properties. The network loop then runs until the publish callback reports
 * the message's id. The callback fills that record, and the returned text names the first failure
 * found among connecting, waiting and the broker's reason code.
 */
#include "mqtt5_publish.h"

#include <QDeadlineTimer>
#include <mosquitto.h>
#include <mqtt_protocol.h>

namespace {

struct Published {
    int mid = -1;
    // This stays -1 until the callback runs, so it cannot match the mid that the publish call
    // assigns.
    int acknowledged = -1;
    int reasonCode = 0;
};

void onPublish(mosquitto*, void* self, int mid, int reasonCode, const mosquitto_property*)
{
    auto* published = static_cast<Published*>(self);
    published->acknowledged = mid;
    published->reasonCode = reasonCode;
}

} // namespace

QString publishMqtt5(quint16 port, const QString& user, const QByteArray& password, const Mqtt5Message& message)
{
    mosquitto_lib_init();
    Published published;
    mosquitto* mosq = mosquitto_new(nullptr, true, &published);
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_username_pw_set(mosq, user.toUtf8().constData(), password.constData());
    mosquitto_publish_v5_callback_set(mosq, &onPublish);
    mosquitto_property* properties = nullptr;
    if (!message.responseTopic.isEmpty())
        mosquitto_property_add_string(&properties, MQTT_PROP_RESPONSE_TOPIC, message.responseTopic.toUtf8().constData());
    if (!message.correlation.isEmpty())
        mosquitto_property_add_binary(&properties, MQTT_PROP_CORRELATION_DATA, message.correlation.constData(),
                                      uint16_t(message.correlation.size()));
    int rc = mosquitto_connect(mosq, "127.0.0.1", port, 30);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_publish_v5(mosq, &published.mid, message.topic.toUtf8().constData(), int(message.payload.size()),
                                  message.payload.constData(), 1, message.retain, properties);
    const QDeadlineTimer deadline(10'000);
    // Runs the loop in 100 ms steps until the acknowledged mid matches, an error occurs, or ten
    // seconds pass.
    while (rc == MOSQ_ERR_SUCCESS && published.acknowledged != published.mid && !deadline.hasExpired())
        rc = mosquitto_loop(mosq, 100, 1);
    QString problem;
    if (rc != MOSQ_ERR_SUCCESS)
        problem = QString::fromUtf8(mosquitto_strerror(rc));
    else if (published.acknowledged != published.mid)
        problem = QStringLiteral("not acknowledged in time");
    else if (published.reasonCode >= 128)
        problem = QString::fromUtf8(mosquitto_reason_string(published.reasonCode));
    mosquitto_disconnect(mosq);
    mosquitto_property_free_all(&properties);
    mosquitto_destroy(mosq);
    return problem;
}
