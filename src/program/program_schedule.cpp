#include "program/program_schedule.h"

#include "platform/text_rules.h"
#include "program/program_writes.h"

#include <algorithm>

ProgramSchedule::ProgramSchedule(ProgramWrites& writes, std::function<qint64()> elapsedMs,
                                 std::function<void(qsizetype)> stepBegun)
    : m_writes(writes)
    , m_elapsedMs(std::move(elapsedMs))
    , m_stepBegun(std::move(stepBegun))
{
}

void ProgramSchedule::load(const program::Program& program, double startFlow)
{
    m_program = program;
    m_startFlow = startFlow;
    m_step = 0;
}

ProgramSchedule::Outcome ProgramSchedule::writeSetpoints()
{
    Outcome outcome;
    if (const std::optional<double> pressure = m_program.pressureIn(m_step)) {
        if (!m_writes.pressure(*pressure))
            return {outcome.written, false};
        ++outcome.written;
    }
    if (!writeFlow(m_program.flowIn(m_step, m_elapsedMs(), m_startFlow)))
        return {outcome.written, false};
    ++outcome.written;
    return outcome;
}

// Steps passed while the timer slept are not written one by one: the program lands where it
// should be now, as after a hold, with the limit in force there and the flow of that moment.
ProgramSchedule::Due ProgramSchedule::landAt(qint64 t)
{
    qsizetype landing = m_step;
    while (landing + 1 < m_program.size() && t >= m_program.startMs(landing + 1))
        ++landing;
    const bool landingIsOver = t >= m_program.startMs(landing + 1);
    if (landing > m_step + 1 || (landing > m_step && landingIsOver)) {
        enter(landing);
        if (!writePressureWhenChanged(m_program.pressureIn(landing))
            || !writeFlowWhenChanged(m_program.flowIn(landing, t, m_startFlow)))
            return Due::Refused;
    }
    return Due::More;
}

// In order: the step's end and the next one's start, then the ramp's value.
ProgramSchedule::Due ProgramSchedule::advance(qint64 t)
{
    if (t < m_program.startMs(m_step + 1))
        return writeRamp(t) ? Due::Wait : Due::Refused;
    if (m_step + 1 == m_program.size())
        return writeEnd() ? Due::End : Due::Refused;
    return beginStep(m_step + 1) ? Due::More : Due::Refused;
}

// The step's end, or within a ramp the first millisecond at which its "00.0" text differs from
// the one written, once the gap has passed.
qint64 ProgramSchedule::nextPlannedMs() const
{
    if (m_program.step(m_step).mode != program::Mode::Ramp)
        return m_program.startMs(m_step + 1);
    const qint64 from = std::max(m_elapsedMs(), m_writes.flowWrittenAtMs() + kRampWriteGapMs);
    return m_program.nextFlowChangeMs(m_step, from, m_writes.flowText(), m_startFlow);
}

qint64 ProgramSchedule::msLeftInStep() const
{
    if (m_program.isEmpty())
        return 0;
    return std::max<qint64>(0, m_program.startMs(m_step + 1) - m_elapsedMs());
}

qint64 ProgramSchedule::msLeftInProgram() const
{
    if (m_program.isEmpty())
        return 0;
    return std::max<qint64>(0, m_program.totalMs() - m_elapsedMs());
}

void ProgramSchedule::enter(qsizetype index)
{
    m_step = index;
    m_stepBegun(index);
}

// The limit when it changes, then the flow: the step's own, or for a ramp the previous step's,
// which is also a previous ramp's end value when that has not been written yet.
bool ProgramSchedule::beginStep(qsizetype index)
{
    enter(index);
    const program::Step& step = m_program.step(index);
    const double flow = step.mode == program::Mode::Step ? step.flow : m_program.step(index - 1).flow;
    return writePressureWhenChanged(step.pressure) && writeFlowWhenChanged(flow);
}

// A last ramp's end value, which its last planned write may have fallen short of.
bool ProgramSchedule::writeEnd()
{
    const program::Step& last = m_program.step(m_program.size() - 1);
    return last.mode != program::Mode::Ramp || writeFlowWhenChanged(last.flow);
}

bool ProgramSchedule::writeRamp(qint64 t)
{
    if (m_program.step(m_step).mode != program::Mode::Ramp || t < m_writes.flowWrittenAtMs() + kRampWriteGapMs)
        return true;
    return writeFlowWhenChanged(m_program.flowIn(m_step, t, m_startFlow));
}

bool ProgramSchedule::writeFlow(double flow)
{
    return m_writes.flow(flow, m_elapsedMs());
}

bool ProgramSchedule::writeFlowWhenChanged(double flow)
{
    return textrules::pattern00_0(flow) == m_writes.flowText() || writeFlow(flow);
}

bool ProgramSchedule::writePressureWhenChanged(std::optional<double> pressure)
{
    return !pressure || textrules::pattern00_0(*pressure) == m_writes.pressureText() || m_writes.pressure(*pressure);
}
