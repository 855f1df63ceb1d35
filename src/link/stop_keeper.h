#pragma once

#include "events/pump_events.h"
#include "link/command_sink.h"

#include <QObject>
#include <optional>

class EventRouter;

// Every stop frame, whoever sends it, goes through here, so that none is lost to a line that is
// down. On a lost line (opened once, waiting to be reopened) the stop is kept and written as the
// first frame when the line is back or another device is opened. On a silent line it is written
// at once and kept too, and written again as the first frame once the pump answers. Only the
// newest stop is kept, and written under its own origin. With no line ever opened nothing is
// kept: the refusal is told as any other. Run frames and setpoints never come here: a late run
// is a hazard.
class StopKeeper : public QObject {
    Q_OBJECT
public:
    explicit StopKeeper(EventRouter& router, QObject* parent = nullptr);

    CommandSink::Outcome stop(pump::Origin origin);
    // The line's state. A kept stop is written when the line answers again, queued behind the
    // event that told it, so that everyone has heard of the line before the stop goes out.
    void lineChanged(const pump::LineEvent& event);
    // How a stop that had to wait for an event to be told fared: written to an answering pump it
    // ends what was kept; written to a silent one, or refused, it is kept.
    void frameWritten(const pump::Written& written);
    void writeRefused(const pump::Refused& refused);

    bool pending() const { return m_kept.has_value(); }

signals:
    // A stop kept, or the kept one written at last.
    void pendingChanged(bool pending, qint64 atMs);
    // A stop kept because the line is lost (not merely silent).
    void keptWhileLost(pump::Origin origin);

private:
    enum class Line { NeverOpened, Answering, Silent, Lost };

    void keep(pump::Origin origin, qint64 atMs);
    void writeKept();

    EventRouter& m_router;
    Line m_line = Line::NeverOpened;
    std::optional<pump::Origin> m_kept;
    int m_queued = 0; // stops queued and not yet written or refused
};
