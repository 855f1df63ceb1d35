/*
 * Tests RunTimer, the countdown that writes run and stop frames and steps a clock of six labels.
 * Most rows drive it through a Rig, which holds the timer with its QTimer, its labels, a recording
 * sink and fake dialogs; there the test calls tick itself, and only while the QTimer is active.
 * The data rows check the frames sent, the count, the set time, whether the QTimer runs, the
 * labels' captions and visibility, and the steps announced. Other tests check how answers to the
 * set prompt are parsed or refused, and that the count goes on inside Qt's real modal prompt. They
 * also check that the finished step is stamped no earlier than the write of its stop, and that the
 * window's menu actions drive the same run with real ticks.
 */
#include "events/frames.h"
#include "panel/main_window.h"
#include "platform/qt_dialogs.h"
#include "runtimer/run_timer.h"
#include "support/fake_dialogs.h"
#include "support/menu_bar.h"
#include "support/pty_pair.h"
#include "support/recording_sink.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// The run timer with plain labels, a recording sink and a timer that only the test fires.
struct Rig {
    // Both sink arguments are the recorder unless an automatic sink is given, so in most rows
    // every frame lands in one list. The timer member is declared last, so it is built after the
    // QTimer, labels, sink and fake dialogs it refers to.
    explicit Rig(Dialogs* dialogs = nullptr, CommandSink* automatic = nullptr)
        : timer(Timer1, RunClock{lhour, lmin, lsed, Label1, Label2, Label3}, sink, automatic ? *automatic : sink,
                dialogs ? *dialogs : fake)
    {
        // An interval of one second, which commandsAndTicks expects to find unchanged after every
        // script.
        Timer1.setInterval(1000);
        // The labels start hidden, so their visibility afterwards shows only what the timer did to
        // them.
        for (QLabel* label : clock())
            label->hide();
        // Records each stepped event as name:elapsedSeconds. The name is picked by the step's
        // integer value, so the array follows run::Step's order.
        QObject::connect(&timer, &RunTimer::stepped, [this](const run::Event& event) {
            static const char* const names[] = {"start", "pause", "continue", "stop", "finished"};
            steps << QStringLiteral("%1:%2").arg(QLatin1String(names[int(event.step)])).arg(event.elapsedSeconds);
        });
    }
    // Queues the answer first, because set opens the prompt and reads whatever the fake dialogs
    // return.
    void setTime(const QString& minutes)
    {
        fake.answer(minutes);
        timer.set();
    }

    QList<QLabel*> clock() { return {&lhour, &lmin, &lsed, &Label1, &Label2, &Label3}; }
    // Captions as "hours minutes seconds".
    QString captions() const { return lhour.text() + ' ' + lmin.text() + ' ' + lsed.text(); }
    // R for each run frame, S for each stop frame, in the order sent.
    QString sent() const
    {
        QStringList letters;
        for (const QByteArray& frame : sink.frames)
            letters << (frame == frames::kRun ? "R" : frame == frames::kStop ? "S" : "?");
        return letters.join(' ');
    }

    // Carries out a script such as "set=1 start tick*30 pause": commands, answers to the set
    // prompt, ticks, and "close" for a line that refuses frames from then on. Ticks come only
    // from a running Timer1; the first tick that would come from a stopped one is returned.
    QString run(const QString& script)
    {
        // Steps are separated by spaces, and empty pieces are skipped.
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1String("set="))) {
                fake.answer(step.mid(4));
                timer.set();
            } else if (step == QLatin1String("start")) {
                timer.start();
            } else if (step == QLatin1String("pause")) {
                timer.pause();
            } else if (step == QLatin1String("continue")) {
                timer.resume();
            } else if (step == QLatin1String("end")) {
                timer.end();
            } else if (step == QLatin1String("close")) {
                // From here on the recorder refuses frames, standing in for a line that will not
                // take them.
                sink.open = false;
            } else if (step.startsWith(QLatin1String("tick"))) {
                // "tick*30" gives 30 from the text after the asterisk; a bare "tick" counts once.
                const int count = step == QLatin1String("tick") ? 1 : step.mid(5).toInt();
                for (int i = 0; i < count; ++i) {
                    // Ticks only while the QTimer runs, as real timeouts would. The first tick of
                    // a stopped timer ends the script with a message, which fails the row.
                    if (!Timer1.isActive())
                        return QStringLiteral("%1, tick %2 of a stopped timer").arg(step).arg(i + 1);
                    timer.tick();
                }
            } else {
                return QStringLiteral("unknown step ") + step;
            }
        }
        return {};
    }

    QTimer Timer1;
    QWidget window; // never shown: the labels' visibility is their own
    QLabel lhour{QStringLiteral("00"), &window};
    QLabel lmin{QStringLiteral("00"), &window};
    QLabel lsed{QStringLiteral("00"), &window};
    QLabel Label1{QStringLiteral("时"), &window};
    QLabel Label2{QStringLiteral("分"), &window};
    QLabel Label3{QStringLiteral("秒"), &window};
    RecordingSink sink;
    FakeDialogs fake;
    RunTimer timer;
    QStringList steps; // the run's announced steps, "start:0", "finished:60"
};

