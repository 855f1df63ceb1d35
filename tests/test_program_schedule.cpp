/*
 * Tests for the program schedule and runner when a write is refused or a step listener ends the
 * run. Each program is built by putting the program header line before the given CSV steps and
 * parsing it, and a parse refusal stops the whole run. The schedule test sets elapsed time itself,
 * calls landAt, then calls advance until the result is no longer More. It then checks the step the
 * schedule stands on, the last step reported begun and the last frame in the recording sink. The
 * runner test moves a settable clock and lets a listener pause or stop the run during one tick's
 * catch-up.
 */
#include "events/program_file.h"
#include "program/program_clock.h"
#include "program/program_runner.h"
#include "program/program_schedule.h"
#include "program/program_writes.h"
#include "support/recording_sink.h"

#include <QtTest>

namespace {

// Both the monotonic and the wall reading come from the one settable field, so assigning now moves
// time for everything the runner reads.
class FakeClock final : public ProgramClock {
public:
    qint64 nowMs() const override { return now; }
    qint64 epochMs() const override { return now; }
    qint64 now = 0;
};

program::Program programOf(const QByteArray& steps)
{
    // The header line must come first for the parse to accept the steps, which follow it
    // unchanged.
    const auto parsed = program::parseProgram(QByteArray(program::kHeader) + '\n' + steps);
    // A refused program means the test data is wrong, not that the code under test failed, so the
    // whole run stops and reports the refusal's line and reason.
    if (const auto* refusal = std::get_if<program::FileRefusal>(&parsed))
        qFatal("bad test program, line %d: %s", refusal->line, qPrintable(refusal->reason));
    return std::get<program::Program>(parsed);
}

QByteArray flowFrame(double flow)
{
    // This is the frame expected for a flow write to pump 1, and the last frame in the sink is
    // compared against it.
    return frames::setpoint(1, frames::Code::SetFlow, flow);
}

} // namespace

class TestProgramSchedule : public QObject {
    Q_OBJECT
private slots:
    void refusedWriteStandsOnTheStepInForce_data();
    void refusedWriteStandsOnTheStepInForce();
    void catchUpEndsWhenAStepListenerEndsTheRun_data();
    void catchUpEndsWhenAStepListenerEndsTheRun();
};

