#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <deque>
#include <optional>

// What the command topic lets through, over time: no more than kMaxPerSecond messages in any one
// second by the times they arrived (a sliding window, refused ones counted), and a command whose id
// was carried out among the last kRemembered is answered again with its reply, not carried out twice.
// Of each remembered command only its digest is kept, to tell the same command from another that
// reuses its id.
class CommandGate {
public:
    static constexpr int kMaxPerSecond = 20;
    static constexpr qsizetype kRemembered = 1'000;

    // Counts a message that arrived at arrivedMs, on a clock that never goes back, never before the
    // one counted last; true when it is one too many in the second up to it.
    bool floods(qint64 arrivedMs);

    // A command carried out before under the same id: its reply, and whether it had this digest.
    struct Earlier {
        QByteArray reply;
        bool sameCommand = false;
    };

    // The command carried out with this id, when it is remembered; never for a null id.
    std::optional<Earlier> replied(const QJsonValue& id, const QByteArray& digest) const;
    // A command carried out, its digest and its reply; an id already remembered keeps its first.
    void remember(const QJsonValue& id, const QByteArray& digest, const QByteArray& reply);

private:
    static QByteArray key(const QJsonValue& id);

    std::deque<qint64> m_arrivals; // within the last second, oldest first
    struct Remembered {
        QByteArray digest;
        QByteArray reply;
    };

    QHash<QByteArray, Remembered> m_replies;
    std::deque<QByteArray> m_order; // the remembered ids' keys, oldest first
};
