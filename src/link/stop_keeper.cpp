#include "link/stop_keeper.h"

#include "link/frames.h"
#include "link/pump_link.h"

#include <QDateTime>

StopKeeper::StopKeeper(PumpLink& link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
}

CommandSink::Outcome StopKeeper::stop(pump::Origin origin)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_line == Line::Lost) {
        keep(origin, now);
        emit keptWhileLost(origin);
        return CommandSink::Outcome::Kept;
    }
    const pump::WriteResult result = m_link.write(frames::kStop, origin);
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
        writeKept();
        break;
    case pump::LineState::Lost: m_line = Line::Lost; break;
    case pump::LineState::Stale: m_line = Line::Silent; break;
    }
}

void StopKeeper::keep(pump::Origin origin, qint64 atMs)
{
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
    if (m_link.write(frames::kStop, origin) != pump::WriteResult::Written)
        return; // lost again while writing: still kept
    m_kept.reset();
    emit pendingChanged(false, QDateTime::currentMSecsSinceEpoch());
}
