/*
 * Tests the program feature: reading and writing program CSV files, the plan's flow, volume and
 * duration arithmetic, ProgramRunner on a driven clock, and ProgramWindow's table, buttons and
 * progress. FakeClock gives the runner a time the test sets by hand. Line logs each frame as "ms
 * frame", refuses every frame but stop while closed, and keeps that stop. Rig feeds each written
 * stop frame back to the runner as if another had written it, and turns runner events into short
 * strings. runUntil wakes the runner at each planned instant, late by chosen delays, so tests
 * compare exact frame logs and event lists.
 */
#include "events/program_file.h"
#include "events/pumped_volume.h"
#include "events/step_check.h"
#include "journal/journal_codes.h"
#include "link/command_sink.h"
#include "program/program_clock.h"
#include "program/program_listener.h"
#include "program/program_preview.h"
#include "program/program_runner.h"
#include "events/program_texts.h"
#include "program/program_window.h"
#include "program/run_exclusion.h"
#include "program/step_table.h"
#include "support/fake_dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 2026-12-12 14:05:01 UTC.
constexpr qint64 kEpochAt = 1'797'084'301'000;
// Program times are in milliseconds; a step's minutes are multiplied by this.
constexpr qint64 kMinute = 60'000;

// Time moves only when a test sets now; epochMs adds the fixed kEpochAt, so stamps taken from the
// wall clock are the same on every run.
class FakeClock final : public ProgramClock {
public:
    qint64 nowMs() const override { return now; }
    qint64 epochMs() const override { return kEpochAt + now; }
    qint64 now = 0;
};

// The line as the runner sees it: its sink writes into one log of "ms frame", keeping a stop
// while the line is closed as the stop keeper does.
struct Line {
    // writer is built from a reference to this Line before the clock reference is set; the sink
    // only reads the clock inside put, by which time it is set.
    explicit Line(const FakeClock& clock)
        : writer(*this)
        , m_clock(clock)
    {
    }

    struct Sink final : CommandSink {
        explicit Sink(Line& line)
            : m_line(line)
        {
        }
        // On a closed line a stop frame is logged as "kept ..." and reported as kept; any other
        // frame is refused and not logged. On an open line the frame is logged with the clock's
        // time, and heard is told before Written is returned, so the runner hears its own stop
        // while still inside the write.
        Outcome put(const QByteArray& frame) override
        {
            if (!m_line.open) {
                if (frame != frames::kStop)
                    return Outcome::Refused;
                m_line.log.append(QStringLiteral("kept ") + QString::fromLatin1(frame));
                return Outcome::Kept;
            }
            m_line.log.append(QString::number(m_line.m_clock.now) + QLatin1Char(' ') + QString::fromLatin1(frame));
            if (m_line.heard)
                m_line.heard(frame);
            return Outcome::Written;
        }
        Line& m_line;
    };

    Sink writer;
    // Tests close the line to make writes fail and reopen it to let them through.
    bool open = true;
    // Each entry is "ms frame", or "kept frame" for a stop held while closed.
    QStringList log;
    // Told of every frame written, at once, as the link's listeners are.
    std::function<void(const QByteArray&)> heard;

private:
    const FakeClock& m_clock;
};

// A runner on a driven clock, its frames and events logged. Every stop frame is handed back to
// it as written by another, as a wiring that does not look at the origin would: its own must not
// end it.
struct Rig {
    // The runner's third argument returns 1, which matches the 01 in the expected setpoint frames.
    // The last argument reads confirmedFlow each time it is called, so a test may set it after
    // construction. clock and line are declared before runner, so they exist when it is built.
    Rig()
        : runner(clock, line.writer, [] { return qint64(1); }, [this] { return confirmedFlow; })
    {
        // Every stop frame is passed back with the Operator cause, whoever wrote it. A program
        // that ends on its own pause or end stop would fail the tests that check it goes on.
        line.heard = [this](const QByteArray& frame) {
            if (frame == frames::kStop)
                runner.stopFrameWrittenByOthers(program::StopCause::Operator);
        };
        // An event becomes its change's name, then the step number when above 0, then its text,
        // for example "step 2 1,8,,step" or "hold 1 stale".
        QObject::connect(&runner, &ProgramRunner::happened, [this](const program::Event& event) {
            QString text = QString::fromLatin1(journal::programChangeName(event.change));
            if (event.step > 0)
                text += QLatin1Char(' ') + QString::number(event.step);
            if (!event.text.isEmpty())
                text += QLatin1Char(' ') + event.text;
            events.append(text);
        });
    }

    // Every planned instant up to untilMs, each reached late by the next of the delays given
    // (cycled), as a busy machine's timer would; then the clock stands at untilMs.
    void runUntil(qint64 untilMs, const QList<qint64>& delays = {0})
    {
        // Each pass takes the runner's next wake, adds the next delay in turn and stops once that
        // lies past untilMs. The clock never moves back, because a late wake can fall before the
        // time already reached. A final tick at untilMs lets the runner act on whatever falls due
        // exactly then.
        int next = 0;
        while (const std::optional<qint64> wake = runner.nextWakeMs()) {
            const qint64 at = *wake + delays[next++ % delays.size()];
            if (at > untilMs)
                break;
            clock.now = std::max(clock.now, at);
            runner.tick();
        }
        clock.now = std::max(clock.now, untilMs);
        runner.tick();
    }

    FakeClock clock;
    Line line{clock};
    std::optional<double> confirmedFlow;
    ProgramRunner runner;
    QStringList events;
};

// Puts the header line in front of the steps. A program that does not parse ends the test run with
// its line and reason, since it is a fault in the test itself.
program::Program programOf(const QByteArray& steps)
{
    const auto parsed = program::parseProgram(QByteArray(program::kHeader) + '\n' + steps);
    if (const auto* refusal = std::get_if<program::FileRefusal>(&parsed))
        qFatal("bad test program, line %d: %s", refusal->line, qPrintable(refusal->reason));
    return std::get<program::Program>(parsed);
}

// Returns an empty path when the file cannot be opened for writing.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(contents);
    return path;
}

// An unreadable file reads as empty bytes, which then fail any comparison with real contents.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends the run when the named child is missing, so later uses never get a null pointer.
template <typename T>
T* child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

} // namespace

