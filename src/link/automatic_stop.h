#pragma once

#include "link/command_sink.h"
#include "link/pump_events.h"

#include <QObject>

class PumpLink;

// The stop frames the panel sends by itself: a timed run at its set time, a stop on high
// pressure, the end of a program. A stop that finds the line down is kept, and written first
// when the line is open again (back, or another device opened: a stop is the safe side). Only the
// newest is kept; any other frame is written or refused as it is, never kept.
class AutomaticStop : public QObject, public CommandSink {
    Q_OBJECT
public:
    AutomaticStop(PumpLink& link, pump::Origin origin, QObject* parent = nullptr);

    // False when it did not go out now, kept or not.
    bool send(const QByteArray& frame) override;
    // The line's state: the kept stop goes out when it opens. Connect it after every other
    // listener, so that they hear of the line before the stop is written.
    void lineChanged(const pump::LineEvent& event);

    bool pending() const { return m_pending; }

signals:
    // A stop kept, or the kept one written at last.
    void pendingChanged(bool pending, qint64 atMs);

private:
    void setPending(bool pending, qint64 atMs);

    PumpLink& m_link;
    pump::Origin m_origin;
    bool m_pending = false;
};
