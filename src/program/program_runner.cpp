/*
 * Drives a program through ProgramSchedule on a ProgramClock: start writes the first setpoints and
 * run, then tick writes everything due by program time and arms a single-shot timer for the next
 * planned instant. Program time is nowMs less m_originMs while running, and stays frozen at
 * m_heldAtMs otherwise; goOn moves the origin by the time held. Holds are flags for the line and
 * for alarms that stop the clock. A line hold clears on the next reply, an alarm hold only through
 * resume. Each entry point wraps its changes in a Notifier, which emits stateChanged at most once.
 */
#include "program/program_runner.h"

#include "events/program_file.h"
#include "program/program_clock.h"

#include <algorithm>
#include <tuple>

namespace {

QString causeText(std::string_view cause)
{
    return QString::fromLatin1(cause.data(), qsizetype(cause.size()));
}

// The setpoint an alarm of this kind is about; nothing for the other kinds.
std::optional<frames::Code> setpointOf(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::UnconfirmedFlow:
    case AlarmKind::MismatchFlow:
        return frames::Code::SetFlow;
    case AlarmKind::UnconfirmedPressure:
    case AlarmKind::MismatchPressure:
        return frames::Code::SetPressure;
    default:
        return std::nullopt;
    }
}

} // namespace

// What the window shows of the runner: stateChanged is told when any of it changed.
class ProgramRunner::Notifier {
public:
    explicit Notifier(ProgramRunner& runner)
        : m_runner(runner)
        , m_before(shown())
    {
    }
    // The comparison runs at scope exit, so a method that changes several things emits at most one
    // stateChanged.
    ~Notifier()
    {
        if (shown() != m_before)
            emit m_runner.stateChanged();
    }
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

private:
    using Shown = std::tuple<State, qsizetype, bool>;
    // Only the state, the step index and canResume are compared; any other change emits nothing
    // unless it moves one of these.
    Shown shown() const { return {m_runner.m_state, m_runner.stepIndex(), m_runner.canResume()}; }

    ProgramRunner& m_runner;
    Shown m_before;
};

ProgramRunner::ProgramRunner(ProgramClock& clock, CommandSink& sink, std::function<qint64()> pumpNumber,
                             std::function<std::optional<double>()> reportedFlow, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_writes(sink, std::move(pumpNumber))
    , m_schedule(m_writes, [this] { return elapsedMs(); },
                 [this](qsizetype index) {
                     announce(program::Change::Step, int(index + 1), program::stepLine(program().step(index)));
                 })
    , m_reportedFlow(std::move(reportedFlow))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ProgramRunner::tick);
}

bool ProgramRunner::start(const program::Program& program, const QString& name)
{
    if (isActive() || program.isEmpty())
        return false;
    const Notifier notify(*this);
    // load reads startFlow() while the runner is still inactive, so the first ramp starts from the
    // pump's reported flow.
    m_schedule.load(program, startFlow());
    m_heldAtMs = 0;
    m_holds = 0;
    // Run is owed from the start; writeSetpoints sends it only after every setpoint went out.
    m_runWanted = true;
    m_writes.reset();

    const ProgramSchedule::Outcome outcome = writeSetpoints();
    if (outcome.written == 0)
        return false;
    m_startedAtMs = m_clock.epochMs();
    m_name = name;
    announce(program::Change::Start, 0, name);
    announce(program::Change::Step, 1, program::stepLine(program.step(0)));
    // The origin is set after the writes, so program time 0 begins now. When some setpoints did
    // not go out, the program starts held for the line.
    m_originMs = m_clock.nowMs();
    m_state = State::Running;
    if (outcome.all)
        tick();
    else
        holdForLine(program::kHoldLost);
    return true;
}

void ProgramRunner::pause()
{
    if (!isActive() || m_state == State::Paused)
        return;
    const Notifier notify(*this);
    m_runWanted = false;
    // stopClock freezes program time at m_heldAtMs. Passing no cause leaves out the Hold
    // announcement, since Pause is announced instead.
    stopClock(std::nullopt);
    m_state = State::Paused;
    announce(program::Change::Pause);
    m_writes.frame(frames::kStop);
}

bool ProgramRunner::canResume() const
{
    return isActive() && !isHeldBy(Hold::Line) && (m_state == State::Paused || isHeldBy(Hold::Alarm));
}

bool ProgramRunner::resume()
{
    if (!canResume())
        return false;
    const Notifier notify(*this);
    // Only a pause owes the run frame again; an alarm hold leaves m_runWanted as it was.
    if (m_state == State::Paused)
        m_runWanted = true;
    // All holds are cleared and the state set to Held, so goOn either runs or falls back into a
    // line hold.
    m_holds = 0;
    m_state = State::Held;
    return goOn();
}

void ProgramRunner::stop(program::StopCause cause)
{
    if (!isActive())
        return;
    const Notifier notify(*this);
    end(State::Idle);
    announce(program::Change::Stop, 0, causeText(program::stopCauseName(cause)));
    m_writes.frame(frames::kStop);
}

void ProgramRunner::lineLost()
{
    const Notifier notify(*this);
    holdForLine(program::kHoldLost);
}

void ProgramRunner::lineStale()
{
    const Notifier notify(*this);
    holdForLine(program::kHoldStale);
}

void ProgramRunner::writeRefused()
{
    const Notifier notify(*this);
    holdForLine(program::kHoldLost);
}