// Split into the plan and file slots, the runner slots and the window slots.
class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
    void files_data();
    void files();
    void fileWrittenAsRead();

    void runnerWritesThePlan_data();
    void runnerWritesThePlan();
    void lineHoldStopsTheClock();
    void stepsPassedOverAreNotWritten_data();
    void stepsPassedOverAreNotWritten();
    void alarmHoldsOnlyForTheProgramsOwnSetpoint();
    void pauseContinueAndStops();
    void refusedWrites();
    void stopFramesOfOthersEndTheProgramWithTheirCause_data();
    void stopFramesOfOthersEndTheProgramWithTheirCause();
    void dayLongProgramEndsOnTime();


    void windowOpensAndRefusesFiles();
    void windowRefusesAHugeFieldInAShortBox();
    void windowChecksAsTyped();
    void windowStartsSavesAndShowsProgress();
    void windowShowsWhatRuns();
};

// Columns: the steps, the pump's flow before the start, the instant asked about, the flow expected
// there, the planned volume and the total time.
void TestProgram::plan_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<double>("startFlow");
    QTest::addColumn<qint64>("atMs");
    QTest::addColumn<double>("flow");
    QTest::addColumn<double>("volume");
    QTest::addColumn<qint64>("totalMs");

    // 10 minutes at 5, a 30-minute ramp to 20, then 120 minutes at 20. That is 50 + 375 (30 × the
    // mean 12.5) + 2400 = 2825 ml over 160 minutes.
    const QByteArray method = "10,5,,step\n30,20,,ramp\n120,20,,step\n";
    QTest::newRow("a step holds its flow") << method << 0.0 << 9 * kMinute << 5.0 << 50 + 375 + 2400.0 << 160 * kMinute;
    // At 25 minutes the ramp is 15 of its 30 minutes in, halfway from 5 to 20: 12.5.
    QTest::newRow("a ramp halfway") << method << 0.0 << 25 * kMinute << 12.5 << 2825.0 << 160 * kMinute;
    QTest::newRow("after the end, the last flow") << method << 0.0 << 200 * kMinute << 20.0 << 2825.0 << 160 * kMinute;
    // A ramp with no step before it starts from the start flow: 4 to 10 over 2 minutes is 7 at one
    // minute and 2 × 7 = 14 ml.
    QTest::newRow("a first ramp starts from the pump's flow")
        << QByteArray("2,10,,ramp\n") << 4.0 << kMinute << 7.0 << 14.0 << 2 * kMinute;
    // 0.1 + 0.2 + 0.3 minutes are summed before being turned into milliseconds: 0.6 × 60000 =
    // 36000 exactly.
    QTest::newRow("fractions of minutes sum before rounding")
        << QByteArray("0.1,1,,step\n0.2,1,,step\n0.3,1,,step\n") << 0.0 << 0 * kMinute << 1.0 << 0.6 << qint64(36'000);
}

void TestProgram::plan()
{
    QFETCH(QByteArray, steps);
    QFETCH(double, startFlow);
    QFETCH(qint64, atMs);
    QFETCH(double, flow);
    QFETCH(double, volume);
    QFETCH(qint64, totalMs);
    const program::Program program = programOf(steps);
    QCOMPARE(program.flowAt(atMs, startFlow), flow);
    QCOMPARE(program.plannedVolume(startFlow), volume);
    QCOMPARE(program.totalMs(), totalMs);
}

void TestProgram::files_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("line");      // 0: read
    QTest::addColumn<QString>("reason"); // for a good file, its steps by stepLine, separated by "|"

    const QByteArray header = "minutes,flow_ml_min,pressure_MPa,mode\n";
    // Comments, blank lines, CRLF endings and blanks around numbers are all accepted, and the
    // blanks do not show in the step.
    QTest::newRow("good: comments, blanks, CRLF, blanks around numbers")
        << QByteArray("minutes,flow_ml_min,pressure_MPa,mode\r\n# warm up\r\n\r\n10, 5 ,1.5,step\r\n  \r\n30,20,,ramp\r\n")
        << 0 << QStringLiteral("10,5,1.5,step|30,20,,ramp");
    QTest::newRow("good: no newline at the end, exponent, limits")
        << header + "1e1,50,2,step\n10080,0,0,ramp" << 0 << QStringLiteral("10,50,2,step|10080,0,0,ramp");
    // A UTF-8 byte order mark before the header is accepted.
    QTest::newRow("good: a byte order mark before the header")
        << QByteArray("\xEF\xBB\xBF") + header + "1,1,,step\n" << 0 << QStringLiteral("1,1,,step");

    QTest::newRow("empty file") << QByteArray() << 1 << QStringLiteral("文件是空的");
    QTest::newRow("header other") << QByteArray("minutes,flow,pressure,mode\n1,1,,step\n") << 1
                                  << QStringLiteral("首行应为 minutes,flow_ml_min,pressure_MPa,mode");
    QTest::newRow("header after a comment") << "# method\n" + header << 1
                                            << QStringLiteral("首行应为 minutes,flow_ml_min,pressure_MPa,mode");
    QTest::newRow("header only") << header << 1 << QStringLiteral("程序中没有步骤");
    QTest::newRow("only comments") << header + "# nothing\n\n" << 3 << QStringLiteral("程序中没有步骤");
    QTest::newRow("quoted field") << header + "1,1,,step\n\"2\",1,,step\n" << 3 << QStringLiteral("字段中不能有引号");
    QTest::newRow("five fields") << header + "1,1,,step,x\n" << 2 << QStringLiteral("应有 4 个字段，此行有 5 个");
    // A decimal comma splits the flow in two, so the line has five fields.
    QTest::newRow("decimal comma") << header + "1,2,5,,step\n" << 2 << QStringLiteral("应有 4 个字段，此行有 5 个");
    QTest::newRow("comment not at the start") << header + " # note\n" << 2 << QStringLiteral("应有 4 个字段，此行有 1 个");
    QTest::newRow("minutes zero") << header + "0,1,,step\n" << 2 << QStringLiteral("时长应大于 0 且不超过 10080 分钟");
    QTest::newRow("minutes over a week") << header + "10080.5,1,,step\n" << 2
                                         << QStringLiteral("时长应大于 0 且不超过 10080 分钟");
    QTest::newRow("minutes blank") << header + ",1,,step\n" << 2 << QStringLiteral("缺少时长");
    QTest::newRow("minutes nan") << header + "nan,1,,step\n" << 2 << QStringLiteral("时长不是数字：nan");
    QTest::newRow("flow hex") << header + "1,0x10,,step\n" << 2 << QStringLiteral("流量不是数字：0x10");
    QTest::newRow("flow over the limit") << header + "1,50.01,,step\n" << 2 << QStringLiteral("流量应在 0 到 50 ml/min 之间");
    QTest::newRow("flow negative") << header + "1,-1,,step\n" << 2 << QStringLiteral("流量应在 0 到 50 ml/min 之间");
    QTest::newRow("pressure over the limit") << header + "1,1,2.5,step\n" << 2
                                             << QStringLiteral("压力上限应在 0 到 2 MPa 之间");
    QTest::newRow("pressure inf") << header + "1,1,inf,step\n" << 2 << QStringLiteral("压力上限不是数字：inf");
    QTest::newRow("mode capitalised") << header + "1,1,,Step\n" << 2 << QStringLiteral("方式应为 step 或 ramp：Step");
    QTest::newRow("mode blank") << header + "1,1,,\n" << 2 << QStringLiteral("缺少方式（step 或 ramp）");
    // A field of 100 nines and an x is refused and shown as its first 40 characters and an
    // ellipsis.
    QTest::newRow("a long field repeated short")
        << header + "1," + QByteArray(100, '9') + "x,,step\n" << 2
        << QStringLiteral("流量不是数字：") + QString(40, QLatin1Char('9')) + QStringLiteral("…");
    // The escape byte in a field is shown as \x1B, so the message cannot act on a terminal.
    QTest::newRow("controls in a field escaped") << header + "1,1,,st\x1b[2Jep\n" << 2
                                                 << QStringLiteral("方式应为 step 或 ramp：st\\x1B[2Jep");
    // 0.017 minutes is 1.02 s, enough; 0.0166 minutes is 0.996 s, below one second, so it is
    // refused.
    QTest::newRow("good: a step of a second") << header + "0.017,1,,step\n" << 0 << QStringLiteral("0.017,1,,step");
    QTest::newRow("a step under a second") << header + "1,1,,step\n0.0166,1,,step\n" << 3
                                           << QStringLiteral("时长至少 1 秒");
    QTest::newRow("1e-9 minutes") << header + "1e-9,1,,step\n" << 2 << QStringLiteral("时长至少 1 秒");
    QTest::newRow("not UTF-8") << header + "# caf\xE9\n1,1,,step\n" << 2 << QStringLiteral("不是 UTF-8 文本");
    QByteArray tooLong = header;
    for (int i = 0; i < 1001; ++i)
        tooLong += "1,1,,step\n";
    QTest::newRow("1001 steps") << tooLong << 1002 << QStringLiteral("步数超过 1000");
}

