/*
 * Bundles references to every pump listener so that listenToPump can register them all with one
 * router in a single call; the struct holds references only and owns none of them.
 */
#pragma once

class EventRouter;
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
class StopKeeper;
class TimedRunRestart;
class TrendChart;
class ValueLabels;

// Who hears the pump's events, each in its phase (the journal registers itself, first).
struct PumpListeners {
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
    StopKeeper& stops;
    StatusSource& broker;
};

// The bundle is const, but the listeners it refers to stay mutable, since only the references are
// const.
void listenToPump(EventRouter& router, const PumpListeners& to);
