#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// What the pump link tells its listeners: plain values, no widgets. Times are milliseconds
// since the epoch (UTC), taken when the link saw the event.
namespace pump {

// What asked for a frame to be written.
enum class Origin { Poll, Keypad, Prompt, RunStop, TimedRun };

// The line's state:
//   Opened  the port command opened a device
//   Lost    the open line failed (device gone, read or write error), or the panel gave it up
//   Back    the automatic reopen of a lost device succeeded
//   Stale   three polls in a row brought no reply frame while the line was open
//   Fresh   the first reply frame after Stale
// A loss is not also reported as stale; Fresh follows only Stale.
enum class LineState { Opened, Lost, Back, Stale, Fresh };

// A reply frame that passed the frame check and was applied.
struct Reply {
    QByteArray frame;            // the nine bytes as received
    char code = 0;               // the code letter, character 4
    QByteArray pump;             // the pump number field, characters 2 and 3, as received
    QString valueText;           // characters 5 to 8 as they stand (one Latin-1 character a byte)
    std::optional<double> value; // valueText as a number, when it is one
    qint64 atMs = 0;             // when it was received
};

// A frame written to the line (the write was taken by the port).
struct Written {
    QByteArray frame;
    Origin origin = Origin::Poll;
    qint64 atMs = 0;
};

struct LineEvent {
    LineState state = LineState::Opened;
    QString device;
    QString reason; // Lost only
    qint64 atMs = 0;
};

} // namespace pump
