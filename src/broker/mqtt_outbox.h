#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The QoS 1 messages for the broker, in the order given, until it acknowledges them: at most
// kHandedOver handed to the library at a time, the others waiting their turn, and those a lost
// connection leaves sent first on the next. The library reads as many packets in one call as it
// holds messages unacknowledged, so handing it few keeps each read short however much the broker
// sends meanwhile.
class MqttOutbox {
public:
    static constexpr qsizetype kHandedOver = 20;
    // Kept across a lost connection, at most: the newest (the bridge's own queue is as long).
    static constexpr qsizetype kMaxKept = 10'000;

    // Hands a message to the library: its message id, or none when the library would not take it.
    using Hand = std::function<std::optional<int>(const QString& topic, const QByteArray& payload,
                                                  const QByteArray& correlation)>;

    // correlation: the message's Correlation Data, empty for none.
    void add(const QString& topic, const QByteArray& payload, const QByteArray& correlation = {});
    // Hands over what waits, in order, while fewer than kHandedOver are unacknowledged.
    void handOver(const Hand& hand);
    void acknowledged(int mid);
    // What was handed over and not acknowledged waits again, first.
    void connectionLost();

    qsizetype unacknowledged() const { return m_handed.size(); }
    qsizetype waiting() const { return m_waiting.size(); }

private:
    struct Message {
        QString topic;
        QByteArray payload;
        QByteArray correlation;
        int mid = 0;
    };

    QList<Message> m_handed; // in the order handed over
    QList<Message> m_waiting;
};
