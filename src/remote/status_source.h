#pragma once

#include "link/pump_events.h"
#include "remote/remote_status.h"

class ProgramRunner;
class PumpAlarms;

// What the status on the broker tells, gathered: the line and the pump from the link's events
// (heard here), the setpoints and alarms from the alarms, the program from its runner.
class StatusSource {
public:
    StatusSource(QString version, PumpAlarms& alarms, const ProgramRunner& programs);

    void replyApplied(const pump::Reply& reply);
    void lineChanged(const pump::LineEvent& event);
    void frameWritten(const pump::Written& written);

    // The bridge adds the time and the events dropped.
    RemoteStatus status() const;

private:
    QString m_version;
    PumpAlarms& m_alarms;
    const ProgramRunner& m_programs;
    QString m_device;
    QString m_line = QStringLiteral("closed");
    std::optional<double> m_pressure;
    QString m_pump = QStringLiteral("unknown");
};