// The file is written for real and read through readProgramFile, so the refusal's line counting
// covers the whole file.
void TestProgram::files()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, line);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("program.csv"), contents);
    const auto read = program::readProgramFile(path);
    if (line == 0) {
        QVERIFY(std::holds_alternative<program::Program>(read));
        QStringList lines;
        for (const program::Step& step : std::get<program::Program>(read).steps())
            lines.append(program::stepLine(step));
        QCOMPARE(lines.join(QLatin1Char('|')), reason);
        return;
    }
    QVERIFY(std::holds_alternative<program::FileRefusal>(read));
    QCOMPARE(std::get<program::FileRefusal>(read).line, line);
    QCOMPARE(std::get<program::FileRefusal>(read).reason, reason);
}

// writeProgramFile returns nothing on success and the refusal's text on failure.
void TestProgram::fileWrittenAsRead()
{
    QTemporaryDir dir;
    // Written back, each step keeps its text as read: 0.35 stays 0.35, a blank pressure stays
    // blank and 0 stays 0.
    const program::Program program = programOf("30,20,1.5,ramp\n30,20,,step\n0.1,0.35,0,step\n");
    const QString path = dir.filePath(QStringLiteral("method.csv"));
    QVERIFY(!program::writeProgramFile(path, program));
    QCOMPARE(readFile(path),
             QByteArray("minutes,flow_ml_min,pressure_MPa,mode\n30,20,1.5,ramp\n30,20,,step\n0.1,0.35,0,step\n"));
    QCOMPARE(std::get<program::Program>(program::readProgramFile(path)), program);

    // A file that cannot be written is reported, and the old one stays as it was.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const std::optional<QString> refused = program::writeProgramFile(path, programOf("1,1,,step\n"));
    // Write permission is given back before any check or skip, so the temporary folder can still
    // be removed.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A user who can write into a read-only folder gets no refusal, so the rest of the test cannot
    // be judged.
    if (!refused)
        QSKIP("this user writes into read-only folders");
    QVERIFY(!refused->isEmpty());
    QCOMPARE(std::get<program::Program>(program::readProgramFile(path)), program);
}

