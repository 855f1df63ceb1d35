#pragma once

#include "events/alarm.h"
#include "events/frames.h"
#include "events/program_events.h"
#include "events/program_step.h"
#include "program/program_schedule.h"
#include "program/program_writes.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class CommandSink;
class ProgramClock;

// Carries out a program on a monotonic clock. Every planned instant is counted from the start
// (moved on only by the time held), and the timer is armed afresh for the next one, so a long
// program does not drift. It holds while the line is down or a setpoint it wrote is not
// confirmed, and ends on any stop frame that someone else writes.
class ProgramRunner : public QObject {
    Q_OBJECT
public:
    // Finished is a program that ran to its last step's end: for the window's buttons and the
    // broker it is as Idle.
    enum class State { Idle, Running, Held, Paused, Finished };
    // Why a program is held; a paused one may be held as well (its line lost meanwhile).
    enum class Hold { Line = 1, Alarm = 2 };

    // A ramp writes its flow no more often than this, in program time.
    static constexpr qint64 kRampWriteGapMs = ProgramSchedule::kRampWriteGapMs;
    // The longest the timer sleeps before it looks again.
    static constexpr qint64 kLongestWaitMs = 60'000;

    // sink writes the setpoints, the run frame and the stops (a stop the line cannot take now is
    // kept for its return). pumpNumber is the number setpoint frames address; reportedFlow the set
    // flow the pump last reported, where a first ramp starts.
    ProgramRunner(ProgramClock& clock, CommandSink& sink, std::function<qint64()> pumpNumber,
                  std::function<std::optional<double>()> reportedFlow, QObject* parent = nullptr);

    // The operator's commands. start writes the first step's pressure limit (when it gives one),
    // flow and run; false when nothing went out (the refusal is told by the link's listeners) or
    // a program runs already.
    bool start(const program::Program& program, const QString& name);
    // Holds by hand and writes stop.
    void pause();
    // After a pause: the setpoints and run, then on. After an alarm's hold: the setpoints, then
    // on. False when there is nothing to resume or the line is still down.
    bool resume();
    // Ends the program and writes stop; the journal tells who ended it.
    void stop(program::StopCause cause = program::StopCause::Operator);
    // Whether the pump keeps running at the program's end instead of being stopped.
    void setKeepRunning(bool keep) { m_keepRunning = keep; }

    // What happened on the line. lost and stale hold; the first reply after the line is opened,
    // back or fresh goes on by itself, first writing the current setpoints and, unless paused, the
    // run frame: the pump may have been restarted meanwhile, and a restarted pump stands still.
    void lineLost();
    void lineStale();
    void replyAfterLineBack();
    // One of its frames that had been queued was refused by the line: held as by the line.
    void writeRefused();
    // Holds when the alarm is about a setpoint this program wrote last (flow or pressure).
    void alarmRaised(AlarmKind kind);
    // A flow or pressure frame that another sender wrote: its alarms are no longer the program's.
    void setpointWrittenByOthers(frames::Code code) { m_writes.writtenByOthers(code); }
    // A stop frame that another sender wrote ends a running program.
    void stopFrameWrittenByOthers(program::StopCause cause);

    // The timer's timeout: writes what is due by now, then waits for the next planned instant.
    void tick();

    State state() const { return m_state; }
    bool isRunning() const { return isActive(); }
    bool canResume() const;
    // The run frame is owed and goes out by itself once the line answers.
    bool willRunAgain() const { return isActive() && m_runWanted && m_state != State::Paused && !isHeldBy(Hold::Alarm); }
    const program::Program& program() const { return m_schedule.program(); }
    // What its starter called the program: a file's name, "未保存", or who sent it.
    const QString& name() const { return m_name; }
    // 0-based; the step in force, or the last one after the end.
    qsizetype stepIndex() const { return m_schedule.step(); }
    // Program time: since the start, less the time held.
    qint64 elapsedMs() const;
    qint64 msLeftInStep() const { return m_schedule.msLeftInStep(); }
    qint64 msLeftInProgram() const { return m_schedule.msLeftInProgram(); }
    // Where a first ramp starts: for a running program, what it started from.
    double startFlow() const;
    // Wall-clock times: when the program started, and now.
    qint64 startedAtMs() const { return m_startedAtMs; }
    qint64 epochNowMs() const;
    // The monotonic instant of the next write or step that is planned; nothing while the clock
    // stands still.
    std::optional<qint64> nextWakeMs() const;

signals:
    void happened(const program::Event& event);
    // The state, the step or whether it can be resumed changed.
    void stateChanged();

private:
    // Tells stateChanged when it goes, if what the window shows of the runner changed meanwhile.
    class Notifier;

    bool isActive() const { return m_state == State::Running || m_state == State::Held || m_state == State::Paused; }
    bool isHeldBy(Hold cause) const { return m_holds & int(cause); }
    ProgramSchedule::Outcome writeSetpoints();

    void catchUp(qint64 t);
    void finish();
    void arm();

    void hold(Hold cause, std::string_view name);
    void holdForLine(std::string_view name);
    void stopClock(std::optional<std::string_view> holdCause);
    bool goOn();
    void end(State state);
    void announce(program::Change change, int step = 0, const QString& text = QString());

    ProgramClock& m_clock;
    ProgramWrites m_writes;
    ProgramSchedule m_schedule;
    std::function<std::optional<double>()> m_reportedFlow;
    QTimer m_timer;

    bool m_keepRunning = false;

    State m_state = State::Idle;
    int m_holds = 0; // Hold flags
    bool m_runWanted = false; // the run frame is still to be written

    // The program's clock: program time is now less the origin while it runs, and stands at
    // m_heldAtMs while it does not.
    qint64 m_originMs = 0;
    qint64 m_heldAtMs = 0;
    qint64 m_startedAtMs = 0;
    QString m_name;
};