void ProgramRunner::replyAfterLineBack()
{
    if (!isActive() || !isHeldBy(Hold::Line))
        return;
    const Notifier notify(*this);
    // Only the line flag goes. An alarm hold that came meanwhile keeps the program held, and a
    // paused program stays paused.
    m_holds &= ~int(Hold::Line);
    if (m_state == State::Held && !m_holds)
        goOn();
}

void ProgramRunner::alarmRaised(AlarmKind kind)
{
    const std::optional<frames::Code> code = setpointOf(kind);
    if (!isActive() || !code || !m_writes.isOurs(*code))
        return;
    const Notifier notify(*this);
    hold(Hold::Alarm, alarms::kindName(kind));
}

void ProgramRunner::stopFrameWrittenByOthers(program::StopCause cause)
{
    if (!isActive() || m_writes.writing())
        return;
    const Notifier notify(*this);
    end(State::Idle);
    announce(program::Change::Stop, 0, causeText(program::stopCauseName(cause)));
}

void ProgramRunner::tick()
{
    if (m_state != State::Running)
        return;
    const Notifier notify(*this);
    catchUp(elapsedMs());
    arm();
}

qint64 ProgramRunner::elapsedMs() const
{
    // While running, an origin of 1 000 and a now of 4 500 give 3 500 ms; otherwise this is the
    // value stopClock froze.
    return m_state == State::Running ? std::max<qint64>(0, m_clock.nowMs() - m_originMs) : m_heldAtMs;
}

double ProgramRunner::startFlow() const
{
    if (isActive())
        return m_schedule.startFlow();
    return m_reportedFlow ? m_reportedFlow().value_or(0.0) : 0.0;
}

qint64 ProgramRunner::epochNowMs() const
{
    return m_clock.epochMs();
}

std::optional<qint64> ProgramRunner::nextWakeMs() const
{
    if (m_state != State::Running)
        return std::nullopt;
    return m_originMs + m_schedule.nextPlannedMs();
}

// The setpoints of the moment, and run when it is still owed: what the pump must have for the
// program to go on.
ProgramSchedule::Outcome ProgramRunner::writeSetpoints()
{
    ProgramSchedule::Outcome outcome = m_schedule.writeSetpoints();
    // The run frame follows only when every setpoint went out. If run itself cannot be written,
    // all becomes false and run stays owed.
    if (!outcome.all || !m_runWanted)
        return outcome;
    if (!m_writes.frame(frames::kRun))
        return {outcome.written, false};
    m_runWanted = false;
    ++outcome.written;
    return outcome;
}

// Everything planned up to program time t, in order, for as long as the program runs: a step's
// listeners or writes may end or hold it meanwhile. A write the line refuses holds the program
// where it stands.
void ProgramRunner::catchUp(qint64 t)
{
    ProgramSchedule::Due due = m_schedule.landAt(t);
    while (due == ProgramSchedule::Due::More && m_state == State::Running)
        due = m_schedule.advance(t);
    if (due == ProgramSchedule::Due::Refused)
        holdForLine(program::kHoldLost);
    else if (due == ProgramSchedule::Due::End)
        finish();
}

void ProgramRunner::finish()
{
    end(State::Finished);
    announce(program::Change::Finished);
    // With keep-running set, no stop is written at the end.
    if (!m_keepRunning)
        m_writes.frame(frames::kStop);
}

void ProgramRunner::arm()
{
    const std::optional<qint64> wake = nextWakeMs();
    if (!wake) {
        m_timer.stop();
        return;
    }
    // The wait is clamped to 0 to kLongestWaitMs. A wake further off is reached through several
    // sleeps, each tick reading the clock again.
    m_timer.start(int(std::clamp<qint64>(*wake - m_clock.nowMs(), 0, kLongestWaitMs)));
}

void ProgramRunner::hold(Hold cause, std::string_view name)
{
    if (!isActive())
        return;
    // Flags accumulate. Only a running program stops its clock and announces the hold, so a paused
    // program keeps its Paused state.
    m_holds |= int(cause);
    if (m_state == State::Running) {
        stopClock(name);
        m_state = State::Held;
    }
}

// Whether the pump still runs after a loss nobody knows: unless paused, the program writes its run
// frame again with the setpoints when it goes on.
void ProgramRunner::holdForLine(std::string_view name)
{
    if (!isActive())
        return;
    if (m_state != State::Paused)
        m_runWanted = true;
    hold(Hold::Line, name);
}

void ProgramRunner::stopClock(std::optional<std::string_view> holdCause)
{
    if (m_state != State::Running)
        return;
    m_heldAtMs = elapsedMs();
    m_timer.stop();
    if (holdCause)
        announce(program::Change::Hold, int(stepIndex() + 1), causeText(*holdCause));
}

// The setpoints again, then the clock from where it stood; held for the line when they cannot go
// out.
bool ProgramRunner::goOn()
{
    if (!writeSetpoints().all) {
        // A failed write puts the line flag back while the state stays Held, so the next reply
        // tries again.
        m_holds |= int(Hold::Line);
        return false;
    }
    // Moving the origin by the held time keeps program time continuous: held at 30 000 ms with now
    // at 100 000 gives origin 70 000, so elapsed reads 30 000 again.
    m_originMs = m_clock.nowMs() - m_heldAtMs;
    m_state = State::Running;
    announce(program::Change::Continue, int(stepIndex() + 1));
    tick();
    return true;
}

void ProgramRunner::end(State state)
{
    stopClock(std::nullopt);
    m_state = state;
    m_holds = 0;
    m_timer.stop();
}

void ProgramRunner::announce(program::Change change, int step, const QString& text)
{
    emit happened(program::Event{change, step, text, m_clock.epochMs()});
}