// Columns: the steps, the pump's confirmed flow, whether the pump is kept running at the end, the
// frames as logged, and the events.
void TestProgram::runnerWritesThePlan_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<double>("confirmedFlow");
    QTest::addColumn<bool>("keepRunning");
    QTest::addColumn<QStringList>("frames"); // "ms frame", on the driven clock from the start at 0
    QTest::addColumn<QStringList>("events");

    // The limit is written before the flow and the run frame after both. Step 2 only changes the
    // flow; step 3 only the limit; step 4 changes nothing and writes nothing. Step 5 writes both,
    // limit first. A step line is told for every step even when nothing is written.
    QTest::newRow("steps: limit when it changes, then flow when it changes")
        << QByteArray("1,5,1.5,step\n1,8,,step\n1,8,1.8,step\n1,8,1.8,step\n1,2,0.5,step\n") << 0.0 << false
        << QStringList{"0 Q01P01.5Y", "0 Q01L05.0Y", "0 Q00R0000Y", "60000 Q01L08.0Y", "120000 Q01P01.8Y",
                       "240000 Q01P00.5Y", "240000 Q01L02.0Y", "300000 Q00S0000Y"}
        << QStringList{"start 未保存", "step 1 1,5,1.5,step", "step 2 1,8,,step", "step 3 1,8,1.8,step",
                       "step 4 1,8,1.8,step", "step 5 1,2,0.5,step", "finished"};
    // 0.1 ml/min a second: the "00.0" text changes 0.5 s into the ramp and every second after,
    // but it is written at most every 1.5 s.
    QTest::newRow("ramp: each new text, not more often than every 1.5 s; end value at its end")
        << QByteArray("0.1,1,,step\n0.1,1.6,,ramp\n0.1,1.6,,step\n") << 0.0 << false
        << QStringList{"0 Q01L01.0Y",     "0 Q00R0000Y",     "6500 Q01L01.1Y",  "8000 Q01L01.2Y",
                       "9500 Q01L01.4Y",  "11000 Q01L01.5Y", "12000 Q01L01.6Y", "18000 Q00S0000Y"}
        << QStringList{"start 未保存", "step 1 0.1,1,,step", "step 2 0.1,1.6,,ramp", "step 3 0.1,1.6,,step",
                       "finished"};
    // The ramp starts from the confirmed 1.0 and heads for 0.3 over 3 s: halfway, at 1.5 s, it
    // writes 00.7. At 3 s step 2 writes its own 2.0 instead of the ramp's end value. Kept running,
    // so no stop is written.
    QTest::newRow("ramp down to its end, then the next step's own flow instead of the end value")
        << QByteArray("0.05,0.3,,ramp\n0.05,2,,step\n") << 1.0 << true
        << QStringList{"0 Q01L01.0Y", "0 Q00R0000Y", "1500 Q01L00.7Y", "3000 Q01L02.0Y"}
        << QStringList{"start 未保存", "step 1 0.05,0.3,,ramp", "step 2 0.05,2,,step", "finished"};
    // With no step after it, the last ramp's end value 0.6 is written. Kept running, so there is
    // no stop.
    QTest::newRow("a last ramp ends on its value, kept running")
        << QByteArray("0.05,0.6,1,ramp\n") << 0.0 << true
        << QStringList{"0 Q01P01.0Y", "0 Q01L00.0Y", "0 Q00R0000Y", "1500 Q01L00.3Y", "3000 Q01L00.6Y"}
        << QStringList{"start 未保存", "step 1 0.05,0.6,1,ramp", "finished"};
    // 4 to 4.04 never changes the "04.0" text, so the ramp writes nothing.
    QTest::newRow("a flat ramp writes nothing more")
        << QByteArray("0.1,4,,step\n0.1,4.04,,ramp\n") << 0.0 << false
        << QStringList{"0 Q01L04.0Y", "0 Q00R0000Y", "12000 Q00S0000Y"}
        << QStringList{"start 未保存", "step 1 0.1,4,,step", "step 2 0.1,4.04,,ramp", "finished"};
}

// A minute past the plan's end, the run must be finished and no longer running.
void TestProgram::runnerWritesThePlan()
{
    QFETCH(QByteArray, steps);
    QFETCH(double, confirmedFlow);
    QFETCH(bool, keepRunning);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, events);
    Rig rig;
    // Used by rows whose first step is a ramp, which starts from this flow.
    rig.confirmedFlow = confirmedFlow;
    rig.runner.setKeepRunning(keepRunning);
    const program::Program program = programOf(steps);
    QVERIFY(rig.runner.start(program, program::texts::unsaved()));
    rig.runUntil(program.totalMs() + kMinute);
    QCOMPARE(rig.line.log, frames);
    QCOMPARE(rig.events, events);
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Finished);
    QVERIFY(!rig.runner.isRunning());
}

