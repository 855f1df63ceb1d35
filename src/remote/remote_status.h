#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// What the panel's status on the broker says, as plain values: the bridge turns it into the
// retained status document.
struct RemoteStatus {
    struct Alarm {
        QString kind; // the journal's name of the kind
        QString message;
        bool active = false;
        bool acknowledged = false;
        bool operator==(const Alarm&) const = default;
    };
    struct Program {
        qsizetype step = 0; // 1-based
        qsizetype steps = 0;
        QString state;      // running, held or paused
        bool operator==(const Program&) const = default;
    };

    QString version;
    QString device;                // the line's device; empty before one was opened
    QString line = QStringLiteral("closed"); // ok, lost, stale or closed
    std::optional<double> pressure; // MPa, the last current pressure that was a number
    std::optional<double> setFlow;  // ml/min, as the pump last reported it
    std::optional<double> setPressure; // MPa, as the pump last reported it
    bool setpointsConfirmed = false;
    // run, stop, or unknown: before the first run or stop frame, and from a loss that followed a run
    // frame until run or stop is written again on an answering line.
    QString pump = QStringLiteral("unknown");
    std::optional<Program> program; // while one runs
    QList<Alarm> alarms;            // active or unacknowledged, newest first
    qint64 eventsDropped = 0;
    // When it was taken: not part of what changed.
    qint64 atMs = 0;
    int utcOffsetSeconds = 0;

    bool sameStateAs(const RemoteStatus& other) const
    {
        return version == other.version && device == other.device && line == other.line && pressure == other.pressure
               && setFlow == other.setFlow && setPressure == other.setPressure
               && setpointsConfirmed == other.setpointsConfirmed && pump == other.pump && program == other.program
               && alarms == other.alarms && eventsDropped == other.eventsDropped;
    }
};