// Finds an action by its object name, or null if the window has none by that name.
QAction* item(QMainWindow& window, const char* name)
{
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

// Every frame the panel has written so far but the polls that go on beside the commands.
struct Commands {
    PtyPair& pty;
    QByteArray line;

    QByteArray sent()
    {
        line += pty.readAvailable();
        QByteArray commands;
        // Walks whole frames from the start of everything read, dropping polls and keeping any
        // partial frame at the end for a later call. Because the buffer is never trimmed, each
        // call returns every command since the start, which is why the checks compare growing
        // concatenations.
        for (qsizetype at = 0; at + frames::kLength <= line.size(); at += frames::kLength) {
            const QByteArray frame = line.mid(at, frames::kLength);
            if (frame != frames::kPoll)
                commands += frame;
        }
        return commands;
    }
};

} // namespace

class TestRunTimer : public QObject {
    Q_OBJECT
private slots:
    void commandsAndTicks_data();
    void commandsAndTicks();
    void setPromptAnswers_data();
    void setPromptAnswers();
    void runCountsOnWhileTheSetPromptIsOpen();
    void finishedIsStampedAfterItsStopIsWritten();
    void menuCommandsDriveTheRunThroughTheWindow();
};

void TestRunTimer::commandsAndTicks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("tset");
    QTest::addColumn<double>("timeset");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("clockShown");
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QString>("steps");

    QTest::newRow("start shows the clock as it stood")
        << "start" << "R" << 0 << 0.0 << true << true << "00 00 00" << "start:0";
    // With no set time, the first tick finishes the run. After that tick the captions lose their
    // leading zeros: "0 0 1" instead of "00 00 00".
    QTest::newRow("start without a set time stops at the first tick")
        << "start tick" << "R S" << 0 << 0.0 << false << true << "0 0 1" << "start:0 finished:1";
    QTest::newRow("set time 1 still runs at 59 s")
        << "set=1 start tick*59" << "R" << 59 << 1.0 << true << true << "0 0 59" << "start:0";
    // Sixty ticks reach one minute: the stop is written and the count goes back to 0, while the
    // captions keep "0 1 0".
    QTest::newRow("set time 1 stops at 60 s")
        << "set=1 start tick*60" << "R S" << 0 << 1.0 << false << true << "0 1 0" << "start:0 finished:60";
    QTest::newRow("half a minute stops at 30 s")
        << "set=0.5 start tick*30" << "R S" << 0 << 0.5 << false << true << "0 0 30" << "start:0 finished:30";
    QTest::newRow("negative set time stops at the first tick")
        << "set=-2 start tick" << "R S" << 0 << -2.0 << false << true << "0 0 1" << "start:0 finished:1";
    // 3725 s is 1 h 2 min 5 s, with no zero padding.
    QTest::newRow("hours, minutes and seconds without leading zeros")
        << "set=100 start tick*3725" << "R" << 3725 << 100.0 << true << true << "1 2 5" << "start:0";
    // 600 minutes is 36 000 ticks, finishing at 10 h.
    QTest::newRow("run beyond 32767 s")
        << "set=600 start tick*36000" << "R S" << 0 << 600.0 << false << true << "10 0 0" << "start:0 finished:36000";
    // Pausing at 20 s and continuing keeps the count, so the run still finishes at 60 s; each
    // pause and continue writes its own frame.
    QTest::newRow("pause and continue keep the count")
        << "set=1 start tick*20 pause continue tick*40" << "R S R S" << 0 << 1.0 << false << true << "0 1 0" << "start:0 pause:20 continue:20 finished:60";
    // A pause with nothing running still writes a stop, and the clock stays hidden.
    QTest::newRow("pause while idle still sends stop")
        << "pause" << "S" << 0 << 0.0 << false << false << "00 00 00" << "pause:0";
    // Continue without start runs the count with the labels hidden: 0.05 min is 3 ticks.
    QTest::newRow("continue without start runs with the clock hidden")
        << "set=0.05 continue tick*3" << "R S" << 0 << 0.05 << false << false << "0 0 3" << "continue:0 finished:3";
    // End resets the set time to 0, so the next continue runs one tick, counting on from 5 to 6,
    // and then stops.
    QTest::newRow("end then continue stops at the next tick, counting on")
        << "set=1 start tick*5 end continue tick" << "R S R S" << 0 << 0.0 << false << false << "0 0 6" << "start:0 stop:5 continue:5 finished:6";
    // A second start writes another run frame and counts from zero, so 60 more ticks finish it.
    QTest::newRow("second start counts from zero")
        << "set=1 start tick*40 start tick*60" << "R R S" << 0 << 1.0 << false << true << "0 1 0" << "start:0 start:0 finished:60";
    // Cutting the set time to 30 s when the count is at 40 makes the next tick, at 41, finish the
    // run.
    QTest::newRow("set time cut below the count stops at the next tick")
        << "set=1 start tick*40 set=0.5 tick" << "R S" << 0 << 0.5 << false << true << "0 0 41" << "start:0 finished:41";
    // End after the automatic stop writes one more stop, announces stop:0 and hides the clock.
    QTest::newRow("end after the auto-stop")
        << "start tick end" << "R S S" << 0 << 0.0 << false << false << "0 0 1" << "start:0 finished:1 stop:0";

    // A frame the line refuses: the operator has been told by the writer.
    QTest::newRow("start refused starts nothing")
        << "set=1 close start" << "" << 0 << 1.0 << false << false << "00 00 00" << "";
    // The refused start writes nothing and counting goes on from 10. The automatic stop at 60 s is
    // refused too, yet the timer still stops.
    QTest::newRow("second start refused keeps counting; failed auto-stop still stops")
        << "set=1 start tick*10 close start tick*50" << "R" << 0 << 1.0 << false << true << "0 1 0" << "start:0 finished:60";
    // A refused continue leaves the run paused at 10 with the QTimer stopped.
    QTest::newRow("continue refused stays paused")
        << "set=1 start tick*10 pause close continue" << "R S" << 10 << 1.0 << false << true << "0 0 10" << "start:0 pause:10";
    // A refused pause still stops the QTimer and announces the pause.
    QTest::newRow("pause refused still stops the clock")
        << "set=1 start tick close pause" << "R" << 1 << 1.0 << false << true << "0 0 1" << "start:0 pause:1";
    // A refused end still clears the set time, hides the clock and announces the stop.
    QTest::newRow("end refused still ends")
        << "set=1 start tick close end" << "R" << 1 << 0.0 << false << false << "0 0 1" << "start:0 stop:1";
}

