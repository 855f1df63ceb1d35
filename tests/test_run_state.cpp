/*
 * Tests the pump's run state, the live pumped-volume count and the journal read back into the
 * history, all fed by short scripted event lines. scriptOf turns each line into a closure that
 * hands one event to the run log, the volume counter and the run state, in that order. Line
 * changes and run or stop frames reach all three; flow replies reach only the log and the volume
 * counter. runState checks the final state, its caption and that no two successive change signals
 * repeat a state. pumpedVolume checks the millilitres over a span. The last test checks the
 * history built from the journal against the live count and the live states.
 */
#include "events/pump_run_state.h"
#include "events/pumped_volume.h"
#include "history/history_model.h"
#include "journal/line_format.h"
#include "journal/run_log.h"

#include <QtTest>

namespace {

// A minute in milliseconds, the unit of every time in the scripts and spans.
constexpr qint64 kMinute = 60'000;

// Pump events from short lines: "ms open|lost|back|stale|fresh|run|stop", "ms flow 12.5", each told
// as the link tells it to the live count, the run state and the journal.
using Told = std::function<void(PumpedVolume&, PumpRunState&, RunLog&)>;

// Splits each input on single spaces: the first part is the time in ms and the second is the word.
// Any word that is neither a line state nor run or stop is taken as a flow reading, with its value
// in the third part.
QList<Told> scriptOf(const QStringList& inputs)
{
    // Maps the script words to line states; "open" opens the line, and "stale" and "fresh" mark a
    // pump that has fallen silent and has spoken again.
    static const QMap<QString, pump::LineState> lineStates{
        {"open", pump::LineState::Opened}, {"lost", pump::LineState::Lost},   {"back", pump::LineState::Back},
        {"stale", pump::LineState::Stale}, {"fresh", pump::LineState::Fresh},
    };
    QList<Told> told;
    for (const QString& input : inputs) {
        const QStringList parts = input.split(QLatin1Char(' '));
        const qint64 at = parts[0].toLongLong();
        const QString& word = parts[1];
        if (lineStates.contains(word)) {
            // Every line event names the same device path with an empty second string and carries
            // the script's time, so only the state varies from event to event.
            const pump::LineEvent event{lineStates[word], QStringLiteral("/dev/pump"), QString(), at};
            // The event is captured by value, so the closures stay valid after scriptOf returns
            // and the list can be replayed.
            told << [event](PumpedVolume& v, PumpRunState& s, RunLog& l) {
                l.lineChanged(event);
                v.lineChanged(event);
                s.lineChanged(event);
            };
        } else if (word == QLatin1String("run") || word == QLatin1String("stop")) {
            // "run" becomes the run frame and "stop" the stop frame, both written with the RunStop
            // origin at the script's time.
            const pump::Written written{word == QLatin1String("run") ? frames::kRun : frames::kStop,
                                        pump::Origin::RunStop, at};
            told << [written](PumpedVolume& v, PumpRunState& s, RunLog& l) {
                l.frameWritten(written);
                v.frameWritten(written);
                s.frameWritten(written);
            };
        } else {
            // Formats the flow with one decimal, zero-padded to a width of four: 2.5 gives "02.5"
            // and 10 gives "10.0". The reply's value is read back from this text, so a sum such as
            // 2.5 + 0.3 reaches the counter as 2.8, exactly as the frame shows it.
            const QString shown = QStringLiteral("%1").arg(parts[2].toDouble(), 4, 'f', 1, QLatin1Char('0'));
            const pump::Reply reply{"Q00L" + shown.toLatin1() + "Y", frames::Code::SetFlow, "00", shown, shown,
                                    shown.toDouble(), at};
            // A flow reply does not touch the run state, which only line changes and written
            // frames move.
            told << [reply](PumpedVolume& v, PumpRunState&, RunLog& l) {
                l.replyApplied(reply);
                v.replyApplied(reply);
            };
        }
    }
    return told;
}

} // namespace

class TestRunState : public QObject {
    Q_OBJECT
private slots:
    void runState_data();
    void runState();
    void pumpedVolume_data();
    void pumpedVolume();
    void journalReadBackAgreesWithTheLiveCount();
};

