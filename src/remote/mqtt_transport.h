#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// A message the broker delivered, with what MQTT 5 lets its sender ask of the answer.
struct MqttMessage {
    QString topic;
    QByteArray payload;
    bool retained = false;  // as published: a retained message stays flagged even when forwarded live
    QString responseTopic;  // where the sender would have the answer; empty when none was asked
    QByteArray correlation; // handed back with that answer
};

// A retained message published at a clean quit.
struct MqttLastWord {
    QString topic;
    QByteArray payload;
};

// A connection to the lab's broker as the panel's bridge sees it: publish without waiting, hear
// the connection come and go, receive what was subscribed to. MqttClient is the real one
// (libmosquitto driven by the event loop, made by an MqttConnector); tests drive the bridge with a
// scripted one.
class MqttTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins meeting the broker, once its listeners are attached.
    virtual void start() = 0;
    // Hands the message to the connection; false when none takes it now, and the caller keeps it.
    // correlation, when not empty, goes with it as its Correlation Data.
    virtual bool publish(const QString& topic, const QByteArray& payload, int qos, bool retain,
                         const QByteArray& correlation = {}) = 0;
    virtual bool isConnected() const = 0;
    // At a clean quit: publishes each retained (QoS 1) in order and disconnects, waiting at most
    // timeoutMs in all for the broker to take them.
    virtual void finish(const QList<MqttLastWord>& lastWords, int timeoutMs) = 0;

signals:
    // Trying to reach the broker (a name lookup or a connection under way).
    void connecting();
    // Connected, and the subscriptions asked for: the bridge publishes its state again.
    void connected();
    // The connection went, or could not be made: the broker's or the library's reason, in words.
    void disconnected(const QString& reason);
    void messageReceived(const MqttMessage& message);
};
