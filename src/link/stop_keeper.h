#pragma once

#include "link/command_sink.h"
#include "link/pump_events.h"

#include <QObject>
#include <optional>

class PumpLink;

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
    explicit StopKeeper(PumpLink& link, QObject* parent = nullptr);

    CommandSink::Outcome stop(pump::Origin origin);
    // The line's state. Connect it after every other listener, so that they hear of the line
    // before the kept stop is written.
    void lineChanged(const pump::LineEvent& event);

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

    PumpLink& m_link;
    Line m_line = Line::NeverOpened;
    std::optional<pump::Origin> m_kept;
};
