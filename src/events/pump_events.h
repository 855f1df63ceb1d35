#pragma once

#include "events/frames.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// What the pump link tells its listeners: plain values, no widgets. Times are milliseconds
// since the epoch (UTC), taken when the link saw the event.
namespace pump {

// What asked for a frame to be written: the poll, one of the operator's commands (the keypad, the
// prompts, run and stop, the timed run's menu), or the panel by itself (AutoStop: a stop at the
// timed run's set time or on high pressure; Program: a time program's setpoints, run and stops),
// or a command from the lab's broker (Remote), whose failures go back to its sender.
enum class Origin { Poll, Keypad, Prompt, RunStop, TimedRun, AutoStop, Program, Remote };

// True for the operator's own commands, whose failures are told in a box.
inline bool isOperators(Origin origin)
{
    return origin == Origin::Keypad || origin == Origin::Prompt || origin == Origin::RunStop
        || origin == Origin::TimedRun;
}

// The line's state:
//   Opened  the port command opened a device
//   Lost    the open line failed (device gone, read or write error), or the panel gave it up
//   Back    the automatic reopen of a lost device succeeded
//   Stale   three polls in a row brought no reply frame while the line was open
//   Fresh   the first reply frame after Stale
// A loss is not also reported as stale; Fresh follows only Stale.
enum class LineState { Opened, Lost, Back, Stale, Fresh };

// The line is open and the pump answers again from this state on: what is written now reaches it.
constexpr bool answersFrom(LineState state)
{
    return state == LineState::Opened || state == LineState::Back || state == LineState::Fresh;
}

// Why the line's state changed.
enum class Cause {
    PortCommand, // the operator's port command opened the line, or released it to reopen it and failed
    LineFailed,  // the device went away, or reading from it failed
    WriteFailed, // a write on the open line failed
    Reopened,    // the lost device is there again
    Unanswered,  // polls went unanswered
    Answered,    // a reply came after unanswered polls
};

// A reply frame that passed the frame check and was applied.
struct Reply {
    QByteArray frame;            // the nine bytes as received
    frames::Code code = frames::Code::CurrentPressure; // the code letter, character 4, whatever it is
    QByteArray pump;             // the pump number field, characters 2 and 3, as received
    QString valueText;           // characters 5 to 8 as they stand (one Latin-1 character a byte)
    QString shownText;           // the value as the window shows it: set values (P, L) by their rule
    std::optional<double> value; // valueText as a number, when it is one
    qint64 atMs = 0;             // when it was received
};

// A frame written to the line (the write was taken by the port).
struct Written {
    QByteArray frame;
    Origin origin = Origin::Poll;
    qint64 atMs = 0;
};

// What became of a write.
enum class WriteResult {
    Written,
    NotOpen, // no line was open: nothing was tried
    Failed,  // the open line refused it; that is also the line's loss
    Queued,  // asked for while an event was being told: written once every listener has heard it
};

// A frame that was not written.
struct Refused {
    QByteArray frame;
    Origin origin = Origin::Poll;
    WriteResult result = WriteResult::NotOpen;
    qint64 atMs = 0;
};

struct LineEvent {
    LineState state = LineState::Opened;
    QString device;
    QString reason; // Lost only
    qint64 atMs = 0;
    Cause cause = Cause::PortCommand;
};

// A port command that opened nothing.
struct PortRefusal {
    enum class Kind {
        InvalidAnswer, // neither a port number nor a device name
        CannotOpen,    // the device (or the number out of range) could not be opened
    };
    Kind kind = Kind::CannotOpen;
    QString subject; // the answer as typed, or the device
    QString reason;  // CannotOpen only
};

} // namespace pump