void TestRunTimer::commandsAndTicks()
{
    QFETCH(QString, script);
    QFETCH(QString, frames);
    QFETCH(int, tset);
    QFETCH(double, timeset);
    QFETCH(bool, running);
    QFETCH(bool, clockShown);
    QFETCH(QString, captions);
    Rig rig;

    const QString fault = rig.run(script);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(rig.sent(), frames);
    // tset is the count in seconds; it is back to 0 once a run has finished.
    QCOMPARE(rig.timer.tset(), tset);
    QCOMPARE(rig.timer.timeset(), timeset);
    QCOMPARE(rig.Timer1.isActive(), running);
    QCOMPARE(rig.Timer1.interval(), 1000);
    for (QLabel* label : rig.clock())
        QCOMPARE(!label->isHidden(), clockShown);
    QCOMPARE(rig.captions(), captions);
    // QTEST compares against the row's steps column directly.
    QTEST(rig.steps.join(' '), "steps");
    QVERIFY(rig.fake.messages.isEmpty());
}

void TestRunTimer::setPromptAnswers_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<double>("timeset");
    QTest::addColumn<bool>("refused");

    QTest::newRow("whole") << std::optional<QString>("2") << 2.0 << false;
    QTest::newRow("fraction") << std::optional<QString>("0.5") << 0.5 << false;
    QTest::newRow("blanks around") << std::optional<QString>(" 3 ") << 3.0 << false;
    QTest::newRow("negative") << std::optional<QString>("-1.5") << -1.5 << false;
    QTest::newRow("zero") << std::optional<QString>("0") << 0.0 << false;
    QTest::newRow("exponent") << std::optional<QString>("1e1") << 10.0 << false;
    // Cancelling the prompt, an empty answer and blanks alone all keep the earlier 7 without any
    // message.
    QTest::newRow("cancel") << std::optional<QString>() << 7.0 << false;
    QTest::newRow("empty") << std::optional<QString>("") << 7.0 << false;
    QTest::newRow("only blanks") << std::optional<QString>("  ") << 7.0 << false;
    // Text that does not parse, or that gives a value that is not finite, keeps 7 and shows one
    // error message: 1e400 overflows a double.
    QTest::newRow("letters") << std::optional<QString>("abc") << 7.0 << true;
    QTest::newRow("decimal comma") << std::optional<QString>("1,5") << 7.0 << true;
    QTest::newRow("unit typed") << std::optional<QString>("5分") << 7.0 << true;
    QTest::newRow("infinity") << std::optional<QString>("inf") << 7.0 << true;
    QTest::newRow("beyond a double") << std::optional<QString>("1e400") << 7.0 << true;
}