// The runner is started, then woken once at the row's instant with no wake in between.
void TestProgram::stepsPassedOverAreNotWritten_data()
{
    QTest::addColumn<qint64>("wokenAt");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("events");
    // A timer that wakes late lands where the program should be: the limit in force there, then
    // the flow of that moment, one step line, and no frame for the steps it passed over.
    QTest::newRow("inside a ramp, three steps on")
        << qint64(210'000) << QStringList{"210000 Q01P01.5Y", "210000 Q01L07.5Y"} << QStringList{"step 4 1,8,,ramp"};
    // Steps: 5 with limit 1, 6, 7 with limit 1.5, a ramp to 8, then 9. At 210 s it is halfway
    // through the ramp from 7 to 8, so 7.5, under step 3's limit of 1.5.
    QTest::newRow("the next step only, as on time")
        << qint64(60'000) << QStringList{"60000 Q01L06.0Y"} << QStringList{"step 2 1,6,,step"};
    // Past the end the last step's limit and flow are written, then the stop.
    QTest::newRow("past the end") << qint64(600'000)
                                  << QStringList{"600000 Q01P01.5Y", "600000 Q01L09.0Y", "600000 Q00S0000Y"}
                                  << QStringList{"step 5 1,9,,step", "finished"};
}

void TestProgram::stepsPassedOverAreNotWritten()
{
    QFETCH(qint64, wokenAt);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, events);
    Rig rig;
    QVERIFY(rig.runner.start(programOf("1,5,1,step\n1,6,,step\n1,7,1.5,step\n1,8,,ramp\n1,9,,step\n"),
                             QStringLiteral("m.csv")));
    // The start's frames and events are cleared, so only what the late wake wrote is compared.
    rig.line.log.clear();
    rig.events.clear();
    rig.clock.now = wokenAt;
    rig.runner.tick();
    QCOMPARE(rig.line.log, frames);
    QCOMPARE(rig.events, events);
}

// At 20 s the ramp stands at 2. The line then goes down for ten minutes, and the program time must
// not move.
void TestProgram::lineHoldStopsTheClock()
{
    Rig rig;
    // A ramp from 0 to 6 over a minute, then a step.
    QVERIFY(rig.runner.start(programOf("1,6,1,ramp\n1,2,,step\n"), QStringLiteral("method.csv")));
    rig.runUntil(20'000);
    rig.line.log.clear();
    rig.line.open = false;
    // Held, with no planned wake, so runUntil would not tick it.
    rig.runner.lineLost();
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Held);
    QCOMPARE(rig.runner.nextWakeMs(), std::nullopt);
    rig.clock.now += 10 * kMinute;
    rig.runner.tick();
    // 120 s planned minus the 20 s done leaves 100 s.
    QCOMPARE(rig.runner.elapsedMs(), 20'000);
    QCOMPARE(rig.runner.msLeftInProgram(), 100'000);

    // Back: nothing until the first reply, then the limit, the ramp's value where it held and run:
    // the pump may have been restarted meanwhile.
    rig.line.open = true;
    // The line back at 620 s: the limit, the flow where the ramp held (2.0) and run are all
    // written again.
    rig.runner.replyAfterLineBack();
    QCOMPARE(rig.line.log, (QStringList{"620000 Q01P01.0Y", "620000 Q01L02.0Y", "620000 Q00R0000Y"}));
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Running);
    rig.line.log.clear();
    rig.runUntil(20 * kMinute);
    // The ramp's writes and the step come ten minutes later than planned, the ramp's first new
    // text no sooner than 1.5 s after the value written on the line's return.
    QCOMPARE(rig.line.log.first(), QStringLiteral("621500 Q01L02.2Y"));
    // The ramp's end value is not written: the next step writes its own flow at that instant.
    QVERIFY(!rig.line.log.contains(QStringLiteral("660000 Q01L06.0Y")));
    // The ramp ends at 60 s of program time, which is 660 s on the clock; step 2 writes 2.0 there
    // and the plan ends at 720 s.
    QCOMPARE(rig.line.log.mid(rig.line.log.size() - 2), (QStringList{"660000 Q01L02.0Y", "720000 Q00S0000Y"}));

    // Stale holds the same way, and a second hold cause while held is not told twice.
    Rig stale;
    QVERIFY(stale.runner.start(programOf("1,5,,step\n1,6,,step\n"), QStringLiteral("method.csv")));
    stale.runUntil(30'000);
    // The line going stale holds the program; losing it while held adds no second hold event.
    stale.runner.lineStale();
    stale.runner.lineLost();
    stale.clock.now += 5'000;
    // Held from 30 s to 35 s, so step 2 comes at 65 s and the end at 125 s.
    stale.runner.replyAfterLineBack();
    stale.runUntil(10 * kMinute);
    QCOMPARE(stale.line.log, (QStringList{"0 Q01L05.0Y", "0 Q00R0000Y", "35000 Q01L05.0Y", "35000 Q00R0000Y",
                                          "65000 Q01L06.0Y", "125000 Q00S0000Y"}));
    QCOMPARE(stale.events, (QStringList{"start method.csv", "step 1 1,5,,step", "hold 1 stale", "continue 1",
                                        "step 2 1,6,,step", "finished"}));
}

// At 10 s into step 1, with flow 5 and limit 1.
void TestProgram::alarmHoldsOnlyForTheProgramsOwnSetpoint()
{
    Rig rig;
    QVERIFY(rig.runner.start(programOf("1,5,1,step\n1,6,,step\n"), QStringLiteral("a.csv")));
    rig.runUntil(10'000);

    // The operator keyed a flow since: its alarm is not the program's; a limit alarm still is.
    rig.runner.setpointWrittenByOthers(frames::Code::SetFlow);
    rig.runner.alarmRaised(AlarmKind::UnconfirmedFlow);
    rig.runner.alarmRaised(AlarmKind::High);
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Running);
    rig.runner.alarmRaised(AlarmKind::MismatchPressure);
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Held);

    // The line's return does not end an alarm's hold; 继续 does, writing the setpoints again.
    rig.clock.now = 40'000;
    rig.runner.replyAfterLineBack();
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Held);
    QVERIFY(rig.runner.canResume());
    rig.line.log.clear();
    QVERIFY(rig.runner.resume());
    rig.runUntil(5 * kMinute);
    // Resume writes the limit and the flow but no run frame. Held for 30 s, step 2 comes at 90 s
    // and the end at 150 s.
    QCOMPARE(rig.line.log, (QStringList{"40000 Q01P01.0Y", "40000 Q01L05.0Y", "90000 Q01L06.0Y", "150000 Q00S0000Y"}));
    QCOMPARE(rig.events, (QStringList{"start a.csv", "step 1 1,5,1,step", "hold 1 mismatch_pressure", "continue 1",
                                      "step 2 1,6,,step", "finished"}));

    // An alarm while the line is down: the line's return leaves the program held for 继续.
    Rig both;
    QVERIFY(both.runner.start(programOf("1,5,,step\n"), QStringLiteral("a.csv")));
    // Line down, then an alarm: resume is refused until the line is back, and then needs the
    // operator's resume.
    both.runner.lineLost();
    both.runner.alarmRaised(AlarmKind::UnconfirmedFlow);
    QVERIFY(!both.runner.canResume());
    QVERIFY(!both.runner.resume());
    both.runner.replyAfterLineBack();
    QCOMPARE(both.runner.state(), ProgramRunner::State::Held);
    QVERIFY(both.runner.resume());
    QCOMPARE(both.runner.state(), ProgramRunner::State::Running);
}

void TestProgram::pauseContinueAndStops()
{
    Rig rig;
    QVERIFY(rig.runner.start(programOf("1,5,1,step\n1,6,,step\n"), QStringLiteral("a.csv")));
    rig.runUntil(30'000);
    // Pause writes stop at 30 s; Rig hands that stop back as another's.
    rig.runner.pause();
    // Its own stop frame, heard back from the line, does not end it.
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Paused);
    rig.clock.now = 100'000;
    rig.runner.tick();
    // Resume at 100 s writes the limit, flow and run again. Paused for 70 s, step 2 moves from 60
    // s to 130 s.
    QVERIFY(rig.runner.resume());
    rig.runUntil(130'000);
    QCOMPARE(rig.line.log, (QStringList{"0 Q01P01.0Y", "0 Q01L05.0Y", "0 Q00R0000Y", "30000 Q00S0000Y",
                                        "100000 Q01P01.0Y", "100000 Q01L05.0Y", "100000 Q00R0000Y",
                                        "130000 Q01L06.0Y"}));
    // A stop written by another with the High cause ends the program at once, and no further
    // frames are written.
    rig.runner.stopFrameWrittenByOthers(program::StopCause::High);
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Idle);
    rig.runUntil(10 * kMinute);
    QCOMPARE(rig.line.log.size(), 8);
    QCOMPARE(rig.events, (QStringList{"start a.csv", "step 1 1,5,1,step", "pause", "continue 1", "step 2 1,6,,step",
                                      "stop high"}));

    // 停止 writes stop and ends it; nothing more is written after.
    Rig stopped;
    QVERIFY(stopped.runner.start(programOf("1,5,,step\n1,6,,step\n"), QStringLiteral("a.csv")));
    stopped.runUntil(10'000);
    stopped.runner.stop();
    stopped.runUntil(10 * kMinute);
    QCOMPARE(stopped.line.log, (QStringList{"0 Q01L05.0Y", "0 Q00R0000Y", "10000 Q00S0000Y"}));
    QCOMPARE(stopped.events.last(), QStringLiteral("stop operator"));
}

// Columns: the origin of a written stop frame, and the journal text the program must end with.
void TestProgram::stopFramesOfOthersEndTheProgramWithTheirCause_data()
{
    QTest::addColumn<pump::Origin>("origin");
    QTest::addColumn<QString>("ended"); // the journal's stop text; empty: the program goes on
    QTest::newRow("operator's key") << pump::Origin::RunStop << "stop operator";
    QTest::newRow("timed run") << pump::Origin::TimedRun << "stop operator";
    QTest::newRow("stop on high") << pump::Origin::AutoStop << "stop high";
    QTest::newRow("remote command") << pump::Origin::Remote << "stop remote";
    QTest::newRow("its own") << pump::Origin::Program << "";
}

// The listener passes a written stop frame on to the runner. Only a stop of the program's own
// origin leaves it running.
void TestProgram::stopFramesOfOthersEndTheProgramWithTheirCause()
{
    QFETCH(pump::Origin, origin);
    QFETCH(QString, ended);
    Rig rig;
    ProgramListener listener(rig.runner);
    QVERIFY(rig.runner.start(programOf("10,5,,step\n"), QStringLiteral("m.csv")));
    listener.frameWritten({frames::kStop, origin, 0});
    QCOMPARE(rig.runner.isRunning(), ended.isEmpty());
    if (!ended.isEmpty())
        QCOMPARE(rig.events.last(), ended);
}

void TestProgram::refusedWrites()
{
    // Nothing goes out on a closed line: the program does not start.
    Rig closed;
    // The first write of the start is refused, so the runner stays idle and tells nothing.
    closed.line.open = false;
    QVERIFY(!closed.runner.start(programOf("1,5,,step\n"), QStringLiteral("a.csv")));
    QCOMPARE(closed.runner.state(), ProgramRunner::State::Idle);
    QVERIFY(closed.events.isEmpty());

    // A step's frame refused holds the program where it stands; the end's stop is kept.
    Rig rig;
    QVERIFY(rig.runner.start(programOf("1,5,,step\n1,6,,step\n"), QStringLiteral("a.csv")));
    // Closed after the start: step 2's flow at 120 s is refused, and the program holds at step 2
    // with the cause lost.
    rig.line.open = false;
    rig.runUntil(2 * kMinute);
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Held);
    QCOMPARE(rig.events.last(), QStringLiteral("hold 2 lost"));
    rig.line.open = true;
    // The line back at 120 s: the flow of step 2 and run are written, and the end follows 60 s
    // later, at 180 s.
    rig.runner.replyAfterLineBack();
    rig.runUntil(4 * kMinute);
    QCOMPARE(rig.line.log, (QStringList{"0 Q01L05.0Y", "0 Q00R0000Y", "120000 Q01L06.0Y", "120000 Q00R0000Y",
                                        "180000 Q00S0000Y"}));

    Rig kept;
    QVERIFY(kept.runner.start(programOf("1,5,,step\n"), QStringLiteral("a.csv")));
    kept.runUntil(59'000);
    // Closed just before the end: the end's stop frame is kept by the line, and the program still
    // counts as finished.
    kept.line.open = false;
    kept.runUntil(2 * kMinute);
    QCOMPARE(kept.line.log.last(), QStringLiteral("kept Q00S0000Y"));
    QCOMPARE(kept.events.last(), QStringLiteral("finished"));
}

// 1000 × 1.44 minutes = 1440 minutes, a day.
void TestProgram::dayLongProgramEndsOnTime()
{
    // A thousand steps of 1.44 minutes, alternating flows, is a day. Every instant is reached up
    // to 40 ms late, as a loaded machine's timer would; counted from the start, the lateness
    // does not add up.
    QByteArray steps;
    for (int i = 0; i < 1000; ++i)
        steps += i % 2 ? "1.44,10,,step\n" : "1.44,5,,step\n";
    const program::Program program = programOf(steps);
    QCOMPARE(program.totalMs(), 24 * 60 * kMinute);

    Rig rig;
    QVERIFY(rig.runner.start(program, QStringLiteral("day.csv")));
    // Wakes come late by 40, 3, 17, 29, 0 and 11 ms in turn.
    rig.runUntil(25 * 60 * kMinute, {40, 3, 17, 29, 0, 11});
    QCOMPARE(rig.events.last(), QStringLiteral("finished"));
    // Alternating flows make each step write one flow frame: 1000 flows, plus run and stop.
    QCOMPARE(rig.line.log.size(), 1000 + 2);
    // log[0] is step 1's flow and log[1] the run frame, so step i's flow is at log[i + 1]. Each
    // must come within 40 ms after its planned start.
    for (int i = 1; i < 1000; ++i) {
        const qint64 planned = program.startMs(i);
        const qint64 written = rig.line.log[i + 1].section(QLatin1Char(' '), 0, 0).toLongLong();
        QVERIFY2(written >= planned && written - planned <= 40, qPrintable(rig.line.log[i + 1]));
    }
    const qint64 stoppedAt = rig.line.log.last().section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY(stoppedAt >= 24 * 60 * kMinute && stoppedAt <= 24 * 60 * kMinute + 40);
}

// A window over an idle runner starts untitled, with keep running off.
void TestProgram::windowOpensAndRefusesFiles()
{
    Rig rig;
    PumpedVolume volume;
    FakeDialogs dialogs;
    const RunExclusion exclusion(rig.runner, [] { return false; });
    ProgramWindow window(rig.runner, volume, dialogs, exclusion);
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — 未保存"));
    QVERIFY(!child<QCheckBox>(window, "keepRunning")->isChecked());
    auto* table = child<StepTable>(window, "programTable");
    QTemporaryDir dir;
    const QString good = writeFile(dir, QStringLiteral("method.csv"),
                                   "minutes,flow_ml_min,pressure_MPa,mode\n10,5,,step\n30,20,1.5,ramp\n");
    dialogs.answerFile(good);
    child<QPushButton>(window, "programOpen")->click();
    // 10 × 5 + 30 × 12.5 = 425 ml over 40 minutes.
    QCOMPARE(table->rowCount(), 3); // and the blank row for the next step
    QCOMPARE(table->item(1, StepTable::Mode)->text(), QStringLiteral("斜坡"));
    QCOMPARE(table->item(1, StepTable::Pressure)->text(), QStringLiteral("1.5"));
    QCOMPARE(child<QLabel>(window, "programTotals")->text(), QStringLiteral("共 2 步　总时长 0:40:00　计划体积 425.0 ml"));
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — method.csv"));

    // A bad file is refused whole: the table keeps what it had.
    const QString bad = writeFile(dir, QStringLiteral("bad.csv"),
                                  "minutes,flow_ml_min,pressure_MPa,mode\n10,5,,step\n10,60,,step\n");
    dialogs.answerFile(bad);
    child<QPushButton>(window, "programOpen")->click();
    dialogs.answerFile(dir.filePath(QStringLiteral("missing.csv")));
    child<QPushButton>(window, "programOpen")->click();
    dialogs.answerFile(std::nullopt);
    child<QPushButton>(window, "programOpen")->click();
    QCOMPARE(dialogs.messages.size(), 2);
    QCOMPARE(dialogs.messages[0].text, QStringLiteral("程序文件第 3 行：流量应在 0 到 50 ml/min 之间"));
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("运行程序"));
    QVERIFY(dialogs.messages[1].text.startsWith(QStringLiteral("程序文件无法读取：")));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, StepTable::Flow)->text(), QStringLiteral("20"));
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — method.csv"));
}

