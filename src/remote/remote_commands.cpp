/*
 * Carries out each checked command kind. Run, stop and the setpoints become frames through send,
 * which turns the sink's outcome into a reply outcome. Acknowledging alarms is done at once,
 * stamped with the wall clock. Program start and stop go to the program runner after their own
 * checks. An Outcome with no error means done.
 */
#include "remote/remote_commands.h"

#include "alarms/alarm_list.h"
#include "events/frames.h"
#include "events/setpoint_limits.h"
#include "link/command_sink.h"
#include "program/program_runner.h"
#include "program/run_exclusion.h"

#include <QDateTime>

RemoteCommands::RemoteCommands(CommandSink& sink, AlarmList& alarms, ProgramRunner& programs,
                               const RunExclusion& exclusion)
    : m_sink(sink)
    , m_alarms(alarms)
    , m_programs(programs)
    , m_exclusion(exclusion)
{
}

RemoteCommands::Outcome RemoteCommands::carryOut(const remote::Command& command)
{
    using remote::CommandKind;
    switch (command.kind) {
    case CommandKind::Run: return send(frames::kRun);
    case CommandKind::Stop: return send(frames::kStop);
    // command.value is set by readCommand for both setpoint kinds, so dereferencing it relies on
    // the command having come from there.
    case CommandKind::SetFlow: return send(frames::setpoint(command.pump, frames::Code::SetFlow, *command.value));
    case CommandKind::SetPressure:
        return send(frames::setpoint(command.pump, frames::Code::SetPressure, *command.value));
    case CommandKind::AckAlarms:
        m_alarms.acknowledgeAll(QDateTime::currentMSecsSinceEpoch());
        return {};
    case CommandKind::ProgramStart: return startProgram(command.program);
    case CommandKind::ProgramStop: return stopProgram();
    }
    // Reached only for a value outside the enum.
    return {};
}

RemoteCommands::Outcome RemoteCommands::send(const QByteArray& frame)
{
    // Written and Queued both count as done. Kept is done, with kept set for the reply. Refused,
    // or any other value, becomes the not-sent error.
    switch (m_sink.put(frame)) {
    case CommandSink::Outcome::Written:
    case CommandSink::Outcome::Queued: return {};
    case CommandSink::Outcome::Kept: return {std::nullopt, true};
    case CommandSink::Outcome::Refused: break;
    }
    return {limits::notSent()};
}

RemoteCommands::Outcome RemoteCommands::startProgram(const program::Program& program)
{
    // Like 开始 in the program window: a timed run and a program would both drive the pump.
    if (const std::optional<QString> refusal = m_exclusion.refusesProgram())
        return {*refusal};
    // Checked after the exclusion: a second program is refused rather than replacing the running
    // one.
    if (m_programs.isRunning())
        return {QStringLiteral("程序运行中，不能再开始程序")};
    // start returning false is reported as not sent.
    return m_programs.start(program, QStringLiteral("远程命令")) ? Outcome() : Outcome{limits::notSent()};
}

RemoteCommands::Outcome RemoteCommands::stopProgram()
{
    // Stopping when no program runs is an error, not a silent success.
    if (!m_programs.isRunning())
        return {QStringLiteral("没有运行中的程序")};
    m_programs.stop(program::StopCause::Remote);
    return {};
}
