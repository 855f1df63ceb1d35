/*
 * Sends one origin's frames: a stop frame goes to the stop keeper, whose outcome is returned
 * unchanged, and any other frame goes through the router.
 */
#include "link/command_writer.h"

#include "events/frames.h"
#include "link/event_router.h"
#include "link/stop_keeper.h"

CommandWriter::CommandWriter(EventRouter& router, StopKeeper& stops, pump::Origin origin)
    : m_router(router)
    , m_stops(stops)
    , m_origin(origin)
{
}

CommandSink::Outcome CommandWriter::put(const QByteArray& frame)
{
    if (frame == frames::kStop)
        return m_stops.stop(m_origin);
    switch (m_router.write(frame, m_origin)) {
    case pump::WriteResult::Written: return Outcome::Written;
    case pump::WriteResult::Queued: return Outcome::Queued;
    // A line that is not open and a failed write both reach the caller as a refusal.
    case pump::WriteResult::NotOpen:
    case pump::WriteResult::Failed: break;
    }
    return Outcome::Refused;
}
