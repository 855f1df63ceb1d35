#pragma once

#include "events/pump_events.h"

#include <QByteArray>
#include <QObject>
#include <array>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class PumpLink;

namespace pump {

// The order in which the pump's events are heard. What an event makes happen is recorded after
// the event itself, judged before it is shown, shown before the panel acts on it by itself, and
// published last.
enum class Phase {
    Record,  // the journal and the history
    Judge,   // the run state, the read-back of set values, the alarms
    Show,    // the labels, the record list, the chart, the menus, the status fields, the operator's boxes
    Derive,  // the volume, programs, the timed run's restart, the run-state judgement, kept stops
    Publish, // the broker's status
};
inline constexpr std::size_t kPhaseCount = 5;

} // namespace pump

// The one way the pump's events reach the panel: every listener registers for a phase, and hears
// each event after every listener of the phases before. A frame written while an event is being
// told (a stop on high pressure, a program's writes at the pump's first reply) waits until every
// listener has heard that event, so that each hears a cause before what it caused; the writer is
// answered Queued, and a queued frame the line then refuses is told through writeRefused.
class EventRouter : public QObject {
    Q_OBJECT
public:
    explicit EventRouter(PumpLink& link, QObject* parent = nullptr);

    // Registers whichever of replyApplied, frameWritten, writeRefused and lineChanged the
    // listener has; listeners of a phase hear in the order they were added.
    template <typename Listener>
    void add(pump::Phase phase, Listener& listener);

    void onReply(pump::Phase phase, std::function<void(const pump::Reply&)> listener);
    void onWritten(pump::Phase phase, std::function<void(const pump::Written&)> listener);
    void onRefused(pump::Phase phase, std::function<void(const pump::Refused&)> listener);
    void onLine(pump::Phase phase, std::function<void(const pump::LineEvent&)> listener);

    // A frame onto the line: written now, or Queued while an event is being told.
    pump::WriteResult write(const QByteArray& frame, pump::Origin origin);

private:
    template <typename Event>
    using Phases = std::array<std::vector<std::function<void(const Event&)>>, pump::kPhaseCount>;

    template <typename Event>
    void tell(const Phases<Event>& phases, const Event& event);
    void flush();

    PumpLink& m_link;
    Phases<pump::Reply> m_replies;
    Phases<pump::Written> m_written;
    Phases<pump::Refused> m_refused;
    Phases<pump::LineEvent> m_lines;
    int m_telling = 0;
    // The event loop an event is told in: a frame asked for from a loop nested inside a listener
    // (a modal box) is written at once rather than waiting for that listener to return.
    int m_tellingLoopLevel = 0;
    bool m_flushing = false;
    std::deque<std::pair<QByteArray, pump::Origin>> m_queue;
};

template <typename Listener>
void EventRouter::add(pump::Phase phase, Listener& listener)
{
    if constexpr (requires(const pump::Reply& e) { listener.replyApplied(e); })
        onReply(phase, [&listener](const pump::Reply& e) { listener.replyApplied(e); });
    if constexpr (requires(const pump::Written& e) { listener.frameWritten(e); })
        onWritten(phase, [&listener](const pump::Written& e) { listener.frameWritten(e); });
    if constexpr (requires(const pump::Refused& e) { listener.writeRefused(e); })
        onRefused(phase, [&listener](const pump::Refused& e) { listener.writeRefused(e); });
    if constexpr (requires(const pump::LineEvent& e) { listener.lineChanged(e); })
        onLine(phase, [&listener](const pump::LineEvent& e) { listener.lineChanged(e); });
}
