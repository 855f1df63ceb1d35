#pragma once

#include "remote/remote_command.h"

#include <QString>
#include <optional>

class AlarmList;
class CommandSink;
class ProgramRunner;
class RunExclusion;

// Carries out a checked remote command on the panel, as the operator's own would be, without
// message boxes: frames through the remote origin's sink, the alarms acknowledged, a program
// started or stopped. What it answers is the reply's error, or done (a stop perhaps kept).
class RemoteCommands {
public:
    using Outcome = remote::Outcome;

    RemoteCommands(CommandSink& sink, AlarmList& alarms, ProgramRunner& programs, const RunExclusion& exclusion);

    Outcome carryOut(const remote::Command& command);

private:
    Outcome send(const QByteArray& frame);
    Outcome startProgram(const program::Program& program);
    Outcome stopProgram();

    CommandSink& m_sink;
    AlarmList& m_alarms;
    ProgramRunner& m_programs;
    const RunExclusion& m_exclusion;
};
