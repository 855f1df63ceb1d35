#pragma once

#include <QByteArray>
#include <QString>

struct mosquitto;
struct mqtt5__property;

// What the client uses of MQTT 5 beyond MQTT 3.1.1, on libmosquitto: a message's properties read,
// a message published with its Correlation Data, a topic checked before it is handed over.
namespace mqttv5 {

// A received message's Response Topic, empty when it has none.
QString responseTopic(const mqtt5__property* properties);
// A received message's Correlation Data, empty when it has none.
QByteArray correlation(const mqtt5__property* properties);
// Whether the library would take topic to publish on: valid UTF-8, no wildcard, not too long.
bool publishable(const QByteArray& topic);
// mosquitto_publish_v5 with correlation (empty: none) as its one property; the library's code.
int publish(mosquitto* mosq, int* mid, const QByteArray& topic, const QByteArray& payload, int qos, bool retain,
            const QByteArray& correlation);

} // namespace mqttv5
