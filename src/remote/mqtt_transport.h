#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// A connection to the lab's broker as the panel's bridge sees it: publish without waiting, hear
// the connection come and go, receive what was subscribed to. MqttClient is the real one
// (libmosquitto driven by the event loop); tests drive the bridge with a scripted one.
class MqttTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Hands the message to the connection; false when none takes it now, and the caller keeps it.
    virtual bool publish(const QString& topic, const QByteArray& payload, int qos, bool retain) = 0;
    virtual bool isConnected() const = 0;
    // At a clean quit: publishes the retained payload on topic and disconnects, waiting at most
    // timeoutMs for the broker to take it.
    virtual void finish(const QString& topic, const QByteArray& payload, int timeoutMs) = 0;

signals:
    // Trying to reach the broker (a name lookup or a connection under way).
    void connecting();
    // Connected, and the subscriptions asked for: the bridge publishes its state again.
    void connected();
    // The connection went, or could not be made: the broker's or the library's reason, in words.
    void disconnected(const QString& reason);
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);
};
