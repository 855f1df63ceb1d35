/*
 * Sends setpoint frames and raw frames through the sink and remembers, only after a send succeeds,
 * a setpoint's "00.0" text, the program time of a flow write and that the setpoint is ours. A
 * refused send leaves all of it unchanged. reset clears this memory for a new program, and
 * writtenByOthers clears one flag when another writer sets that setpoint.
 */
#include "program/program_writes.h"

#include "link/command_sink.h"
#include "platform/text_rules.h"

#include <QScopedValueRollback>

ProgramWrites::ProgramWrites(CommandSink& sink, std::function<qint64()> pumpNumber)
    : m_sink(sink)
    , m_pumpNumber(std::move(pumpNumber))
{
}

void ProgramWrites::reset()
{
    m_flowText.clear();
    m_pressureText.clear();
    m_flowWrittenAtMs = 0;
    m_flowIsOurs = m_pressureIsOurs = false;
}

bool ProgramWrites::flow(double flow, qint64 atProgramMs)
{
    if (!setpoint(frames::Code::SetFlow, flow))
        return false;
    m_flowText = textrules::pattern00_0(flow);
    m_flowWrittenAtMs = atProgramMs;
    return true;
}

bool ProgramWrites::pressure(double pressure)
{
    if (!setpoint(frames::Code::SetPressure, pressure))
        return false;
    m_pressureText = textrules::pattern00_0(pressure);
    return true;
}

bool ProgramWrites::frame(const QByteArray& frame)
{
    // True only while send runs, and restored on return, so writing() marks frames heard during
    // our own send.
    const QScopedValueRollback writing(m_writing, true);
    return m_sink.send(frame);
}

void ProgramWrites::writtenByOthers(frames::Code code)
{
    (code == frames::Code::SetFlow ? m_flowIsOurs : m_pressureIsOurs) = false;
}

bool ProgramWrites::setpoint(frames::Code code, double value)
{
    if (!frame(frames::setpoint(m_pumpNumber(), code, value)))
        return false;
    (code == frames::Code::SetFlow ? m_flowIsOurs : m_pressureIsOurs) = true;
    return true;
}
