#pragma once

#include "events/pump_events.h"
#include "remote/remote_status.h"

#include <functional>

class ProgramRunner;
class PumpAlarms;
class PumpRunState;

// What the status on the broker tells, gathered: the line from the link's events (heard here),
// whether the pump runs from the run state, the setpoints and alarms from the alarms, the program
// from its runner.
class StatusSource {
public:
    StatusSource(QString version, PumpAlarms& alarms, const ProgramRunner& programs, const PumpRunState& runState);

    // The pump's events, heard last: each may change the status, and is told to whoever publishes it.
    void replyApplied(const pump::Reply& reply);
    void lineChanged(const pump::LineEvent& event);
    void frameWritten(const pump::Written& written);
    void onChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // The bridge adds the time and the events dropped.
    RemoteStatus status() const;

private:
    void changed() const;

    QString m_version;
    PumpAlarms& m_alarms;
    const ProgramRunner& m_programs;
    const PumpRunState& m_runState;
    QString m_device;
    QString m_line = QStringLiteral("closed");
    std::optional<double> m_pressure;
    std::function<void()> m_changed;
};
