#pragma once

#include "link/pump_events.h"
#include "remote/remote_status.h"

class ProgramRunner;
class PumpAlarms;
class PumpRunState;

// What the status on the broker tells, gathered: the line from the link's events (heard here),
// whether the pump runs from the run state, the setpoints and alarms from the alarms, the program
// from its runner.
class StatusSource {
public:
    StatusSource(QString version, PumpAlarms& alarms, const ProgramRunner& programs, const PumpRunState& runState);

    void replyApplied(const pump::Reply& reply);
    void lineChanged(const pump::LineEvent& event);

    // The bridge adds the time and the events dropped.
    RemoteStatus status() const;

private:
    QString m_version;
    PumpAlarms& m_alarms;
    const ProgramRunner& m_programs;
    const PumpRunState& m_runState;
    QString m_device;
    QString m_line = QStringLiteral("closed");
    std::optional<double> m_pressure;
};
