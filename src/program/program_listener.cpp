#include "program/program_listener.h"

#include "program/program_runner.h"

namespace {

// Besides the program's own end (which the runner knows as its own), the stops the panel sends by
// itself while a program runs are those on high pressure.
program::StopCause stopCause(pump::Origin origin)
{
    switch (origin) {
    case pump::Origin::AutoStop: return program::StopCause::High;
    case pump::Origin::Remote: return program::StopCause::Remote;
    case pump::Origin::Poll:
    case pump::Origin::Keypad:
    case pump::Origin::Prompt:
    case pump::Origin::RunStop:
    case pump::Origin::TimedRun:
    case pump::Origin::Program: break;
    }
    return program::StopCause::Operator;
}

} // namespace

ProgramListener::ProgramListener(ProgramRunner& runner)
    : m_runner(runner)
{
}

void ProgramListener::replyApplied(const pump::Reply&)
{
    // A reply after a loss comes only once the line is back, after staleness only once it is
    // fresh: any reply ends a hold of the line's making.
    m_runner.replyAfterLineBack();
}

void ProgramListener::lineChanged(const pump::LineEvent& event)
{
    if (event.state == pump::LineState::Lost)
        m_runner.lineLost();
    else if (event.state == pump::LineState::Stale)
        m_runner.lineStale();
}

void ProgramListener::frameWritten(const pump::Written& written)
{
    if (written.origin == pump::Origin::Program)
        return;
    const std::optional<frames::Fields> fields = frames::fields(written.frame);
    if (!fields)
        return;
    if (fields->code == frames::Code::SetFlow || fields->code == frames::Code::SetPressure) {
        m_runner.setpointWrittenByOthers(fields->code);
    } else if (written.frame == frames::kStop) {
        m_runner.stopFrameWrittenByOthers(stopCause(written.origin));
    }
}

void ProgramListener::writeRefused(const pump::Refused& refused)
{
    if (refused.origin == pump::Origin::Program)
        m_runner.writeRefused();
}

void ProgramListener::alarmRaised(const Alarm& alarm)
{
    m_runner.alarmRaised(alarm.kind);
}