void TestRunTimer::setPromptAnswers()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(double, timeset);
    QFETCH(bool, refused);
    Rig rig;
    // A first answer of 7 gives a value that a kept set time can be told apart from, so that zero
    // is not mistaken for "unchanged".
    rig.setTime(QStringLiteral("7"));
    rig.fake.answer(answer);

    rig.timer.set();
    // The second prompt is the one under test; the first one set the 7.
    QCOMPARE(rig.fake.prompts.size(), 2);
    QCOMPARE(rig.fake.prompts[1].text, QStringLiteral("请输入设定时间 单位 分 "));
    QCOMPARE(rig.fake.prompts[1].title, QStringLiteral("时间设定"));
    QCOMPARE(rig.fake.prompts[1].defaultAnswer, QStringLiteral("0"));
    QCOMPARE(rig.timer.timeset(), timeset);
    QCOMPARE(rig.fake.messages.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(rig.fake.messages[0].text, QStringLiteral("时间设定错误!"));
        QCOMPARE(rig.fake.messages[0].title, QStringLiteral("错误"));
    }
    // Setting the time never writes a frame and never starts the QTimer.
    QVERIFY(rig.sink.frames.isEmpty());
    QVERIFY(!rig.Timer1.isActive());
}

void TestRunTimer::runCountsOnWhileTheSetPromptIsOpen()
{
    // Qt's own prompt: its modal loop must go on serving the clock's timer.
    QtDialogs dialogs(nullptr);
    Rig rig(&dialogs);
    // Ten-millisecond ticks let the count move on quickly while the prompt is open. The Rig does
    // not connect the QTimer itself, hence the connection that follows.
    rig.Timer1.setInterval(10);
    QObject::connect(&rig.Timer1, &QTimer::timeout, [&] { rig.timer.tick(); });
    // The first prompt sets ten minutes at once; the second is answered once the run counted on.
    QString answer = QStringLiteral("10");
    qint32 countedWhileOpen = -1;
    QTimer answerer;
    // Polls for an open input prompt. The first prompt, opened before any start, is answered at
    // once. The second is held until the running count has reached 5, and the count at that moment
    // is noted.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!prompt || (rig.Timer1.isActive() && rig.timer.tset() < 5))
            return;
        countedWhileOpen = rig.timer.tset();
        prompt->setTextValue(answer);
        prompt->accept();
    });
    answerer.start(20);
    rig.timer.set();
    QCOMPARE(rig.timer.timeset(), 10.0);
    rig.timer.start();
    answer = QStringLiteral("2");
    const qint32 before = rig.timer.tset();
    rig.timer.set();

    // The count rose by at least five ticks while the prompt was open, so the modal loop kept
    // serving the QTimer.
    QVERIFY(countedWhileOpen >= before + 5);
    QCOMPARE(rig.timer.timeset(), 2.0);
    QVERIFY(rig.Timer1.isActive());
}

