#pragma once

#include "events/alarm.h"
#include "events/pump_events.h"

class ProgramRunner;

// What a running program hears: the line's changes (a lost or silent line holds it, the first
// reply after goes on), the frames others write (a stop ends it; a setpoint is no longer the
// program's to answer for), its own frames the line refused after they had waited for an event
// to be told (they hold it, as a refusal at once does), and the alarms (one about its own setpoint
// holds it).
class ProgramListener {
public:
    explicit ProgramListener(ProgramRunner& runner);

    void replyApplied(const pump::Reply& reply);
    void lineChanged(const pump::LineEvent& event);
    void frameWritten(const pump::Written& written);
    void writeRefused(const pump::Refused& refused);
    void alarmRaised(const Alarm& alarm);

private:
    ProgramRunner& m_runner;
};
