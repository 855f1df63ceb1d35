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
    };
    struct Program {
        qsizetype step = 0; // 1-based
        qsizetype steps = 0;
        QString state;      // running, held or paused
    };

    QString version;
    QString device;                // the line's device; empty before one was opened
    QString line = QStringLiteral("closed"); // ok, lost, stale or closed
    std::optional<double> pressure; // MPa, the last current pressure that was a number
    std::optional<double> setFlow;  // ml/min, as the pump last reported it
    std::optional<double> setPressure; // MPa, as the pump last reported it
    bool setpointsConfirmed = false;
    QString pump = QStringLiteral("unknown"); // run or stop: the last such frame written, by anyone
    std::optional<Program> program; // while one runs
    QList<Alarm> alarms;            // active or unacknowledged, newest first
    qint64 eventsDropped = 0;
    qint64 atMs = 0;
    int utcOffsetSeconds = 0;
};
