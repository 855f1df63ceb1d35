#pragma once

#include "broker/mqtt_loop.h"
#include "broker/mqtt_outbox.h"
#include "remote/mqtt_connector.h"
#include "remote/mqtt_transport.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class MqttPassword;
class QHostInfo;
struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;

// The lab's broker over libmosquitto (MQTT 5 only, clean start), driven from the event loop: the
// name looked up by QHostInfo, the library's non-blocking socket served by an MqttLoop. A failed
// or lost connection, a broker that speaks no MQTT 5 included, is tried again later, never at once.
class MqttClient final : public MqttTransport {
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Connected, Disconnected };

    explicit MqttClient(MqttClientConfig config, QObject* parent = nullptr);
    // Goes without a word to the broker: the broker then publishes the will.
    ~MqttClient() override;

    // The first attempt; the password is asked for first when the broker's URL names a user.
    void start() override;

    bool publish(const QString& topic, const QByteArray& payload, int qos, bool retain,
                 const QByteArray& correlation = {}) override;
    bool isConnected() const override { return m_state == State::Connected; }
    void finish(const QList<MqttLastWord>& lastWords, int timeoutMs) override;

    State state() const { return m_state; }

private:
    struct Session;

    void attempt();
    void lookUp();
    void lookedUp(const QHostInfo& info);
    void connectTo(const QString& address);
    // What the library's callbacks recorded during one of its calls, told once it has returned.
    void afterLoop(int rc, int savedErrno);
    // Why the connection failed: the library's code, or the broker's certificate refused.
    QString failure(int rc, int savedErrno) const;
    void lose(const QString& reason);
    void dropSession();
    // The library's message id, or none when it would not take the message.
    std::optional<int> send(const QString& topic, const QByteArray& payload, int qos, bool retain,
                            const QByteArray& correlation = {});
    void handOver();

    static void onConnect(mosquitto* mosq, void* self, int reasonCode, int flags, const mqtt5__property* properties);
    static void onDisconnect(mosquitto* mosq, void* self, int rc);
    static void onMessage(mosquitto* mosq, void* self, const mosquitto_message* message,
                          const mqtt5__property* properties);
    static void onPublish(mosquitto* mosq, void* self, int mid);

    const MqttClientConfig m_config;
    const QByteArray m_clientId;
    State m_state = State::Idle;
    bool m_finished = false;

    MqttPassword* m_passwordSource;
    bool m_passwordRead = false;
    std::optional<QString> m_password;
    int m_lookupId = -1;
    qsizetype m_addressTurn = 0; // which of the broker's addresses the next attempt takes

    std::unique_ptr<Session> m_session; // the library's object of one connection attempt
    MqttLoop m_loop;
    QTimer m_connectTimeout;
    QTimer m_retry;
    int m_nextDelayMs;

    // Recorded by the callbacks.
    std::optional<int> m_connack;
    std::optional<int> m_disconnectRc;
    QList<MqttMessage> m_inbox;
    int m_lastAcked = -1;

    // QoS 1 messages until the broker acknowledges them: a dropped connection loses no event or
    // reply (a retained status is sent afresh anyway).
    MqttOutbox m_outbox;
};