// A 15 MiB field must be refused, with the message showing only its first 40 characters and an
// ellipsis.
void TestProgram::windowRefusesAHugeFieldInAShortBox()
{
    Rig rig;
    PumpedVolume volume;
    FakeDialogs dialogs;
    const RunExclusion exclusion(rig.runner, [] { return false; });
    ProgramWindow window(rig.runner, volume, dialogs, exclusion);
    QTemporaryDir dir;
    QByteArray contents = "minutes,flow_ml_min,pressure_MPa,mode\n1,";
    contents += QByteArray(15 * 1024 * 1024, 'x');
    contents += ",,step\n";
    dialogs.answerFile(writeFile(dir, QStringLiteral("huge.csv"), contents));
    child<QPushButton>(window, "programOpen")->click();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].text,
             QStringLiteral("程序文件第 2 行：流量不是数字：") + QString(40, QLatin1Char('x')) + QStringLiteral("…"));
}

// Values are set straight into the cells, and the window judges each change.
void TestProgram::windowChecksAsTyped()
{
    Rig rig;
    PumpedVolume volume;
    FakeDialogs dialogs;
    const RunExclusion exclusion(rig.runner, [] { return false; });
    ProgramWindow window(rig.runner, volume, dialogs, exclusion);
    auto* table = child<StepTable>(window, "programTable");
    table->item(0, StepTable::Minutes)->setText(QStringLiteral("5"));
    // A row that gets a value becomes a step, and a blank row follows for the next one.
    QCOMPARE(table->item(0, StepTable::Mode)->text(), QStringLiteral("阶跃"));
    QCOMPARE(table->rowCount(), 2);
    // Row 1 now has minutes but no flow, so the problem label names it.
    QCOMPARE(child<QLabel>(window, "programTableProblem")->text(), QStringLiteral("第 1 行：缺少流量"));
    table->item(0, StepTable::Flow)->setText(QStringLiteral("12,5"));
    QCOMPARE(table->item(0, StepTable::Flow)->toolTip(), QStringLiteral("流量不是数字：12,5"));
    table->item(0, StepTable::Flow)->setText(QStringLiteral("12.5"));
    QVERIFY(table->item(0, StepTable::Flow)->toolTip().isEmpty());
    QVERIFY(child<QLabel>(window, "programTableProblem")->text().isEmpty());
    // A pasted cell is judged and repeated like a file's field.
    table->item(0, StepTable::Minutes)->setText(QStringLiteral("0.01"));
    QCOMPARE(child<QLabel>(window, "programTableProblem")->text(), QStringLiteral("第 1 行：时长至少 1 秒"));
    table->item(0, StepTable::Minutes)->setText(QString(5000, QLatin1Char('m')));
    QCOMPARE(table->item(0, StepTable::Minutes)->toolTip(),
             QStringLiteral("时长不是数字：") + QString(40, QLatin1Char('m')) + QStringLiteral("…"));
    table->item(0, StepTable::Minutes)->setText(QStringLiteral("5"));
    QVERIFY(child<QLabel>(window, "programTableProblem")->text().isEmpty());

    // While a cell is typed into, the editor shows what is wrong before it is committed.
    window.show();
    table->setCurrentCell(0, StepTable::Pressure);
    table->editItem(table->item(0, StepTable::Pressure));
    // The line edit the table opened for the pressure cell.
    auto* editor = table->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("3"));
    // 3 is over the limit of 2, shown on the editor before the value is committed.
    QCOMPARE(editor->toolTip(), QStringLiteral("压力上限应在 0 到 2 MPa 之间"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("1"));
    QVERIFY(editor->toolTip().isEmpty());
}

