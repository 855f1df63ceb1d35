#pragma once

#include "events/program_step.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

// A command from the command topic, read and checked before anything is done: its JSON, the
// command's name, its value's range, its pump number, a program's steps.
namespace remote {

// Larger payloads are refused unread.
inline constexpr qsizetype kMaxCommandBytes = 64 * 1024;
// A longer id is refused, and neither answered nor journaled: it would grow both with what a
// client sends.
inline constexpr qsizetype kMaxIdLength = 128;

enum class CommandKind { Run, Stop, SetFlow, SetPressure, AckAlarms, ProgramStart, ProgramStop };

struct Command {
    QJsonValue id;           // a string or a number as sent; null when none
    CommandKind kind = CommandKind::Run;
    QByteArray name;         // the command as sent: "run", "set_flow", ...
    std::optional<double> value; // set_flow and set_pressure
    int pump = 0;            // the number setpoint frames address
    program::Program program; // program_start
};

struct Refusal {
    QJsonValue id; // null when none could be read
    QString error;
};

using Checked = std::variant<Command, Refusal>;

// The payload as a JSON object, or why not: too large, not JSON, not an object, a key repeated in
// any object, an id that is neither a string of at most kMaxIdLength characters nor a number. The
// refusal's id is null unless the id could be read without doubt.
std::variant<QJsonObject, Refusal> commandObject(const QByteArray& payload);
// The id as sent when it is a string of at most kMaxIdLength characters or a number; null for
// anything else.
QJsonValue idOf(const QJsonObject& object);
// The command the object holds, checked whole: its name, no key it does not take, its values.
Checked readCommand(const QJsonObject& object);
// A SHA-256 of the object without its id: the same for the same command sent again, whatever the
// order of its keys.
QByteArray digest(const QJsonObject& object);

// What became of a command carried out: an error, or done (written, or a stop kept for the
// line's return).
struct Outcome {
    std::optional<QString> error;
    bool kept = false;
};

// The reply topic's payloads. kept: a stop the line could not take, written first when it is back.
QByteArray okReply(const QJsonValue& id, bool kept = false);
QByteArray errorReply(const QJsonValue& id, const QString& error);

} // namespace remote
