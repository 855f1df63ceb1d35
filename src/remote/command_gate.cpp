/*
 * Applies the command topic's two limits. Arrivals in the last second are held in a deque for a
 * sliding count. Replies are kept in a bounded hash keyed by the id's JSON, and the oldest is
 * evicted first, in the order the ids were remembered.
 */
#include "remote/command_gate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr qint64 kWindowMs = 1'000;

} // namespace

bool CommandGate::floods(qint64 arrivedMs)
{
    // An arrival exactly 1000 ms older drops out: for arrivals at 1000 and then 2000, only 2000 is
    // counted.
    while (!m_arrivals.empty() && m_arrivals.front() <= arrivedMs - kWindowMs)
        m_arrivals.pop_front();
    m_arrivals.push_back(arrivedMs);
    return qsizetype(m_arrivals.size()) > kMaxPerSecond;
}

std::optional<CommandGate::Earlier> CommandGate::replied(const QJsonValue& id, const QByteArray& digest) const
{
    if (id.isNull())
        return std::nullopt;
    const auto found = m_replies.constFind(key(id));
    if (found == m_replies.constEnd())
        return std::nullopt;
    return Earlier{found->reply, found->digest == digest};
}

void CommandGate::remember(const QJsonValue& id, const QByteArray& digest, const QByteArray& reply)
{
    if (id.isNull())
        return;
    const QByteArray k = key(id);
    if (m_replies.contains(k))
        return;
    // At kRemembered keys the first remembered goes, however often it was asked for since.
    if (qsizetype(m_order.size()) == kRemembered) {
        m_replies.remove(m_order.front());
        m_order.pop_front();
    }
    m_replies.insert(k, {digest, reply});
    m_order.push_back(k);
}

// The id's JSON, so that the string "7" and the number 7 are different ids.
QByteArray CommandGate::key(const QJsonValue& id)
{
    return QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact);
}
