#pragma once

#include "events/frames.h"
#include "events/pump_events.h"

#include <functional>
#include <optional>

class CommandSink;
class RunTimer;

// A timed run goes on counting through a lost or silent line, but the pump may have been
// restarted meanwhile and stand still at flow 0. When the pump answers again and the run still
// counts, the set flow and pressure limit it had confirmed before the loss (those it had) go out
// again, then the run frame. A run whose set time passed meanwhile has its stop kept instead.
class TimedRunRestart {
public:
    // reported: what the pump last reported of a set value (SetFlow or SetPressure), as shown.
    TimedRunRestart(const RunTimer& timer, CommandSink& sink, std::function<qint64()> pumpNumber,
                    std::function<std::optional<double>(frames::Code)> reported);

    void lineChanged(const pump::LineEvent& event);
    void replyApplied(const pump::Reply& reply);

    // The run frame goes out by itself at the pump's next reply.
    bool willRunAgain() const;

private:
    const RunTimer& m_timer;
    CommandSink& m_sink;
    std::function<qint64()> m_pumpNumber;
    std::function<std::optional<double>(frames::Code)> m_reported;
    bool m_awaitingReply = false;
    std::optional<double> m_flow;
    std::optional<double> m_pressure;
};
