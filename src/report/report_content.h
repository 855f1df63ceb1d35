#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// What a run report holds, worked out from a journal over a span: plain values, no drawing.
namespace report {

// A moment as the journal wrote it: milliseconds since the epoch and its local offset.
struct Moment {
    qint64 ms = 0;
    int utcOffsetSeconds = 0;
};

// Who ran it, where and with what; empty where the journal does not say.
struct Head {
    QString host;
    QString version;
    QString user;
    QStringList devices; // each path opened, with the USB identity where the journal has one
};

struct Summary {
    Moment start;
    Moment end;
    qint64 runningMs = 0;  // the pump commanded to run, on a line that answered
    qint64 unknownMs = 0;  // nobody knows whether it ran
    int lineDownCount = 0; // the line lost or silent
    qint64 lineDownMs = 0;
    double volumeMl = 0;
    // The current pressure readings that stood while the pump was commanded to run; the mean is
    // weighted by how long each stood.
    std::optional<double> pressureMin;
    std::optional<double> pressureMean;
    std::optional<double> pressureMax;
};

// A flow ('L') or pressure ('P') value written to the pump.
struct Written {
    Moment at;
    char letter = 'L';
    double value = 0;
};

struct SetValues {
    int flowWritten = 0;
    int flowConfirmed = 0;
    int pressureWritten = 0;
    int pressureConfirmed = 0;
    std::vector<Written> unconfirmed; // the first kMaxListed of them
    int unconfirmedNotListed = 0;
};

struct StepRow {
    int number = 0;
    Moment plannedStart; // the program's start and the planned lengths of the steps before
    double minutes = 0;
    Moment start;
    std::optional<Moment> end; // nothing while it still ran at the span's end
    qint64 heldMs = 0;
    QStringList holdCauses;
    double flowFrom = 0; // a ramp's start; the flow itself for a step
    double flowTo = 0;
    bool ramp = false;
    std::optional<double> confirmedFlow; // the last set flow the pump reported in the step
    std::optional<double> pressureLimit; // in force during the step
    std::optional<double> pressureMin;
    std::optional<double> pressureMax;
    double volumeMl = 0;
};

struct ProgramRun {
    QString name;
    Moment start;
    std::vector<StepRow> steps;
    // finished, stop and the journal's cause, or nothing while it still ran at the span's end
    QString ending;
    bool finished = false;
};

struct AlarmRow {
    Moment raised;
    QByteArray kind;
    QString message;
    std::optional<Moment> acknowledged;
    std::optional<Moment> cleared;
};

// A value line as (ms, value) points; NaN breaks it.
struct Point {
    qint64 ms = 0;
    double value = 0;
};

// The history's two panes over the span, reduced for a chart of `columns` columns.
struct Panes {
    qint64 fromMs = 0;
    qint64 toMs = 0;
    struct Column {
        float min = 0;
        float max = 0;
        bool any = false;
        bool breakBefore = false; // the line was lost or silent since the reading before
    };
    std::vector<Column> pressure;
    std::vector<Point> setPressure; // steps, as the pump confirmed them
    std::vector<Point> setFlow;
    std::vector<Point> plan;        // the programs' planned flow
};

struct JournalFacts {
    QString fileName;
    qint64 bytes = 0;     // from the first byte to the end of the last whole line read
    QByteArray sha256;    // hex, of exactly those bytes
};

struct Content {
    Head head;
    Summary summary;
    SetValues setValues;
    std::vector<ProgramRun> programs;
    std::vector<AlarmRow> alarms; // the first kMaxListed raised in the span
    int alarmsNotListed = 0;
    Panes panes;
    JournalFacts journal;
};

// Lists beyond this many rows say how many more there were instead.
inline constexpr int kMaxListed = 500;

} // namespace report