void TestRunState::runState_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<pump::RunState>("state");
    QTest::addColumn<QString>("text");

    using S = pump::RunState;
    // With only the line opened, no command was written and no change is signalled, so the state
    // stays Never.
    QTest::newRow("never commanded") << QStringList{"0 open"} << S::Never << "泵：—";
    QTest::newRow("run") << QStringList{"0 open", "1 run"} << S::Running << "泵：运行";
    QTest::newRow("lost after run") << QStringList{"0 open", "1 run", "2 lost"} << S::Unknown << "泵：未知";
    // A loss after a run makes the state unknown. The line coming back does not restore Running;
    // only a new run or stop frame settles it.
    QTest::newRow("back is not run again") << QStringList{"0 open", "1 run", "2 lost", "3 back"} << S::Unknown << "泵：未知";
    QTest::newRow("another device is not run either") << QStringList{"0 open", "1 run", "2 lost", "3 open"} << S::Unknown
                                                      << "泵：未知";
    QTest::newRow("stop after back settles it") << QStringList{"0 open", "1 run", "2 lost", "3 back", "4 stop"}
                                                << S::Stopped << "泵：停止";
    QTest::newRow("run after back") << QStringList{"0 open", "1 run", "2 lost", "3 back", "4 run"} << S::Running
                                    << "泵：运行";
    // A spell of silence after a run also leaves the state unknown after the pump speaks again.
    QTest::newRow("silent after run") << QStringList{"0 open", "1 run", "2 stale", "3 fresh"} << S::Unknown << "泵：未知";
    // A stop that was written before the loss survives the loss and the return.
    QTest::newRow("a stopped pump stays stopped through a loss")
        << QStringList{"0 open", "1 run", "2 stop", "3 lost", "4 back"} << S::Stopped << "泵：停止";
    // A command written to a silent pump leaves the state unknown, unless it is a stop to a pump
    // already stopped, as the last row shows.
    QTest::newRow("run written to a silent pump") << QStringList{"0 open", "1 stop", "2 stale", "3 run"} << S::Unknown
                                                  << "泵：未知";
    QTest::newRow("stop written to a silent running pump") << QStringList{"0 open", "1 run", "2 stale", "3 stop"}
                                                           << S::Unknown << "泵：未知";
    QTest::newRow("stop written to a silent stopped pump") << QStringList{"0 open", "1 stop", "2 stale", "3 stop"}
                                                           << S::Stopped << "泵：停止";
}

void TestRunState::runState()
{
    QFETCH(QStringList, inputs);
    QFETCH(pump::RunState, state);
    QFETCH(QString, text);
    PumpedVolume volume;
    PumpRunState runState;
    RunLog log;
    QList<pump::RunState> told;
    // Collects the state carried by every changed signal, in the order they come.
    QObject::connect(&runState, &PumpRunState::changed, [&told](pump::RunState now, qint64) { told << now; });
    for (const Told& event : scriptOf(inputs))
        event(volume, runState, log);
    // The state is checked twice: by its value and by the caption shown for it.
    QCOMPARE(runState.state(), state);
    QCOMPARE(pump::runStateText(runState.state()), text);
    // Each change is told once, the last being the state now.
    if (state != pump::RunState::Never)
        QCOMPARE(told.last(), state);
    for (qsizetype i = 1; i < told.size(); ++i)
        QVERIFY(told[i] != told[i - 1]);
}

