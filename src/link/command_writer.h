#pragma once

#include "link/command_sink.h"
#include "link/pump_events.h"

class Dialogs;
class PortConnection;
class PumpLink;

// One origin's commands onto the line. A command written while no line is open is told, not
// lost; one that fails on a line the panel believed open is a lost line, told once as such.
class CommandWriter final : public CommandSink {
public:
    CommandWriter(PumpLink& link, pump::Origin origin, const PortConnection& connection, Dialogs& dialogs);
    bool send(const QByteArray& frame) override;

private:
    PumpLink& m_link;
    pump::Origin m_origin;
    const PortConnection& m_connection;
    Dialogs& m_dialogs;
};
