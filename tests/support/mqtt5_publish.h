#pragma once

#include <QByteArray>
#include <QString>

// What a lab script sends with MQTT 5, which the panel's own client never does: a command with a
// Response Topic and Correlation Data, or retained.
struct Mqtt5Message {
    QString topic;
    QByteArray payload;
    bool retain = false;
    QString responseTopic; // empty: none
    QByteArray correlation; // empty: none
};

// Connects to the broker on 127.0.0.1:port as user, publishes the message with QoS 1 and leaves
// once the broker has acknowledged it: empty, or why that failed.
QString publishMqtt5(quint16 port, const QString& user, const QByteArray& password, const Mqtt5Message& message);
