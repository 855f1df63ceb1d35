#pragma once

#include "events/pump_events.h"

#include <QString>

class AlarmList;

// The line's alarms: lost from a loss until the line is back or opened again, stale from three
// unanswered polls until a reply comes, the line is lost or opened again.
class LineAlarms {
public:
    explicit LineAlarms(AlarmList& alarms);

    // reason: what the loss message tells (Lost only).
    void lineChanged(pump::LineState state, const QString& reason, qint64 atMs);

private:
    AlarmList& m_alarms;
};
