#include "runtimer/timed_run_restart.h"

#include "link/command_sink.h"
#include "runtimer/run_timer.h"

TimedRunRestart::TimedRunRestart(const RunTimer& timer, CommandSink& sink, std::function<qint64()> pumpNumber,
                                 std::function<std::optional<double>(frames::Code)> reported)
    : m_timer(timer)
    , m_sink(sink)
    , m_pumpNumber(std::move(pumpNumber))
    , m_reported(std::move(reported))
{
}

void TimedRunRestart::lineChanged(const pump::LineEvent& event)
{
    switch (event.state) {
    case pump::LineState::Lost:
    case pump::LineState::Stale:
        // Taken now: what the pump reported is forgotten when the line is back.
        if (!m_awaitingReply) {
            m_flow = m_reported(frames::Code::SetFlow);
            m_pressure = m_reported(frames::Code::SetPressure);
        }
        m_awaitingReply = true;
        break;
    case pump::LineState::Opened:
        // Another device: not the pump the run was started on.
        m_awaitingReply = false;
        break;
    case pump::LineState::Back:
    case pump::LineState::Fresh: break;
    }
}

// A reply comes only once the line is back, or fresh after a silence: it is the pump answering.
void TimedRunRestart::replyApplied(const pump::Reply&)
{
    if (!m_awaitingReply)
        return;
    m_awaitingReply = false;
    if (!m_timer.isCounting())
        return;
    const qint64 pump = m_pumpNumber();
    if (m_flow && !m_sink.send(frames::setpoint(pump, frames::Code::SetFlow, *m_flow)))
        return;
    if (m_pressure && !m_sink.send(frames::setpoint(pump, frames::Code::SetPressure, *m_pressure)))
        return;
    m_sink.send(frames::kRun);
}

bool TimedRunRestart::willRunAgain() const
{
    return m_awaitingReply && m_timer.isCounting();
}
