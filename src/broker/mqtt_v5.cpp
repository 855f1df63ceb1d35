/*
 * Wraps libmosquitto's MQTT 5 property calls. The readers copy one property out of a received
 * message and free the library's allocation. publish builds a property list holding the
 * correlation data when there is any, sends the message and frees the list. publishable checks a
 * topic against the limits the library's publish would enforce.
 */
#include "broker/mqtt_v5.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cstdlib>
#include <limits>

namespace mqttv5 {

QString responseTopic(const mosquitto_property* properties)
{
    char* value = nullptr;
    // false means the search starts at the first property; when the property is absent, the result
    // is empty.
    if (!mosquitto_property_read_string(properties, MQTT_PROP_RESPONSE_TOPIC, &value, false))
        return {};
    const QString text = QString::fromUtf8(value);
    std::free(value);
    return text;
}

QByteArray correlation(const mosquitto_property* properties)
{
    void* value = nullptr;
    uint16_t length = 0;
    if (!mosquitto_property_read_binary(properties, MQTT_PROP_CORRELATION_DATA, &value, &length, false))
        return {};
    const QByteArray bytes(static_cast<const char*>(value), length);
    std::free(value);
    return bytes;
}

bool publishable(const QByteArray& topic)
{
    // The 65,535-byte cap is MQTT's two-byte length field for a topic.
    return topic.size() <= std::numeric_limits<uint16_t>::max()
        && mosquitto_validate_utf8(topic.constData(), int(topic.size())) == MOSQ_ERR_SUCCESS
        && mosquitto_pub_topic_check2(topic.constData(), size_t(topic.size())) == MOSQ_ERR_SUCCESS;
}

int publish(mosquitto* mosq, int* mid, const QByteArray& topic, const QByteArray& payload, int qos, bool retain,
            const QByteArray& correlation)
{
    mosquitto_property* properties = nullptr;
    if (!correlation.isEmpty()) {
        // The broker delivered it in a property, so it fits one.
        const int rc = mosquitto_property_add_binary(&properties, MQTT_PROP_CORRELATION_DATA, correlation.constData(),
                                                     uint16_t(correlation.size()));
        // On failure this returns the library's code without publishing anything.
        if (rc != MOSQ_ERR_SUCCESS)
            return rc;
    }
    const int rc = mosquitto_publish_v5(mosq, mid, topic.constData(), int(payload.size()), payload.constData(), qos,
                                        retain, properties);
    // The list is freed whether or not the publish succeeded.
    mosquitto_property_free_all(&properties);
    return rc;
}

} // namespace mqttv5