void TestProgramSchedule::refusedWriteStandsOnTheStepInForce_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<qint64>("beforeMs"); // a look with the line open first; -1 for none
    QTest::addColumn<qint64>("atMs");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("due");
    QTest::addColumn<qsizetype>("step");
    QTest::addColumn<double>("lastFlow");

    using Due = ProgramSchedule::Due;
    // In these rows step 1 is in force by 70 000 ms and step 2 by 130 000 ms, as the expected
    // steps show.
    const QByteArray two = "1,5,,step\n1,6,,step\n";
    const QByteArray three = "1,5,,step\n1,6,,step\n1,7,,step\n";
    // The ramp rows first look at 60 000 ms with the line open, so the only thing due in the
    // checked look at 120 000 ms is the ramp's end.
    const QByteArray ramp = "1,5,,step\n1,9,,ramp\n";
    // With the line open, step 1's flow 6 goes out and the schedule waits.
    QTest::newRow("step begun") << two << qint64(-1) << qint64(70'000) << true << int(Due::Wait) << qsizetype(1) << 6.0;
    // When refused, the schedule still stands on step 1 and reports it begun, but the last frame
    // stays step 0's flow 5, written at load.
    QTest::newRow("step begun, refused") << two << qint64(-1) << qint64(70'000) << false << int(Due::Refused)
                                         << qsizetype(1) << 5.0;
    // At 130 000 ms step 1 was slept through, so catch-up reaches step 2 and its flow 7 is the
    // last frame.
    QTest::newRow("slept past a step") << three << qint64(-1) << qint64(130'000) << true << int(Due::Wait)
                                       << qsizetype(2) << 7.0;
    QTest::newRow("slept past a step, refused") << three << qint64(-1) << qint64(130'000) << false << int(Due::Refused)
                                                << qsizetype(2) << 5.0;
    // The ramp's final value 9 goes out and End is reported.
    QTest::newRow("ramp's end") << ramp << qint64(60'000) << qint64(120'000) << true << int(Due::End) << qsizetype(1)
                                << 9.0;
    // With the line closed, End must not be reported, because 9 never went out, and the flow 5
    // from load stays last.
    QTest::newRow("ramp's end, refused") << ramp << qint64(60'000) << qint64(120'000) << false << int(Due::Refused)
                                         << qsizetype(1) << 5.0;
}

// The runner holds on a refusal and goes on later from the step the schedule stands on, so that
// step must be the one in force, and the end must not be told before its value went out.
void TestProgramSchedule::refusedWriteStandsOnTheStepInForce()
{
    QFETCH(QByteArray, steps);
    QFETCH(qint64, beforeMs);
    QFETCH(qint64, atMs);
    QFETCH(bool, open);
    QFETCH(int, due);
    QFETCH(qsizetype, step);
    QFETCH(double, lastFlow);

    RecordingSink sink;
    ProgramWrites writes(sink, [] { return qint64(1); });
    qint64 elapsed = 0;
    QList<qsizetype> begun;
    // The schedule writes through ProgramWrites to the sink, reads elapsed time from the test, and
    // appends every step it begins to begun.
    ProgramSchedule schedule(writes, [&] { return elapsed; }, [&](qsizetype index) { begun << index; });
    // One look sets elapsed to t, lands there, and keeps advancing while the schedule answers
    // More, as the runner's catch-up does. It returns the first other answer.
    const auto lookAt = [&](qint64 t) {
        elapsed = t;
        ProgramSchedule::Due found = schedule.landAt(t);
        while (found == ProgramSchedule::Due::More)
            found = schedule.advance(t);
        return found;
    };

    // Load runs before the line state is set, so step 0's flow 5 is already in the sink when a
    // refused row compares the last frame.
    schedule.load(programOf(steps), 0);
    QVERIFY(schedule.writeSetpoints().all);
    if (beforeMs >= 0)
        QCOMPARE(lookAt(beforeMs), ProgramSchedule::Due::Wait);
    // Only the checked look sees the row's line state.
    sink.open = open;
    QCOMPARE(int(lookAt(atMs)), due);
    QCOMPARE(schedule.step(), step);
    // Even on a refusal, the step reported begun must equal step().
    QCOMPARE(begun.last(), step);
    QCOMPARE(sink.frames.last(), flowFrame(lastFlow));
}

void TestProgramSchedule::catchUpEndsWhenAStepListenerEndsTheRun_data()
{
    QTest::addColumn<bool>("pause");
    QTest::addColumn<int>("state");
    QTest::newRow("paused") << true << int(ProgramRunner::State::Paused);
    QTest::newRow("stopped") << false << int(ProgramRunner::State::Idle);
}

// Told a step, the window or a remote command may pause or stop the program at once: the ramp
// value due in the same tick must not follow the stop frame.
void TestProgramSchedule::catchUpEndsWhenAStepListenerEndsTheRun()
{
    QFETCH(bool, pause);
    QFETCH(int, state);

    FakeClock clock;
    RecordingSink sink;
    // The runner gets the fake clock, the sink, a fixed value from the first callback, and a
    // second callback that always returns no value.
    ProgramRunner runner(clock, sink, [] { return qint64(1); }, [] { return std::optional<double>(); });
    // The listener ignores everything but the Step event for step 2, and it pauses or stops the
    // runner from inside the signal while tick is still catching up.
    QObject::connect(&runner, &ProgramRunner::happened, [&](const program::Event& event) {
        if (event.change != program::Change::Step || event.step != 2)
            return;
        if (pause)
            runner.pause();
        else
            runner.stop();
    });
    // Start writes the first step's frames, and they are counted next so that only the tick's
    // frames are checked.
    QVERIFY(runner.start(programOf("1,1,,step\n1,5,,ramp\n"), QStringLiteral("method.csv")));
    const qsizetype written = sink.frames.size();

    clock.now = 90'000; // halfway up the ramp, long past its gap
    // This one tick catches up past the ramp's start; the Step event fires inside it and the
    // listener ends the run.
    runner.tick();

    QCOMPARE(int(runner.state()), state);
    // Exactly one frame follows those written at start: the stop frame, with no ramp value after
    // it.
    QCOMPARE(sink.frames.size(), written + 1);
    QCOMPARE(sink.frames.last(), frames::kStop);
    // An ended run asks for no further wake-up.
    QCOMPARE(runner.nextWakeMs(), std::nullopt);
}

QTEST_MAIN(TestProgramSchedule)
#include "test_program_schedule.moc"
