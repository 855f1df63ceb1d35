/*
 * Writes frames through the link and tracks a single pending stop. A stop frame that fails to go
 * out sets the flag and one that is written clears it. Each time the line opens or comes back
 * while the flag is set, the stop is sent again. pendingChanged fires only when the flag actually
 * changes.
 */
#include "link/automatic_stop.h"

#include "link/frames.h"
#include "link/pump_link.h"

#include <QDateTime>

AutomaticStop::AutomaticStop(PumpLink& link, pump::Origin origin, QObject* parent)
    : QObject(parent)
    , m_link(link)
    , m_origin(origin)
{
}

bool AutomaticStop::send(const QByteArray& frame)
{
    if (m_link.write(frame, m_origin) == pump::WriteResult::Written) {
        if (frame == frames::kStop)
            setPending(false, QDateTime::currentMSecsSinceEpoch());
        return true;
    }
    if (frame == frames::kStop)
        setPending(true, QDateTime::currentMSecsSinceEpoch());
    return false;
}

void AutomaticStop::lineChanged(const pump::LineEvent& event)
{
    const bool open = event.state == pump::LineState::Opened || event.state == pump::LineState::Back;
    if (open && m_pending)
        send(frames::kStop);
}

void AutomaticStop::setPending(bool pending, qint64 atMs)
{
    if (pending == m_pending)
        return;
    m_pending = pending;
    emit pendingChanged(pending, atMs);
}