// The timed run is switched through timedRunOn, so the exclusion's answer changes as the test
// goes.
void TestProgram::windowStartsSavesAndShowsProgress()
{
    Rig rig;
    PumpedVolume volume;
    FakeDialogs dialogs;
    bool timedRunOn = false;
    const RunExclusion exclusion(rig.runner, [&timedRunOn] { return timedRunOn; });
    ProgramWindow window(rig.runner, volume, dialogs, exclusion);
    auto* table = child<StepTable>(window, "programTable");
    auto* start = child<QPushButton>(window, "programStart");

    // An empty table, then a timed run on: each refused with its reason.
    start->click();
    table->item(0, StepTable::Minutes)->setText(QStringLiteral("1"));
    table->item(0, StepTable::Flow)->setText(QStringLiteral("6"));
    table->item(1, StepTable::Minutes)->setText(QStringLiteral("2"));
    table->item(1, StepTable::Flow)->setText(QStringLiteral("12"));
    table->item(1, StepTable::Mode)->setText(QStringLiteral("斜坡"));
    timedRunOn = true;
    // The table now holds two steps, but a timed run is on, so the start is refused with its own
    // reason.
    start->click();
    QCOMPARE(dialogs.messages.size(), 2);
    QCOMPARE(dialogs.messages[0].text, QStringLiteral("程序中没有步骤"));
    QCOMPARE(dialogs.messages[1].text, QStringLiteral("定时运行中，不能开始程序"));
    QCOMPARE(rig.runner.state(), ProgramRunner::State::Idle);

    // Saved: the file as written, and the program starts under its name.
    QTemporaryDir dir;
    // The answer has no extension, and the file is saved as method.csv.
    dialogs.answerFile(dir.filePath(QStringLiteral("method")));
    child<QPushButton>(window, "programSave")->click();
    QCOMPARE(readFile(dir.filePath(QStringLiteral("method.csv"))),
             QByteArray("minutes,flow_ml_min,pressure_MPa,mode\n1,6,,step\n2,12,,ramp\n"));
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — method.csv"));
    timedRunOn = false;
    start->click();
    // Started from the saved table, under the file's name.
    QCOMPARE(rig.events.first(), QStringLiteral("start method.csv"));
    // While the program runs, a timed run is refused in turn.
    QCOMPARE(exclusion.refusesTimedRun().value_or(QString()), QStringLiteral("程序运行中，不能开始定时运行"));
    QVERIFY(!start->isEnabled());
    QVERIFY(!child<QPushButton>(window, "programContinue")->isEnabled());
    QVERIFY(table->editTriggers() == QAbstractItemView::NoEditTriggers);

    // The volume is fed an open line, a run frame and a confirmed flow of 6.0. 90 s at 6 ml/min is
    // the 9.0 ml shown.
    volume.lineChanged({pump::LineState::Opened, QStringLiteral("/dev/pump"), QString(), kEpochAt});
    volume.frameWritten({frames::kRun, pump::Origin::RunStop, kEpochAt});
    volume.replyApplied({QByteArray(), frames::Code::SetFlow, "01", "06.0", "06.0", 6.0, kEpochAt});
    // At 90 s: step 2 began at 60 s and lasts 2 minutes, so 1:30 is left of both the step and the
    // program.
    rig.runUntil(90'000);
    child<QPushButton>(window, "programPause")->click();
    QCOMPARE(child<QLabel>(window, "programProgress")->text(),
             QStringLiteral("第 2/2 步　本步剩余 0:01:30　程序剩余 0:01:30　已泵出 9.0 ml　已暂停"));
    auto* resume = child<QPushButton>(window, "programContinue");
    QVERIFY(resume->isEnabled());
    // The line down while paused: 继续 waits for its return.
    rig.runner.lineLost();
    QVERIFY(!resume->isEnabled());
    rig.runner.replyAfterLineBack();
    QVERIFY(resume->isEnabled());
    child<QPushButton>(window, "programStop")->click();
    QCOMPARE(rig.events.last(), QStringLiteral("stop operator"));
    QVERIFY(start->isEnabled());
    QCOMPARE(child<QLabel>(window, "programProgress")->text(), QStringLiteral("程序已停止　已泵出 9.0 ml"));

    // Changed after saving: the next start is of an unsaved program.
    table->item(0, StepTable::Flow)->setText(QStringLiteral("7"));
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — 未保存"));
    start->click();
    // Starting also tells step 1, so the start is the second-to-last event.
    QCOMPARE(rig.events[rig.events.size() - 2], QStringLiteral("start 未保存"));

    // A program started from elsewhere is what the table, its totals and the title show.
    child<QPushButton>(window, "programStop")->click();
    // Started on the runner, not from the table: the window shows that program, three steps and a
    // blank row, 1 + 2 + 3 = 6 ml.
    QVERIFY(rig.runner.start(programOf("1,1,,step\n1,2,,step\n1,3,,step\n"), QStringLiteral("远程命令")));
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(2, StepTable::Flow)->text(), QStringLiteral("3"));
    QCOMPARE(child<QLabel>(window, "programTotals")->text(), QStringLiteral("共 3 步　总时长 0:03:00　计划体积 6.0 ml"));
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — 远程命令"));
    // Ended, then changed by the operator: the operator's own, unsaved.
    child<QPushButton>(window, "programStop")->click();
    // Stopping keeps the name until the table is edited.
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — 远程命令"));
    table->item(0, StepTable::Flow)->setText(QStringLiteral("4"));
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — 未保存"));
}