void TestRunTimer::finishedIsStampedAfterItsStopIsWritten()
{
    // A line that takes its time: the stop's own journal entry is stamped when it went out, and
    // the run's end must not carry an older time than that.
    struct SlowLine final : CommandSink {
        // Waits 5 ms before taking the time, so a stamp taken before the write would come out
        // older than wroteAtMs.
        Outcome put(const QByteArray&) override
        {
            QThread::msleep(5);
            wroteAtMs = QDateTime::currentMSecsSinceEpoch();
            return Outcome::Written;
        }
        qint64 wroteAtMs = 0;
    } slow;
    Rig rig(nullptr, &slow);
    qint64 finishedAtMs = 0;
    QObject::connect(&rig.timer, &RunTimer::stepped, [&finishedAtMs](const run::Event& event) {
        if (event.step == run::Step::Finished)
            finishedAtMs = event.atMs;
    });
    // 0.05 minutes is three ticks, so the third tick finishes the run through the slow sink.
    const QString fault = rig.run(QStringLiteral("set=0.05 start tick*3"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(slow.wroteAtMs > 0);
    QVERIFY(finishedAtMs >= slow.wroteAtMs);
}

void TestRunTimer::menuCommandsDriveTheRunThroughTheWindow()
{
    // The pseudo-terminal stands in for the pump's line; its device path is queued as the answer
    // to the Communication entry's prompt.
    PtyPair pty;
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    dialogs.answer(pty.device());
    barEntry(window, "Communication")->trigger();
    // The QTimer and the six labels are looked up in the window by their object names.
    auto* Timer1 = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    QList<QLabel*> clock;
    for (const char* name : {"lhour", "lmin", "lsed", "Label1", "Label2", "Label3"})
        clock << window.findChild<QLabel*>(QString::fromLatin1(name));

    // 0.05 minutes, which is three seconds of the QTimer's real ticks.
    dialogs.answer(QStringLiteral("0.05"));
    item(window, "stset")->trigger();
    QCOMPARE(dialogs.prompts.last().title, QStringLiteral("时间设定"));
    item(window, "ststart")->trigger();
    Commands commands{pty, {}};
    QTRY_COMPARE(commands.sent(), frames::kRun);
    QVERIFY(Timer1->isActive());
    for (QLabel* label : clock)
        QVERIFY(label->isVisible());

    // Timer1's own ticks: three seconds make 0.05 minutes.
    QTRY_COMPARE_WITH_TIMEOUT(clock[2]->text(), QStringLiteral("1"), 3000);
    // Pause and continue come in a row after one second, so the run still finishes with the clock
    // at 3.
    item(window, "stzanting")->trigger();
    item(window, "stcontiune")->trigger();
    // Waits up to five seconds for the automatic stop to halt the QTimer.
    QTRY_VERIFY_WITH_TIMEOUT(!Timer1->isActive(), 5000);
    QCOMPARE(clock[2]->text(), QStringLiteral("3"));
    QTRY_COMPARE(commands.sent(), frames::kRun + frames::kStop + frames::kRun + frames::kStop);

    // End writes one more stop and hides all six labels.
    item(window, "stend")->trigger();
    QTRY_COMPARE(commands.sent(), frames::kRun + frames::kStop + frames::kRun + frames::kStop + frames::kStop);
    for (QLabel* label : clock)
        QVERIFY(label->isHidden());
    QVERIFY(dialogs.messages.isEmpty());
}

QTEST_MAIN(TestRunTimer)
#include "test_run_timer.moc"
