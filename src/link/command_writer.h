#pragma once

#include "link/command_sink.h"
#include "link/pump_events.h"

class PumpLink;

// One origin's commands onto the line, so that every frame written says who asked for it. What a
// refused write means to the operator is the panel's to tell: the link reports it.
class CommandWriter final : public CommandSink {
public:
    CommandWriter(PumpLink& link, pump::Origin origin);
    bool send(const QByteArray& frame) override;

private:
    PumpLink& m_link;
    pump::Origin m_origin;
};