// The window is made after the program has started, so it must show it at once.
void TestProgram::windowShowsWhatRuns()
{
    Rig rig;
    PumpedVolume volume;
    FakeDialogs dialogs;
    const RunExclusion exclusion(rig.runner, [] { return false; });
    // Made while a remote command's program runs: it shows that program from the first.
    QVERIFY(rig.runner.start(programOf("1,5,,step\n2,10,1.5,ramp\n"), QStringLiteral("远程命令")));
    ProgramWindow window(rig.runner, volume, dialogs, exclusion);
    window.resize(640, 400); // narrower than its own size: the table keeps its headers whole
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("运行程序 — 远程命令"));
    // 1 × 5 + 2 × 7.5 (a ramp from 5 to 10) = 20 ml over 3 minutes.
    QCOMPARE(child<QLabel>(window, "programTotals")->text(), QStringLiteral("共 2 步　总时长 0:03:00　计划体积 20.0 ml"));
    QVERIFY(child<QLabel>(window, "programTableHint")->text().contains(QStringLiteral("Insert")));

    auto* table = child<StepTable>(window, "programTable");
    const QHeaderView* header = table->horizontalHeader();
    // Each column must be wider than its caption's text and end within the viewport, even at 640
    // wide.
    for (int column = 0; column < StepTable::ColumnCount; ++column) {
        const QString caption = table->horizontalHeaderItem(column)->text();
        QVERIFY2(header->sectionSize(column) > header->fontMetrics().horizontalAdvance(caption), qPrintable(caption));
        QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <= header->viewport()->width(),
                 qPrintable(caption));
    }

    // The step that runs, shaded in the table and over its span in the preview.
    const auto shaded = [table](int row) { return table->item(row, StepTable::Flow)->background().style() != Qt::NoBrush; };
    // The first visible rectangle item in the preview, given by its left and right x coordinates;
    // none visible gives nullopt.
    const auto previewShade = [&window]() -> std::optional<std::pair<double, double>> {
        auto* preview = child<QCustomPlot>(window, "programPreview");
        for (int i = 0; i < preview->itemCount(); ++i)
            if (auto* rect = qobject_cast<QCPItemRect*>(preview->item(i)); rect && rect->visible())
                return std::pair(rect->topLeft->coords().x(), rect->bottomRight->coords().x());
        return std::nullopt;
    };
    // At 30 s step 1 runs, from minute 0 to 1.
    rig.runUntil(30'000);
    QVERIFY(shaded(0) && !shaded(1));
    QCOMPARE(previewShade(), std::optional(std::pair(0.0, 1.0)));
    // At 70 s step 2 runs, over minutes 1 to 3.
    rig.runUntil(70'000);
    QVERIFY(!shaded(0) && shaded(1));
    QCOMPARE(previewShade(), std::optional(std::pair(1.0, 3.0)));
    // After the stop nothing is shaded, neither in the table nor in the preview.
    child<QPushButton>(window, "programStop")->click();
    QVERIFY(!shaded(0) && !shaded(1));
    QVERIFY(!previewShade());
}

// As with the other test files, the moc output for the in-file class is included at the end.
QTEST_MAIN(TestProgram)
#include "test_program.moc"
