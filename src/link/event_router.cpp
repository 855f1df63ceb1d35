/*
 * Passes the link's four kinds of event to listeners registered by phase, calling the phases in
 * index order and the listeners in the order they were added. While an event is being told, a
 * write made at the same event-loop level is queued instead of going out. The queue is written
 * once the outermost telling ends, so every listener hears an event before any frame it caused is
 * written.
 */
#include "link/event_router.h"

#include "link/pump_link.h"

#include <QThread>

EventRouter::EventRouter(PumpLink& link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
    connect(&link, &PumpLink::replyApplied, this, [this](const pump::Reply& e) { tell(m_replies, e); });
    connect(&link, &PumpLink::frameWritten, this, [this](const pump::Written& e) { tell(m_written, e); });
    connect(&link, &PumpLink::writeRefused, this, [this](const pump::Refused& e) { tell(m_refused, e); });
    connect(&link, &PumpLink::lineChanged, this, [this](const pump::LineEvent& e) { tell(m_lines, e); });
}

void EventRouter::onReply(pump::Phase phase, std::function<void(const pump::Reply&)> listener)
{
    m_replies[std::size_t(phase)].push_back(std::move(listener));
}

void EventRouter::onWritten(pump::Phase phase, std::function<void(const pump::Written&)> listener)
{
    m_written[std::size_t(phase)].push_back(std::move(listener));
}

void EventRouter::onRefused(pump::Phase phase, std::function<void(const pump::Refused&)> listener)
{
    m_refused[std::size_t(phase)].push_back(std::move(listener));
}

void EventRouter::onLine(pump::Phase phase, std::function<void(const pump::LineEvent&)> listener)
{
    m_lines[std::size_t(phase)].push_back(std::move(listener));
}

pump::WriteResult EventRouter::write(const QByteArray& frame, pump::Origin origin)
{
    // A listener that runs a nested event loop writes straight through, because the telling that
    // would flush the queue cannot end until that loop returns.
    if (m_telling > 0 && QThread::currentThread()->loopLevel() == m_tellingLoopLevel) {
        m_queue.emplace_back(frame, origin);
        return pump::WriteResult::Queued;
    }
    return m_link.write(frame, origin);
}

template <typename Event>
void EventRouter::tell(const Phases<Event>& phases, const Event& event)
{
    // Counts nested tellings, so only the outermost one records the loop level and flushes.
    if (m_telling++ == 0)
        m_tellingLoopLevel = QThread::currentThread()->loopLevel();
    for (const auto& phase : phases)
        for (const auto& listener : phase)
            listener(event);
    if (--m_telling == 0)
        flush();
}

// In the order asked for. Each frame written is an event told in turn, and what its listeners
// ask for joins the end of the queue.
void EventRouter::flush()
{
    // A write in flush can tell of its frame and end up back in flush; returning here leaves the
    // newly queued frames to the loop already running.
    if (m_flushing)
        return;
    m_flushing = true;
    while (!m_queue.empty()) {
        auto [frame, origin] = std::move(m_queue.front());
        m_queue.pop_front();
        m_link.write(frame, origin);
    }
    m_flushing = false;
}
