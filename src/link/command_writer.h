#pragma once

#include "events/pump_events.h"
#include "link/command_sink.h"

class EventRouter;
class StopKeeper;

// One origin's commands onto the line, so that every frame written says who asked for it. Its
// stops go through the stop keeper, so that none is lost to a line that is down. What a refused
// write means to the operator is the panel's to tell: the link reports it.
class CommandWriter final : public CommandSink {
public:
    CommandWriter(EventRouter& router, StopKeeper& stops, pump::Origin origin);
    Outcome put(const QByteArray& frame) override;

private:
    EventRouter& m_router;
    StopKeeper& m_stops;
    pump::Origin m_origin;
};
