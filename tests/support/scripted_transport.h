#pragma once

#include "remote/mqtt_transport.h"

#include <QByteArrayList>
#include <QList>

// A broker connection played by the test: it keeps what is published while "connected", refuses
// it otherwise, and delivers the messages the test gives it.
class ScriptedTransport final : public MqttTransport {
public:
    struct Published {
        QString topic;
        QByteArray payload;
        int qos = 0;
        bool retain = false;
        QByteArray correlation;
    };

    // Connected only when the test says so.
    void start() override {}
    bool publish(const QString& topic, const QByteArray& payload, int qos, bool retain,
                 const QByteArray& correlation = {}) override
    {
        if (!up)
            return false;
        published.append({topic, payload, qos, retain, correlation});
        return true;
    }
    bool isConnected() const override { return up; }
    void finish(const QList<MqttLastWord>& lastWords, int timeoutMs) override
    {
        finished += lastWords;
        finishTimeoutMs = timeoutMs;
        up = false;
    }

    void connectNow()
    {
        up = true;
        emit connected();
    }
    void drop()
    {
        up = false;
        emit disconnected(QStringLiteral("connection lost"));
    }
    void deliver(const QString& topic, const QByteArray& payload, bool retained = false)
    {
        emit messageReceived({topic, payload, retained, {}, {}});
    }
    void deliver(const MqttMessage& message) { emit messageReceived(message); }

    // The payloads published on the topic, in order.
    QByteArrayList payloads(const QString& topic) const
    {
        QByteArrayList found;
        for (const Published& p : published)
            if (p.topic == topic)
                found << p.payload;
        return found;
    }

    bool up = false;
    QList<Published> published;
    QList<MqttLastWord> finished; // at a clean quit, in order
    int finishTimeoutMs = 0;
};
