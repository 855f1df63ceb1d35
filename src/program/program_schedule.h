#pragma once

#include "events/program_step.h"

#include <QtGlobal>
#include <functional>
#include <optional>

class ProgramWrites;

// What a running program owes the pump at a moment of program time: the steps begun since, a
// ramp's next value, the end. It writes through ProgramWrites and says when the line refused a
// write, so that the runner holds; when and whether the program runs is the runner's.
class ProgramSchedule {
public:
    // A ramp writes its flow no more often than this, in program time.
    static constexpr qint64 kRampWriteGapMs = 1'500;

    // What a look at the schedule left to the runner.
    enum class Due {
        More,    // a step was entered: look again, unless the program stopped running meanwhile
        Wait,    // nothing more before the next planned instant
        Refused, // a write did not go out: the program stands on the step in force
        End,     // the last step is over and its end value written
    };

    struct Outcome {
        int written = 0;
        bool all = true;
    };

    // elapsedMs is the program time at the moment of asking; stepBegun is told each step the
    // program comes to, after it is the step in force.
    ProgramSchedule(ProgramWrites& writes, std::function<qint64()> elapsedMs,
                    std::function<void(qsizetype)> stepBegun);

    // A new program at its first step; a first ramp starts from startFlow.
    void load(const program::Program& program, double startFlow);

    // The step's pressure limit (when one is in force) and its flow at this moment: what the pump
    // must have for the program to go on.
    Outcome writeSetpoints();
    // At program time t, past steps whose whole time went by while the timer slept: the step in
    // force then, not each one passed. Then advance, one planned thing at a time, until it is
    // no longer More.
    Due landAt(qint64 t);
    Due advance(qint64 t);
    // The program time of the next write or step that is planned.
    qint64 nextPlannedMs() const;

    const program::Program& program() const { return m_program; }
    qsizetype step() const { return m_step; }
    double startFlow() const { return m_startFlow; }
    qint64 msLeftInStep() const;
    qint64 msLeftInProgram() const;

private:
    void enter(qsizetype index);
    bool beginStep(qsizetype index);
    bool writeEnd();
    bool writeRamp(qint64 t);
    bool writeFlow(double flow);
    bool writeFlowWhenChanged(double flow);
    bool writePressureWhenChanged(std::optional<double> pressure);

    ProgramWrites& m_writes;
    std::function<qint64()> m_elapsedMs;
    std::function<void(qsizetype)> m_stepBegun;

    program::Program m_program;
    double m_startFlow = 0;
    qsizetype m_step = 0;
};
