#include "remote/command_inbox.h"

#include <QElapsedTimer>

CommandInbox::CommandInbox(std::function<void(const Waiting&)> handle, QObject* parent)
    : QObject(parent)
    , m_handle(std::move(handle))
{
    // Zero: handled in the next turn, after whatever else the event loop has to serve.
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &CommandInbox::handleSome);
}

bool CommandInbox::add(Waiting command)
{
    if (waiting() >= kMaxWaiting)
        return false;
    m_waiting.push_back(std::move(command));
    if (!m_nextTurn.isActive())
        m_nextTurn.start();
    return true;
}

void CommandInbox::clear()
{
    m_waiting.clear();
    m_nextTurn.stop();
}

void CommandInbox::handleSome()
{
    QElapsedTimer turn;
    turn.start();
    // At least one a turn, however long it takes.
    while (!m_waiting.empty()) {
        const Waiting command = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_handle(command);
        if (turn.nsecsElapsed() >= qint64(kTurnBudgetMs) * 1'000'000)
            break;
    }
    if (!m_waiting.empty())
        m_nextTurn.start();
}
