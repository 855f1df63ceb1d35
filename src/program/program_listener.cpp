#include "program/program_listener.h"

#include "program/program_runner.h"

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
        // Besides the program's own end (which the runner knows as its own), the stops the
        // panel sends by itself while a program runs are those on high pressure.
        m_runner.stopFrameWrittenByOthers(written.origin == pump::Origin::AutoStop ? program::StopCause::High
                                                                                 : program::StopCause::Operator);
    }
}

void ProgramListener::alarmRaised(const Alarm& alarm)
{
    m_runner.alarmRaised(alarm.kind);
}
