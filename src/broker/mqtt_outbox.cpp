/*
 * Keeps QoS 1 messages in two ordered lists. add appends to the waiting list, and handOver moves
 * messages to the handed list as the library accepts them. acknowledged drops one by its id, and
 * an unknown id changes nothing. connectionLost puts the handed ones back ahead of those waiting.
 */
#include "broker/mqtt_outbox.h"

#include <algorithm>

void MqttOutbox::add(const QString& topic, const QByteArray& payload, const QByteArray& correlation)
{
    m_waiting.append({topic, payload, correlation});
}

void MqttOutbox::handOver(const Hand& hand)
{
    while (!m_waiting.isEmpty() && m_handed.size() < kHandedOver) {
        const Message& next = m_waiting.first();
        const std::optional<int> mid = hand(next.topic, next.payload, next.correlation);
        // A refused message stays first in line, so the order holds and the next handOver tries it
        // again.
        if (!mid)
            return;
        Message message = m_waiting.takeFirst();
        message.mid = *mid;
        m_handed.append(std::move(message));
    }
}

void MqttOutbox::acknowledged(int mid)
{
    // Acknowledged in order, as a rule: the first is the one.
    const auto acked =
        std::find_if(m_handed.begin(), m_handed.end(), [mid](const Message& message) { return message.mid == mid; });
    if (acked != m_handed.end())
        m_handed.erase(acked);
}

void MqttOutbox::connectionLost()
{
    m_waiting = std::exchange(m_handed, {}) + m_waiting;
    // The oldest are dropped from the front: 20 handed and 9,990 waiting make 10,010, so the first
    // 10 are removed.
    if (m_waiting.size() > kMaxKept)
        m_waiting.remove(0, m_waiting.size() - kMaxKept);
}
