#pragma once

#include "link/pump_events.h"

class Menus;
class OperatorMessages;
class ProgramListener;
class PumpAlarms;
class PumpedVolume;
class PumpRunState;
class RecordList;
class RunStateJudge;
class StatusFields;
class StatusSource;
class TimedRunRestart;
class TrendChart;
class ValueLabels;

// Who hears the pump's events, and in which order. The run state first, so that whoever shows it
// hears it settled; the alarms judge a reply before the labels show it (confirmed at once); the
// labels change before the chart takes its sample and the record list takes the value shown; the
// programs, the volume and the timed run's restart after what the operator sees; the broker's
// status last. The journal hears every event before all of these, the stop keeper after them.
class PumpListeners {
public:
    struct Listeners {
        PumpRunState& runState;
        PumpAlarms& alarms;
        ValueLabels& labels;
        RecordList& records;
        TrendChart& chart;
        Menus& menus;
        OperatorMessages& messages;
        StatusFields& status;
        PumpedVolume& volume;
        ProgramListener& programs;
        TimedRunRestart& timedRun;
        RunStateJudge& judge;
        StatusSource& broker;
    };

    explicit PumpListeners(Listeners listeners);

    void replyApplied(const pump::Reply& reply);
    void lineChanged(const pump::LineEvent& event);
    void frameWritten(const pump::Written& written);

private:
    Listeners m_to;
};
