/*
 * Sends every stop through the router and keeps the newest one whenever the line cannot be trusted
 * to have carried it. lineChanged tracks the line's state and writes the kept stop once the line
 * answers. frameWritten and writeRefused settle stops that the router queued behind an event, and
 * m_queued counts them so that only their outcomes change what is kept.
 */
#include "link/stop_keeper.h"

#include "events/frames.h"
#include "link/event_router.h"

#include <QDateTime>

StopKeeper::StopKeeper(EventRouter& router, QObject* parent)
    : QObject(parent)
    , m_router(router)
{
}

CommandSink::Outcome StopKeeper::stop(pump::Origin origin)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // On a lost line no write is tried at all: the stop is kept for the reopen.
    if (m_line == Line::Lost) {
        keep(origin, now);
        emit keptWhileLost(origin);
        return CommandSink::Outcome::Kept;
    }
    const pump::WriteResult result = m_router.write(frames::kStop, origin);
    // A queued stop's fate is unknown yet; frameWritten or writeRefused decides later whether it
    // is kept.
    if (result == pump::WriteResult::Queued) {
        ++m_queued;
        return CommandSink::Outcome::Queued;
    }
    // Never opened: nothing is kept, so the caller hears a plain refusal.
    if (m_line == Line::NeverOpened)
        return result == pump::WriteResult::Written ? CommandSink::Outcome::Written : CommandSink::Outcome::Refused;
    if (result == pump::WriteResult::Written && m_line == Line::Answering) {
        // A stop heard by an answering pump makes any older kept one needless.
        if (m_kept) {
            m_kept.reset();
            emit pendingChanged(false, now);
        }
        return CommandSink::Outcome::Written;
    }
    // Written to a silent pump, or lost while writing (the loss is told by then): kept either way.
    keep(origin, now);
    if (m_line == Line::Lost)
        emit keptWhileLost(origin);
    return CommandSink::Outcome::Kept;
}

void StopKeeper::lineChanged(const pump::LineEvent& event)
{
    switch (event.state) {
    case pump::LineState::Opened:
    case pump::LineState::Back:
    case pump::LineState::Fresh:
        m_line = Line::Answering;
        // Goes through the router, so when the line event is still being told the stop is queued
        // behind it.
        writeKept();
        break;
    case pump::LineState::Lost: m_line = Line::Lost; break;
    case pump::LineState::Stale: m_line = Line::Silent; break;
    }
}

void StopKeeper::keep(pump::Origin origin, qint64 atMs)
{
    // pendingChanged fires only when nothing was kept before; a newer stop just replaces the kept
    // origin.
    const bool was = m_kept.has_value();
    m_kept = origin;
    if (!was)
        emit pendingChanged(true, atMs);
}

void StopKeeper::writeKept()
{
    if (!m_kept)
        return;
    const pump::Origin origin = *m_kept;
    switch (m_router.write(frames::kStop, origin)) {
    case pump::WriteResult::Written:
        m_kept.reset();
        emit pendingChanged(false, QDateTime::currentMSecsSinceEpoch());
        break;
    case pump::WriteResult::Queued: ++m_queued; break;
    case pump::WriteResult::NotOpen:
    case pump::WriteResult::Failed: break; // lost again while writing: still kept
    }
}

void StopKeeper::frameWritten(const pump::Written& written)
{
    if (written.frame != frames::kStop)
        return;
    // For example, a stop queued while the line is Silent: m_queued goes from 1 to 0, the line is
    // not Answering, so it is kept. A stop written at once leaves m_queued at 0.
    const bool wasQueued = m_queued > 0;
    if (wasQueued)
        --m_queued;
    if (m_line == Line::Answering) {
        if (m_kept) {
            m_kept.reset();
            emit pendingChanged(false, written.atMs);
        }
    } else if (wasQueued) {
        keep(written.origin, written.atMs);
    }
}

void StopKeeper::writeRefused(const pump::Refused& refused)
{
    // Only queued stops count here; a direct refusal was already answered by stop()'s outcome.
    if (refused.frame != frames::kStop || m_queued == 0)
        return;
    --m_queued;
    keep(refused.origin, refused.atMs);
    if (m_line == Line::Lost)
        emit keptWhileLost(refused.origin);
}
