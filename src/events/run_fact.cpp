#include "events/run_fact.h"

#include "platform/text_rules.h"

namespace pump {

std::optional<RunFact> factOf(const Written& written)
{
    if (written.frame == frames::kRun)
        return RunFact{RunFact::Kind::Run, LineState::Opened, 0, written.atMs};
    if (written.frame == frames::kStop)
        return RunFact{RunFact::Kind::Stop, LineState::Opened, 0, written.atMs};
    return std::nullopt;
}

std::optional<RunFact> factOf(const Reply& reply)
{
    if (reply.code != frames::Code::SetFlow)
        return std::nullopt;
    // The flow as the window shows it (Q00L0150Y shows 01.0) is the flow the pump holds.
    const std::optional<double> flow = textrules::toNumber(reply.shownText);
    if (!flow)
        return std::nullopt;
    return RunFact{RunFact::Kind::Flow, LineState::Opened, *flow, reply.atMs};
}

RunFact factOf(const LineEvent& event)
{
    return RunFact{RunFact::Kind::Line, event.state, 0, event.atMs};
}

} // namespace pump
