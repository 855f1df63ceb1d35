#include "program/program_runner.h"

#include "link/command_sink.h"
#include "platform/text_rules.h"
#include "program/program_clock.h"
#include "program/program_file.h"

#include <QScopedValueRollback>
#include <algorithm>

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

ProgramRunner::ProgramRunner(ProgramClock& clock, CommandSink& sink, std::function<qint64()> pumpNumber,
                             std::function<std::optional<double>()> reportedFlow, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_sink(sink)
    , m_pumpNumber(std::move(pumpNumber))
    , m_reportedFlow(std::move(reportedFlow))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ProgramRunner::tick);
}

bool ProgramRunner::start(const program::Program& program, const QString& name)
{
    if (m_active || program.isEmpty())
        return false;
    const Shown before = shown();
    m_program = program;
    m_startFlow = startFlow();
    m_step = 0;
    m_clockRunning = false;
    m_heldAtMs = 0;
    m_lineHold = m_alarmHold = m_paused = false;
    m_runWanted = true;
    m_flowText.clear();
    m_pressureText.clear();
    m_flowWrittenAtMs = 0;
    m_flowIsOurs = m_pressureIsOurs = false;

    const Outcome outcome = writeSetpoints();
    if (outcome.written == 0)
        return false;
    m_active = true;
    m_startedAtMs = m_clock.epochMs();
    announce(program::Change::Start, 0, name);
    announce(program::Change::Step, 1, program::stepLine(m_program.step(0)));
    m_originMs = m_clock.nowMs();
    m_clockRunning = true;
    if (outcome.all)
        tick();
    else
        holdForLine(program::kHoldLost);
    notifyIfChanged(before);
    return true;
}

void ProgramRunner::pause()
{
    if (!m_active || m_paused)
        return;
    const Shown before = shown();
    m_paused = true;
    m_runWanted = false;
    stopClock(std::nullopt);
    announce(program::Change::Pause);
    send(frames::kStop);
    notifyIfChanged(before);
}

bool ProgramRunner::resume()
{
    if (!canResume())
        return false;
    const Shown before = shown();
    if (m_paused)
        m_runWanted = true;
    m_alarmHold = m_paused = false;
    const bool wentOn = goOn();
    notifyIfChanged(before);
    return wentOn;
}

void ProgramRunner::stop(program::StopCause cause)
{
    if (!m_active)
        return;
    const Shown before = shown();
    end();
    announce(program::Change::Stop, 0, causeText(program::stopCauseName(cause)));
    send(frames::kStop);
    notifyIfChanged(before);
}

void ProgramRunner::lineLost()
{
    const Shown before = shown();
    holdForLine(program::kHoldLost);
    notifyIfChanged(before);
}

void ProgramRunner::lineStale()
{
    const Shown before = shown();
    holdForLine(program::kHoldStale);
    notifyIfChanged(before);
}

void ProgramRunner::replyAfterLineBack()
{
    if (!m_active || !m_lineHold)
        return;
    const Shown before = shown();
    m_lineHold = false;
    if (!m_alarmHold && !m_paused)
        goOn();
    notifyIfChanged(before);
}

void ProgramRunner::alarmRaised(AlarmKind kind)
{
    const std::optional<frames::Code> code = setpointOf(kind);
    if (!m_active || !code)
        return;
    if (!(*code == frames::Code::SetFlow ? m_flowIsOurs : m_pressureIsOurs))
        return;
    const Shown before = shown();
    holdFor(m_alarmHold, alarms::kindName(kind));
    notifyIfChanged(before);
}

void ProgramRunner::setpointWrittenByOthers(frames::Code code)
{
    if (code == frames::Code::SetFlow)
        m_flowIsOurs = false;
    else if (code == frames::Code::SetPressure)
        m_pressureIsOurs = false;
}

void ProgramRunner::stopFrameWrittenByOthers(program::StopCause cause)
{
    if (!m_active || m_writing)
        return;
    const Shown before = shown();
    end();
    announce(program::Change::Stop, 0, causeText(program::stopCauseName(cause)));
    notifyIfChanged(before);
}

void ProgramRunner::tick()
{
    if (!m_active || !m_clockRunning)
        return;
    const Shown before = shown();
    catchUp(elapsedMs());
    arm();
    notifyIfChanged(before);
}

ProgramRunner::State ProgramRunner::state() const
{
    if (!m_active)
        return State::Idle;
    if (m_paused)
        return State::Paused;
    if (m_lineHold || m_alarmHold)
        return State::Held;
    return State::Running;
}

qint64 ProgramRunner::elapsedMs() const
{
    return m_clockRunning ? std::max<qint64>(0, m_clock.nowMs() - m_originMs) : m_heldAtMs;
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
    if (m_active)
        return m_startFlow;
    return m_reportedFlow ? m_reportedFlow().value_or(0.0) : 0.0;
}

qint64 ProgramRunner::epochNowMs() const
{
    return m_clock.epochMs();
}

std::optional<qint64> ProgramRunner::nextWakeMs() const
{
    if (!m_active || !m_clockRunning)
        return std::nullopt;
    return m_originMs + nextPlannedMs();
}

// The current step's pressure limit (when one is in force), its flow at this moment of program
// time, and run when it is still owed: what the pump must have for the program to go on.
ProgramRunner::Outcome ProgramRunner::writeSetpoints()
{
    Outcome outcome;
    if (const std::optional<double> pressure = m_program.pressureIn(m_step)) {
        if (!writePressure(*pressure))
            return {outcome.written, false};
        ++outcome.written;
    }
    if (!writeFlow(m_program.flowIn(m_step, elapsedMs(), m_startFlow)))
        return {outcome.written, false};
    ++outcome.written;
    if (m_runWanted) {
        if (!send(frames::kRun))
            return {outcome.written, false};
        m_runWanted = false;
        ++outcome.written;
    }
    return outcome;
}

