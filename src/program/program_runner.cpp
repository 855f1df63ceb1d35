#include "program/program_runner.h"

#include "platform/text_rules.h"
#include "program/program_clock.h"
#include "program/program_file.h"

#include <algorithm>
#include <tuple>

namespace {

QString flowText(double flow)
{
    return textrules::pattern00_0(flow);
}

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
    ~Notifier()
    {
        if (shown() != m_before)
            emit m_runner.stateChanged();
    }
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

private:
    using Shown = std::tuple<State, qsizetype, bool>;
    Shown shown() const { return {m_runner.m_state, m_runner.m_step, m_runner.canResume()}; }

    ProgramRunner& m_runner;
    Shown m_before;
};

ProgramRunner::ProgramRunner(ProgramClock& clock, CommandSink& sink, std::function<qint64()> pumpNumber,
                             std::function<std::optional<double>()> reportedFlow, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_writes(sink, std::move(pumpNumber))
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
    m_program = program;
    m_startFlow = startFlow();
    m_step = 0;
    m_heldAtMs = 0;
    m_holds = 0;
    m_runWanted = true;
    m_writes.reset();

    const Outcome outcome = writeSetpoints();
    if (outcome.written == 0)
        return false;
    m_startedAtMs = m_clock.epochMs();
    announce(program::Change::Start, 0, name);
    announce(program::Change::Step, 1, program::stepLine(m_program.step(0)));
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
    if (m_state == State::Paused)
        m_runWanted = true;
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

void ProgramRunner::replyAfterLineBack()
{
    if (!isActive() || !isHeldBy(Hold::Line))
        return;
    const Notifier notify(*this);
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
    return m_state == State::Running ? std::max<qint64>(0, m_clock.nowMs() - m_originMs) : m_heldAtMs;
}

qint64 ProgramRunner::msLeftInStep() const
{
    if (m_program.isEmpty())
        return 0;
    return std::max<qint64>(0, m_program.startMs(m_step + 1) - elapsedMs());
}

qint64 ProgramRunner::msLeftInProgram() const
{
    if (m_program.isEmpty())
        return 0;
    return std::max<qint64>(0, m_program.totalMs() - elapsedMs());
}

double ProgramRunner::startFlow() const
{
    if (isActive())
        return m_startFlow;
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
    return m_originMs + nextPlannedMs();
}

// The current step's pressure limit (when one is in force), its flow at this moment of program
// time, and run when it is still owed: what the pump must have for the program to go on.
ProgramRunner::Outcome ProgramRunner::writeSetpoints()
{
    Outcome outcome;
    if (const std::optional<double> pressure = m_program.pressureIn(m_step)) {
        if (!m_writes.pressure(*pressure))
            return {outcome.written, false};
        ++outcome.written;
    }
    if (!writeFlow(m_program.flowIn(m_step, elapsedMs(), m_startFlow)))
        return {outcome.written, false};
    ++outcome.written;
    if (m_runWanted) {
        if (!m_writes.frame(frames::kRun))
            return {outcome.written, false};
        m_runWanted = false;
        ++outcome.written;
    }
    return outcome;
}

// Everything planned up to program time t, in order: step ends and starts, then the ramp's
// value. Steps whose whole time went by while the timer slept are not written one by one: the
// program lands where it should be now, as after a hold. A write the line refuses holds the
// program where it stands.
void ProgramRunner::catchUp(qint64 t)
{
    qsizetype landing = m_step;
    while (landing + 1 < m_program.size() && t >= m_program.startMs(landing + 1))
        ++landing;
    const bool landingIsOver = t >= m_program.startMs(landing + 1);
    if (landing > m_step + 1 || (landing > m_step && landingIsOver))
        landOn(landing, t);
    while (m_state == State::Running) {
        if (t < m_program.startMs(m_step + 1)) {
            writeRamp(t);
            return;
        }
        if (m_step + 1 == m_program.size()) {
            finish();
            return;
        }
        beginStep(m_step + 1);
    }
}

// The limit when it changes, then the flow: the step's own, or for a ramp the previous step's,
// which is also a previous ramp's end value when that has not been written yet.
void ProgramRunner::beginStep(qsizetype index)
{
    const program::Step& step = m_program.step(index);
    m_step = index;
    announce(program::Change::Step, int(index + 1), program::stepLine(step));
    if (step.pressure && textrules::pattern00_0(*step.pressure) != m_writes.pressureText()
        && !m_writes.pressure(*step.pressure)) {
        holdForLine(program::kHoldLost);
        return;
    }
    const double flow = step.mode == program::Mode::Step ? step.flow : m_program.step(index - 1).flow;
    if (flowText(flow) != m_writes.flowText() && !writeFlow(flow))
        holdForLine(program::kHoldLost);
}

// The step in force at t, with the limit in force there when it differs from the one written,
// then the flow of that moment; never a run frame.
void ProgramRunner::landOn(qsizetype index, qint64 t)
{
    m_step = index;
    announce(program::Change::Step, int(index + 1), program::stepLine(m_program.step(index)));
    const std::optional<double> pressure = m_program.pressureIn(index);
    if (pressure && textrules::pattern00_0(*pressure) != m_writes.pressureText() && !m_writes.pressure(*pressure)) {
        holdForLine(program::kHoldLost);
        return;
    }
    const double flow = m_program.flowIn(index, t, m_startFlow);
    if (flowText(flow) != m_writes.flowText() && !writeFlow(flow))
        holdForLine(program::kHoldLost);
}

void ProgramRunner::finish()
{
    const program::Step& last = m_program.step(m_program.size() - 1);
    if (flowText(last.flow) != m_writes.flowText() && last.mode == program::Mode::Ramp && !writeFlow(last.flow)) {
        holdForLine(program::kHoldLost);
        return;
    }
    end(State::Finished);
    announce(program::Change::Finished);
    if (!m_keepRunning)
        m_writes.frame(frames::kStop);
}

void ProgramRunner::writeRamp(qint64 t)
{
    if (m_program.step(m_step).mode != program::Mode::Ramp || t < m_writes.flowWrittenAtMs() + kRampWriteGapMs)
        return;
    const double flow = m_program.flowIn(m_step, t, m_startFlow);
    if (flowText(flow) != m_writes.flowText() && !writeFlow(flow))
        holdForLine(program::kHoldLost);
}

// The next instant at which something is planned: the step's end, or within a ramp the first
// millisecond at which its "00.0" text differs from the one written, once the gap has passed.
qint64 ProgramRunner::nextPlannedMs() const
{
    if (m_program.step(m_step).mode != program::Mode::Ramp)
        return m_program.startMs(m_step + 1);
    const qint64 from = std::max(elapsedMs(), m_writes.flowWrittenAtMs() + kRampWriteGapMs);
    return m_program.nextFlowChangeMs(m_step, from, m_writes.flowText(), m_startFlow);
}

void ProgramRunner::arm()
{
    const std::optional<qint64> wake = nextWakeMs();
    if (!wake) {
        m_timer.stop();
        return;
    }
    m_timer.start(int(std::clamp<qint64>(*wake - m_clock.nowMs(), 0, kLongestWaitMs)));
}

void ProgramRunner::hold(Hold cause, std::string_view name)
{
    if (!isActive())
        return;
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
        announce(program::Change::Hold, int(m_step + 1), causeText(*holdCause));
}

// The setpoints again, then the clock from where it stood; held for the line when they cannot go
// out.
bool ProgramRunner::goOn()
{
    if (!writeSetpoints().all) {
        m_holds |= int(Hold::Line);
        return false;
    }
    m_originMs = m_clock.nowMs() - m_heldAtMs;
    m_state = State::Running;
    announce(program::Change::Continue, int(m_step + 1));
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
