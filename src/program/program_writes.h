#pragma once

#include "events/frames.h"

#include <QByteArray>
#include <QString>
#include <functional>

class CommandSink;

// What a program writes to the pump, and what it remembers of it: the "00.0" texts it last wrote,
// when it wrote the flow (program time), and whether it wrote each setpoint last (an alarm about a
// setpoint someone else wrote since is not the program's to answer for).
class ProgramWrites {
public:
    ProgramWrites(CommandSink& sink, std::function<qint64()> pumpNumber);

    // A new program: nothing written yet.
    void reset();

    // False when the line refused it.
    bool flow(double flow, qint64 atProgramMs);
    bool pressure(double pressure);
    // Run or stop.
    bool frame(const QByteArray& frame);

    const QString& flowText() const { return m_flowText; }
    const QString& pressureText() const { return m_pressureText; }
    qint64 flowWrittenAtMs() const { return m_flowWrittenAtMs; }
    bool isOurs(frames::Code code) const { return code == frames::Code::SetFlow ? m_flowIsOurs : m_pressureIsOurs; }
    void writtenByOthers(frames::Code code);
    // Inside a write of ours: a stop frame heard now is the program's own.
    bool writing() const { return m_writing; }

private:
    bool setpoint(frames::Code code, double value);

    CommandSink& m_sink;
    std::function<qint64()> m_pumpNumber;
    QString m_flowText;
    QString m_pressureText;
    qint64 m_flowWrittenAtMs = 0;
    bool m_flowIsOurs = false;
    bool m_pressureIsOurs = false;
    bool m_writing = false;
};