bool ProgramRunner::writeFlow(double flow)
{
    if (!write(frames::setpoint(m_pumpNumber(), frames::Code::SetFlow, flow), frames::Code::SetFlow))
        return false;
    m_flowText = flowText(flow);
    m_flowWrittenAtMs = elapsedMs();
    return true;
}

bool ProgramRunner::writePressure(double pressure)
{
    if (!write(frames::setpoint(m_pumpNumber(), frames::Code::SetPressure, pressure), frames::Code::SetPressure))
        return false;
    m_pressureText = textrules::pattern00_0(pressure);
    return true;
}

bool ProgramRunner::write(const QByteArray& frame, frames::Code code)
{
    if (!send(frame))
        return false;
    (code == frames::Code::SetFlow ? m_flowIsOurs : m_pressureIsOurs) = true;
    return true;
}

bool ProgramRunner::send(const QByteArray& frame)
{
    const QScopedValueRollback writing(m_writing, true);
    return m_sink.send(frame);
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
    while (m_active && m_clockRunning) {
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
    if (step.pressure && textrules::pattern00_0(*step.pressure) != m_pressureText && !writePressure(*step.pressure)) {
        holdForLine(program::kHoldLost);
        return;
    }
    const double flow = step.mode == program::Mode::Step ? step.flow : m_program.step(index - 1).flow;
    if (flowText(flow) != m_flowText && !writeFlow(flow))
        holdForLine(program::kHoldLost);
}

// The step in force at t, with the limit in force there when it differs from the one written,
// then the flow of that moment; never a run frame.
void ProgramRunner::landOn(qsizetype index, qint64 t)
{
    m_step = index;
    announce(program::Change::Step, int(index + 1), program::stepLine(m_program.step(index)));
    const std::optional<double> pressure = m_program.pressureIn(index);
    if (pressure && textrules::pattern00_0(*pressure) != m_pressureText && !writePressure(*pressure)) {
        holdForLine(program::kHoldLost);
        return;
    }
    const double flow = m_program.flowIn(index, t, m_startFlow);
    if (flowText(flow) != m_flowText && !writeFlow(flow))
        holdForLine(program::kHoldLost);
}

void ProgramRunner::finish()
{
    const program::Step& last = m_program.step(m_program.size() - 1);
    if (flowText(last.flow) != m_flowText && last.mode == program::Mode::Ramp && !writeFlow(last.flow)) {
        holdForLine(program::kHoldLost);
        return;
    }
    end();
    announce(program::Change::Finished);
    if (!m_keepRunning)
        send(frames::kStop);
}

void ProgramRunner::writeRamp(qint64 t)
{
    if (m_program.step(m_step).mode != program::Mode::Ramp || t < m_flowWrittenAtMs + kRampWriteGapMs)
        return;
    const double flow = m_program.flowIn(m_step, t, m_startFlow);
    if (flowText(flow) != m_flowText && !writeFlow(flow))
        holdForLine(program::kHoldLost);
}

// The next instant at which something is planned: the step's end, or within a ramp the first
// millisecond at which its "00.0" text differs from the one written, once the gap has passed.
qint64 ProgramRunner::nextPlannedMs() const
{
    const qint64 end = m_program.startMs(m_step + 1);
    if (m_program.step(m_step).mode != program::Mode::Ramp)
        return end;
    const qint64 from = std::max(elapsedMs(), m_flowWrittenAtMs + kRampWriteGapMs);
    if (from >= end)
        return end;
    const auto differs = [this](qint64 t) { return flowText(m_program.flowIn(m_step, t, m_startFlow)) != m_flowText; };
    if (differs(from))
        return from;
    // Along a straight line the rounded value moves one way only: the first change is found
    // by halving.
    qint64 same = from;
    qint64 changed = end;
    while (changed - same > 1) {
        const qint64 middle = same + (changed - same) / 2;
        (differs(middle) ? changed : same) = middle;
    }
    return changed;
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

void ProgramRunner::holdFor(bool& flag, std::string_view cause)
{
    if (!m_active)
        return;
    flag = true;
    stopClock(cause);
}

// Whether the pump still runs after a loss nobody knows: unless paused, the program writes its run
// frame again with the setpoints when it goes on.
void ProgramRunner::holdForLine(std::string_view cause)
{
    if (!m_active)
        return;
    if (!m_paused)
        m_runWanted = true;
    holdFor(m_lineHold, cause);
}

void ProgramRunner::stopClock(std::optional<std::string_view> holdCause)
{
    if (!m_clockRunning)
        return;
    m_heldAtMs = elapsedMs();
    m_clockRunning = false;
    m_timer.stop();
    if (holdCause)
        announce(program::Change::Hold, int(m_step + 1), causeText(*holdCause));
}

// The setpoints again, then the clock from where it stood; held for the line when they cannot go
// out.
bool ProgramRunner::goOn()
{
    if (!writeSetpoints().all) {
        m_lineHold = true;
        return false;
    }
    m_originMs = m_clock.nowMs() - m_heldAtMs;
    m_clockRunning = true;
    announce(program::Change::Continue, int(m_step + 1));
    tick();
    return true;
}

void ProgramRunner::end()
{
    stopClock(std::nullopt);
    m_active = false;
    m_lineHold = m_alarmHold = m_paused = false;
    m_timer.stop();
}

void ProgramRunner::announce(program::Change change, int step, const QString& text)
{
    emit happened(program::Event{change, step, text, m_clock.epochMs()});
}

void ProgramRunner::notifyIfChanged(const Shown& before)
{
    if (!(shown() == before))
        emit stateChanged();
}
