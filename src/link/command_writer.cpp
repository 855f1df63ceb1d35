#include "link/command_writer.h"

#include "link/frames.h"
#include "link/pump_link.h"
#include "link/stop_keeper.h"

CommandWriter::CommandWriter(PumpLink& link, StopKeeper& stops, pump::Origin origin)
    : m_link(link)
    , m_stops(stops)
    , m_origin(origin)
{
}

CommandSink::Outcome CommandWriter::put(const QByteArray& frame)
{
    if (frame == frames::kStop)
        return m_stops.stop(m_origin);
    return m_link.write(frame, m_origin) == pump::WriteResult::Written ? Outcome::Written : Outcome::Refused;
}