void TestRunState::pumpedVolume_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("toMs");
    QTest::addColumn<double>("millilitres");

    // Running with no flow ever reported counts nothing.
    QTest::newRow("no flow reported: nothing pumped") << QStringList{"0 open", "0 run"} << qint64(0) << 10 * kMinute
                                                      << 0.0;
    // A flow reading alone counts nothing until a run frame is written.
    QTest::newRow("reported, never run") << QStringList{"0 open", "0 flow 10"} << qint64(0) << 10 * kMinute << 0.0;
    // 10 ml/min from the run at 60 s to the stop at 180 s: 2 min × 10 gives 20 ml.
    QTest::newRow("run then stop") << QStringList{"0 open", "0 flow 10", "60000 run", "180000 stop"} << qint64(0)
                                   << 10 * kMinute << 20.0;
    // Nothing is counted before the first reading. Then 6 ml/min from 30 s to 90 s gives 6 ml and
    // 12 ml/min from 90 s to 120 s gives 6 ml: 12 ml in all.
    QTest::newRow("flow changes while running")
        << QStringList{"0 open", "0 run", "30000 flow 6", "90000 flow 12", "120000 stop"} << qint64(0) << 10 * kMinute
        << 12.0;
    // Only the span is counted: 15 s to 45 s is half a minute at 6 ml/min, so 3 ml.
    QTest::newRow("a span inside the run") << QStringList{"0 open", "0 flow 6", "0 run"} << qint64(15'000)
                                           << qint64(45'000) << 3.0;
    // A second run frame neither restarts nor doubles the count: 1 min at 6 ml/min gives 6 ml.
    QTest::newRow("run twice counts once") << QStringList{"0 open", "0 flow 6", "0 run", "30000 run", "60000 stop"}
                                           << qint64(0) << kMinute << 6.0;
    // The stop is stamped at 30 s, before the run at 60 s, and subtracts nothing. The run at 90 s
    // lasts until the span ends at 120 s: half a minute at 6 ml/min, so 3 ml.
    QTest::newRow("the clock set back takes nothing away")
        << QStringList{"0 open", "60000 flow 6", "60000 run", "30000 stop", "90000 run"} << qint64(0) << 2 * kMinute
        << 3.0;
    // Counting ends at the loss: 6 ml for the first minute and nothing for the four minutes after
    // it.
    QTest::newRow("nothing while the line is lost")
        << QStringList{"0 open", "0 flow 6", "0 run", "60000 lost"} << qint64(0) << 5 * kMinute << 6.0;
    // A restarted pump stands at flow 0: the run and the flow must both be told again.
    QTest::newRow("back: run alone counts nothing")
        << QStringList{"0 open", "0 flow 6", "0 run", "60000 lost", "90000 back", "100000 run"} << qint64(0)
        << 5 * kMinute << 6.0;
    // 6 ml before the loss, then 12 ml/min from the new run at 120 s to the stop at 180 s: 6 + 12
    // gives 18 ml.
    QTest::newRow("back: flow and run again")
        << QStringList{"0 open", "0 flow 6", "0 run", "60000 lost", "90000 back", "90000 flow 12", "120000 run",
                       "180000 stop"}
        << qint64(0) << 5 * kMinute << 18.0;
    // 6 ml until the pump goes silent at 60 s. Counting resumes only with the run at 150 s and
    // lasts until 180 s: 0.5 min × 6 gives 3 ml, so 9 ml in all.
    QTest::newRow("nothing while silent, nor after until run again")
        << QStringList{"0 open", "0 flow 6", "0 run", "60000 stale", "90000 fresh", "120000 flow 6", "150000 run"}
        << qint64(0) << 3 * kMinute << 9.0;
    // 30 ml/min for the single second before the stop gives 0.5 ml.
    QTest::newRow("a stop ends it at once") << QStringList{"0 open", "0 flow 30", "0 run", "1000 stop"} << qint64(0)
                                            << kMinute << 0.5;
}

void TestRunState::pumpedVolume()
{
    QFETCH(QStringList, inputs);
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    QFETCH(double, millilitres);
    PumpedVolume volume;
    PumpRunState runState;
    RunLog log;
    for (const Told& event : scriptOf(inputs))
        event(volume, runState, log);
    // An exact comparison of doubles, which the round numbers in the rows allow.
    QCOMPARE(volume.millilitres(fromMs, toMs), millilitres);
}

void TestRunState::journalReadBackAgreesWithTheLiveCount()
{
    // A run with a program-like pace, a loss, a restart and a silent spell, counted live and
    // from its journal lines read back: the history shows what the panel said.
    qint64 at = 1'772'359'200'000;
    // The run's first time, kept as the start of the spans checked below.
    const qint64 first = at;
    QStringList inputs{QStringLiteral("%1 open").arg(at)};
    // Moves the clock on by a delay and appends the event there; when the script is complete, at
    // holds the stop's time.
    const auto add = [&inputs, &at](qint64 after, const QString& what) {
        at += after;
        inputs << QStringLiteral("%1 %2").arg(at).arg(what);
    };
    add(10, QStringLiteral("flow 2.5"));
    add(7, QStringLiteral("run"));
    // Forty readings 1513 ms apart, rising by 0.3 from 2.5 to 14.2, so their times fall off whole
    // seconds.
    for (int step = 0; step < 40; ++step)
        add(1'513, QStringLiteral("flow %1").arg(2.5 + step * 0.3));
    add(2'000, QStringLiteral("lost"));
    add(30'000, QStringLiteral("back"));
    add(1'501, QStringLiteral("flow 7.1"));
    add(3, QStringLiteral("run"));
    add(20'000, QStringLiteral("stale"));
    add(4'500, QStringLiteral("fresh"));
    add(9, QStringLiteral("flow 7.1"));
    add(11, QStringLiteral("run"));
    add(45'123, QStringLiteral("stop"));

    PumpedVolume live;
    PumpRunState runState;
    RunLog log;
    HistoryModel history;
    // Each journal entry is written as a line and its trailing character is chopped. It is then
    // parsed back, and only the parsed entry goes into the history, so the history sees exactly
    // what the journal file would hold.
    QObject::connect(&log, &RunLog::entry, [&history](const JournalEntry& entry) {
        QByteArray line;
        journal::appendLine(entry, line);
        line.chop(1);
        const std::optional<JournalEntry> readBack = journal::parseLine(line);
        QVERIFY(readBack);
        history.add(*readBack);
    });
    for (const Told& event : scriptOf(inputs))
        event(live, runState, log);

    // Three spans: the whole run, the run trimmed by 5 s at the start and by a minute at the end,
    // and the last 30 s.
    for (const auto& [from, to] : {std::pair{first, at}, std::pair{first + 5'000, at - 60'000}, std::pair{at - 30'000, at}}) {
        const double shown = history.pumpedMl(HistoryModel::keyOf(from), HistoryModel::keyOf(to));
        // The two counts may differ by up to 0.05 ml.
        QVERIFY2(std::abs(shown - live.millilitres(from, to)) < 0.05,
                 qPrintable(QStringLiteral("%1 against %2").arg(shown).arg(live.millilitres(from, to))));
    }
    QVERIFY(live.millilitres(first, at) > 1.0);
    // The unknown spans are drawn where the live state was unknown.
    QCOMPARE(history.runStateAt(HistoryModel::keyOf(at - 40'000)), pump::RunState::Running);
    // Silence began 49 643 ms before the stop and ended 45 143 ms before it, so at 47 s before the
    // stop the state is unknown.
    QCOMPARE(history.runStateAt(HistoryModel::keyOf(at - 47'000)), pump::RunState::Unknown);
    QCOMPARE(history.runStateAt(HistoryModel::keyOf(at)), pump::RunState::Stopped);
}

QTEST_MAIN(TestRunState)
#include "test_run_state.moc"
