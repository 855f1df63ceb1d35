#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

// Commands received and not yet handled, in the order they came. The library reads and
// acknowledges whatever the broker sends, however much, so the panel bounds what waits itself:
// at most kMaxWaiting, handled for at most kTurnBudgetMs a turn of the event loop, the rest in the
// turns that follow, so that a flood never holds the window up.
class CommandInbox : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxWaiting = 200;
    static constexpr int kTurnBudgetMs = 5;

    struct Waiting {
        QByteArray payload;
        bool retained = false;
        bool floods = false; // one too many in the second it arrived in
        QString replyTopic;  // the panel's own topic the sender asked for the reply on, or empty
        QByteArray correlation;
    };

    explicit CommandInbox(std::function<void(const Waiting&)> handle, QObject* parent = nullptr);

    // Keeps the command for a later turn; false, and nothing kept, when kMaxWaiting already wait.
    bool add(Waiting command);
    qsizetype waiting() const { return qsizetype(m_waiting.size()); }
    // Forgets what waits: it will not be handled.
    void clear();

private:
    void handleSome();

    std::function<void(const Waiting&)> m_handle;
    std::deque<Waiting> m_waiting;
    QTimer m_nextTurn;
};
