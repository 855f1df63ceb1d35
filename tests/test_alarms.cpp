/*
 * Tests the alarm pieces one at a time against an AlarmList, which each piece raises into, clears
 * and reads. Covered are the list's latching and journal events, the read-back check of written
 * set frames against the pump's echoes, the pressure and line alarms, the settings file and
 * dialog, and the window, status label and beeper that show the list. Read-back and pressure tests
 * are scripts of timed steps played through small helpers, each time an offset from the fixed
 * instant kAt. The time zone is pinned before any test, so the window's clock texts are the same
 * on every machine.
 */
#include "alarms/alarm_beeper.h"
#include "alarms/alarm_list.h"
#include "alarms/alarm_settings.h"
#include "alarms/alarm_settings_dialog.h"
#include "alarms/alarm_status.h"
#include "alarms/alarm_window.h"
#include "alarms/line_alarms.h"
#include "alarms/pressure_alarms.h"
#include "alarms/read_back.h"
#include "platform/settings_file.h"
#include "platform/text_rules.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

Q_DECLARE_METATYPE(AlarmSettings)

namespace {

// 2026-12-12 14:05:01 UTC.
constexpr qint64 kAt = 1'797'084'301'000;

// Maps each alarm to its kind's short name in the list's order, so whole lists can be compared as
// strings.
QStringList kindNames(const QList<Alarm>& alarms)
{
    QStringList names;
    for (const Alarm& alarm : alarms)
        names.append(QString::fromLatin1(alarms::kindName(alarm.kind)));
    return names;
}

// The kinds of the active alarms, newest first.
QStringList activeKinds(const AlarmList& list)
{
    QList<Alarm> active;
    for (const Alarm& alarm : list.all()) {
        if (alarm.active)
            active.append(alarm);
    }
    return kindNames(active);
}

// One step of a script, "verb argument @ms": "w Q01L12.5Y @0" (frame written),
// "r Q01L12.5Y @900" (reply), "t @1500" (poll tick), "run @0", "stop @0", "p 1.80 @0" (pressure).
struct Step {
    QString verb;
    QString argument;
    qint64 atMs = 0;
};

// Splits on single blanks. "w Q01L12.5Y @900" gives verb "w", argument "Q01L12.5Y" and time kAt +
// 900. "t @1500" has only two parts, so its argument stays empty. The last part loses its leading
// '@' before it is read as milliseconds.
Step parseStep(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    Step step;
    step.verb = parts.first();
    step.argument = parts.size() > 2 ? parts[1] : QString();
    step.atMs = kAt + parts.last().mid(1).toLongLong();
    return step;
}

// Feeds a read-back script in order: "w" is a frame the panel wrote, "r" a reply from the pump and
// "t" a poll tick. Any other verb fails the test.
void playReadBack(ReadBack& readBack, const QStringList& script)
{
    for (const QString& line : script) {
        const Step step = parseStep(line);
        if (step.verb == QLatin1String("w"))
            readBack.frameWritten(step.argument.toLatin1(), step.atMs);
        else if (step.verb == QLatin1String("r"))
            readBack.replied(step.argument.toLatin1(), step.atMs);
        else if (step.verb == QLatin1String("t"))
            readBack.pollTick(step.atMs);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + line));
    }
}

// Feeds a pressure script in order: "run" and "stop" are frames written, and "p" is a reported
// pressure, read by the panel's own number rule.
void playPressure(PressureAlarms& alarms, const QStringList& script)
{
    for (const QString& line : script) {
        const Step step = parseStep(line);
        if (step.verb == QLatin1String("run"))
            alarms.runFrameWritten(step.atMs);
        else if (step.verb == QLatin1String("stop"))
            alarms.stopFrameWritten(step.atMs);
        else if (step.verb == QLatin1String("p"))
            alarms.pressure(textrules::toNumber(step.argument).value(), step.atMs);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + line));
    }
}

// Writes the text as the settings file in the temporary folder and returns its path. When the file
// cannot be opened, it returns an empty path.
QString writeSettingsFile(const QTemporaryDir& dir, const QByteArray& contents)
{
    const QString path = dir.filePath(QStringLiteral("duravel-panel.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(contents);
    return path;
}

} // namespace

class TestAlarms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void listLatchesUntilClearedAndAcknowledged();
    void listTellsTheJournalInOrder();
    void readBackAlarms_data();
    void readBackAlarms();
    void readBackMessagesCarryTheValues();
    void labelConfirmedOnlyByTheLastReport();
    void pressureAlarms_data();
    void pressureAlarms();
    void highMessageAndStopWantedOncePerRaise();
    void lineAlarms_data();
    void lineAlarms();
    void settingsLoaded_data();
    void settingsLoaded();
    void settingsSavedReadBackAlike();
    void dialogChecksAsTyped_data();
    void dialogChecksAsTyped();
    void dialogReturnsWhatItShows();
    void windowListsAndAcknowledges();
    void statusShowsTheNewestOutstanding();
    void beepsWhileActiveAndUnacknowledged();
};

void TestAlarms::initTestCase()
{
    // Pins the zone before any test and has the C library reread TZ. The alarm window's local
    // clock texts then come out eight hours after the UTC instants used here.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
}

void TestAlarms::listLatchesUntilClearedAndAcknowledged()
{
    AlarmList list;
    QSignalSpy raised(&list, &AlarmList::raised);
    const int stale = list.raise(AlarmKind::Stale, QStringLiteral("泵无应答"), std::nullopt, kAt);
    QVERIFY(stale > 0);
    // A second raise of a kind that is still active is refused with id 0 and no raised signal, so
    // the spy counts 2 after three calls.
    QCOMPARE(list.raise(AlarmKind::Stale, QStringLiteral("泵无应答"), std::nullopt, kAt + 1), 0);
    const int high = list.raise(AlarmKind::High, QStringLiteral("压力过高"), 1.9, kAt + 2);
    QCOMPARE(raised.size(), 2);
    // outstanding() lists newest first, so High comes before Stale.
    QCOMPARE(kindNames(list.outstanding()), (QStringList{"high", "stale"}));
    QVERIFY(list.hasActiveUnacknowledged());

    // Acknowledged but active: still outstanding, no longer calling for attention.
    list.acknowledge({high, stale, 999}, kAt + 3);
    // The unknown id 999 in that acknowledgement is passed over, while both real alarms are
    // acknowledged.
    QVERIFY(!list.hasActiveUnacknowledged());
    QCOMPARE(list.outstanding().size(), 2);

    list.clear(AlarmKind::High, kAt + 4);
    QCOMPARE(kindNames(list.outstanding()), QStringList{"stale"});
    // all() is newest first, so its first entry is the High just cleared, stamped with the
    // clearing time.
    QCOMPARE(list.all().first().clearedAtMs, kAt + 4);

    // Once cleared, the kind is raised anew: a new alarm, and the old one stays in the list.
    const int again = list.raise(AlarmKind::High, QStringLiteral("压力过高"), 2.0, kAt + 5);
    QVERIFY(again > high);
    QCOMPARE(kindNames(list.all()), (QStringList{"high", "high", "stale"}));
    QVERIFY(list.hasActiveUnacknowledged());

    // Clearing a kind that is not active changes nothing.
    QSignalSpy changed(&list, &AlarmList::changed);
    list.clear(AlarmKind::Low, kAt + 6);
    list.acknowledge({stale}, kAt + 6);
    // Low was never raised and Stale was already acknowledged at kAt + 3, so neither call changes
    // the list.
    QCOMPARE(changed.size(), 0);
    list.acknowledgeAll(kAt + 7);
    // Only the second High is still unacknowledged, so acknowledgeAll makes one change.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!list.hasActiveUnacknowledged());
}

void TestAlarms::listTellsTheJournalInOrder()
{
    AlarmList list;
    QList<alarms::Event> events;
    connect(&list, &AlarmList::journalEvent, this, [&](const alarms::Event& e) { events.append(e); });
    list.raise(AlarmKind::UnconfirmedFlow, QStringLiteral("泵未确认设定流量 12.5 ml/min"), 12.5, kAt);
    list.raise(AlarmKind::Lost, QStringLiteral("串口连接中断：x"), std::nullopt, kAt + 1);
    list.clear(AlarmKind::UnconfirmedFlow, kAt + 2);
    list.acknowledgeAll(kAt + 3);

    // Each raise, clear and acknowledgement here gives one journal event, five in all. Cleared and
    // acknowledged events carry the value given at the raise: unconfirmed_flow keeps 12.5 to the
    // end, and lost has none. acknowledgeAll gives one event per unacknowledged alarm, and here
    // the older alarm comes first.
    QCOMPARE(events.size(), 5);
    using alarms::Change;
    const QList<std::tuple<Change, QByteArray, std::optional<double>, qint64>> expected = {
        {Change::Raised, "unconfirmed_flow", 12.5, kAt},
        {Change::Raised, "lost", std::nullopt, kAt + 1},
        {Change::Cleared, "unconfirmed_flow", 12.5, kAt + 2},
        {Change::Acknowledged, "unconfirmed_flow", 12.5, kAt + 3},
        {Change::Acknowledged, "lost", std::nullopt, kAt + 3},
    };
    for (qsizetype i = 0; i < events.size(); ++i) {
        const auto& [change, code, value, atMs] = expected[i];
        QCOMPARE(events[i].change, change);
        QCOMPARE(events[i].code, code);
        QCOMPARE(events[i].value, value);
        QCOMPARE(events[i].atMs, atMs);
    }
    // The event carries the message text exactly as it was given to raise.
    QCOMPARE(events[1].message, QStringLiteral("串口连接中断：x"));
}

void TestAlarms::readBackAlarms_data()
{
    // Each row plays a script through a fresh ReadBack. It checks the active kinds and how many
    // alarms were ever raised, cleared ones included. A written set frame stays pending until an
    // echo with the same letter and value arrives, and it becomes unconfirmed at the third poll
    // tick after the write. An echo with another value is a mismatch, unless it is the echo of the
    // frame replaced within the last 1.5 s.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("active"); // newest first
    QTest::addColumn<int>("raisedInAll");

    QTest::newRow("pending through two ticks is no alarm yet")
        << QStringList{"w Q01L12.5Y @0", "t @1000", "t @2500"} << QStringList{} << 0;
    // Ticks at 1000, 2500 and 4000 follow the write at 0, and the third one raises
    // unconfirmed_flow.
    QTest::newRow("still pending at the third tick")
        << QStringList{"w Q01L12.5Y @0", "t @1000", "t @2500", "t @4000"} << QStringList{"unconfirmed_flow"} << 1;
    QTest::newRow("raised once however many ticks follow")
        << QStringList{"w Q01L12.5Y @0", "t @1000", "t @2500", "t @4000", "t @5500", "t @7000"}
        << QStringList{"unconfirmed_flow"} << 1;
    QTest::newRow("the echo confirms before the third tick")
        << QStringList{"w Q01L12.5Y @0", "t @1000", "r Q01L12.5Y @1100", "t @2500", "t @4000"} << QStringList{} << 0;
    // The echo at 4100 clears the alarm raised at 4000. The count stays 1 because the cleared
    // alarm remains in the list.
    QTest::newRow("a late echo clears unconfirmed")
        << QStringList{"w Q01L12.5Y @0", "t @1000", "t @2500", "t @4000", "r Q01L12.5Y @4100"} << QStringList{} << 1;
    // The frame is written to pump 03 and echoed as 01, because only the letter and value are
    // compared.
    QTest::newRow("the echo counts whatever the pump number")
        << QStringList{"w Q03L12.5Y @0", "r Q01L12.5Y @100", "t @1000", "t @2500", "t @4000"} << QStringList{} << 0;
    // The write at 4500 clears the first alarm, and only two ticks follow it. So nothing is
    // active, but one alarm was raised.
    QTest::newRow("a newer frame clears and counts its ticks afresh")
        << QStringList{"w Q01L12.5Y @0", "t @1000", "t @2500", "t @4000", "w Q01L13.0Y @4500", "t @5500", "t @7000"}
        << QStringList{} << 1;
    // The tick at 8500 is the new frame's third tick, and it raises a second unconfirmed_flow.
    QTest::newRow("the newer frame unconfirmed in its turn")
        << QStringList{"w Q01L12.5Y @0", "t @1000", "t @2500", "t @4000", "w Q01L13.0Y @4500", "t @5500", "t @7000",
                       "t @8500"}
        << QStringList{"unconfirmed_flow"} << 2;
    // The tick at 0 comes before the write at 100, so only the ticks at 1000 and 2500 count.
    QTest::newRow("a tick before the write does not count")
        << QStringList{"t @0", "w Q01P01.5Y @100", "t @1000", "t @2500"} << QStringList{} << 0;
    // Flow and pressure are tracked apart: the flow echo leaves the pressure frame pending until
    // its third tick.
    QTest::newRow("each letter on its own")
        << QStringList{"w Q01L12.5Y @0", "w Q01P01.5Y @10", "r Q01L12.5Y @100", "t @1000", "t @2500", "t @4000"}
        << QStringList{"unconfirmed_pressure"} << 1;
    QTest::newRow("another value is a mismatch")
        << QStringList{"w Q01L12.5Y @0", "r Q01L10.0Y @100"} << QStringList{"mismatch_flow"} << 1;
    // 12.5 was written at 0 and replaced at 500. Its echo at 1500 comes exactly 1.5 s after its
    // write and is still accepted, while 1501 in the next row is too late.
    QTest::newRow("the echo of a frame still on its way is no mismatch")
        << QStringList{"w Q01L12.5Y @0", "w Q01L13.0Y @500", "r Q01L12.5Y @1500"} << QStringList{} << 0;
    QTest::newRow("an echo older than 1.5 s is a mismatch")
        << QStringList{"w Q01L12.5Y @0", "w Q01L13.0Y @500", "r Q01L12.5Y @1501"} << QStringList{"mismatch_flow"} << 1;
    // Once the echo at 100 confirms 1.5, nothing is pending, so a different report at 5000 raises
    // nothing.
    QTest::newRow("no mismatch while nothing is pending")
        << QStringList{"w Q01P01.5Y @0", "r Q01P01.5Y @100", "r Q01P01.0Y @5000"} << QStringList{} << 0;
    // The echo of the pending value at 200 clears the mismatch raised at 100.
    QTest::newRow("the pending value clears the mismatch")
        << QStringList{"w Q01P01.5Y @0", "r Q01P01.0Y @100", "r Q01P01.5Y @200"} << QStringList{} << 1;
    QTest::newRow("a newer frame clears the mismatch")
        << QStringList{"w Q01P01.5Y @0", "r Q01P01.0Y @100", "w Q01P01.2Y @200"} << QStringList{} << 1;
    // Both alarms for the same letter stand together. The mismatch came first, so it is listed
    // last.
    QTest::newRow("mismatch and unconfirmed side by side")
        << QStringList{"w Q01L12.5Y @0", "r Q01L10.0Y @100", "t @1000", "t @2500", "t @4000"}
        << QStringList{"unconfirmed_flow", "mismatch_flow"} << 2;
    // Neither the R and F frames, nor a frame without the closing Y, nor an N reply makes anything
    // pending or compared.
    QTest::newRow("other letters and broken frames pass by")
        << QStringList{"w Q00R0000Y @0", "w Q00F0000Y @5", "w Q01L12.5 @10", "r Q01N01.5Y @20", "t @1000", "t @2500",
                       "t @4000"}
        << QStringList{} << 0;
}

void TestAlarms::readBackAlarms()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, active);
    QFETCH(int, raisedInAll);
    AlarmList list;
    ReadBack readBack(list);
    playReadBack(readBack, script);
    QCOMPARE(activeKinds(list), active);
    QCOMPARE(list.all().size(), raisedInAll);
}

void TestAlarms::readBackMessagesCarryTheValues()
{
    AlarmList list;
    ReadBack readBack(list);
    playReadBack(readBack, {"w Q01L05.0Y @0", "r Q01L1X.5Y @100", "w Q01P01.5Y @200", "r Q01P0150Y @300", "t @1000",
                            "t @2500", "t @4000"});
    // The mismatches come first, at 100 and 300, and the two unconfirmed alarms come at the third
    // tick, flow before pressure. Since all() is newest first, the expected list runs in reverse
    // order. Each alarm's value is the value sent, not the one reported.
    QList<std::pair<QString, std::optional<double>>> seen;
    for (const Alarm& alarm : list.all())
        seen.append({alarm.message, alarm.value});
    const QList<std::pair<QString, std::optional<double>>> expected = {
        {QStringLiteral("泵未确认设定压力 01.5 MPa"), 1.5},
        {QStringLiteral("泵未确认设定流量 05.0 ml/min"), 5.0},
        // The reply read by the label rule: "0150" reads "01.0".
        {QStringLiteral("泵报告的设定压力 01.0 与发送的 01.5 不同"), 1.5},
        // A reported value that is no number is told as it came.
        {QStringLiteral("泵报告的设定流量 1X.5 与发送的 05.0 不同"), 5.0},
    };
    QCOMPARE(seen, expected);
}

void TestAlarms::labelConfirmedOnlyByTheLastReport()
{
    AlarmList list;
    ReadBack readBack(list);
    QSignalSpy changed(&readBack, &ReadBack::confirmationChanged);
    QVERIFY(!readBack.confirmed(frames::Code::SetFlow, QStringLiteral("12.5")));

    readBack.replied("Q01L12.5Y", kAt);
    QVERIFY(readBack.confirmed(frames::Code::SetFlow, QStringLiteral("12.5")));
    QVERIFY(!readBack.confirmed(frames::Code::SetFlow, QStringLiteral("13.0"))); // e.g. a refused keypad value left on the label
    QVERIFY(!readBack.confirmed(frames::Code::SetPressure, QStringLiteral("12.5")));

    readBack.frameWritten("Q01L13.0Y", kAt + 100);
    QVERIFY(readBack.isPending(frames::Code::SetFlow));
    // A newly written flow value is pending, and while it is pending no value is confirmed, not
    // even the one the pump last reported.
    QVERIFY(!readBack.confirmed(frames::Code::SetFlow, QStringLiteral("12.5")));
    QVERIFY(!readBack.confirmed(frames::Code::SetFlow, QStringLiteral("13.0")));

    // The pump still reports the old value: the new one stays unconfirmed.
    readBack.replied("Q01L12.5Y", kAt + 200);
    QVERIFY(!readBack.confirmed(frames::Code::SetFlow, QStringLiteral("12.5")));

    readBack.replied("Q01L13.0Y", kAt + 300);
    QVERIFY(readBack.confirmed(frames::Code::SetFlow, QStringLiteral("13.0")));
    QCOMPARE(readBack.reported(frames::Code::SetFlow), QStringLiteral("13.0"));

    // After the line is opened or back, nothing reported before counts.
    readBack.lineOpened();
    QVERIFY(!readBack.confirmed(frames::Code::SetFlow, QStringLiteral("13.0")));
    QCOMPARE(readBack.reported(frames::Code::SetFlow), std::nullopt);
    QCOMPARE(readBack.reportedValue(frames::Code::SetFlow), std::nullopt);
    // The spy has counted the confirmation changes up to this point, before the pressure replies
    // below.
    QCOMPARE(changed.size(), 5);

    // The number is the shown text's, by the reply's rule (character 7 never read), not the field's.
    readBack.replied("Q01P0150Y", kAt + 400);
    QCOMPARE(readBack.reported(frames::Code::SetPressure), QStringLiteral("01.0"));
    QCOMPARE(readBack.reportedValue(frames::Code::SetPressure), 1.0);
    readBack.replied("Q01PAB.CY", kAt + 500);
    // Letters in the value field leave reportedValue empty.
    QCOMPARE(readBack.reportedValue(frames::Code::SetPressure), std::nullopt);
}

void TestAlarms::pressureAlarms_data()
{
    // The columns give the alarm settings and an optional confirmed pressure limit. Each row plays
    // its script through a fresh PressureAlarms and checks the active kinds. The high level is
    // highPercent of the confirmed limit, or of 2 MPa when there is none. It takes two replies in
    // a row to raise high, or to clear it.
    QTest::addColumn<int>("highPercent");
    QTest::addColumn<double>("lowMpa");
    QTest::addColumn<int>("lowSeconds");
    QTest::addColumn<double>("limit"); // below 0: none confirmed
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("active");

    // High: 90 % of 2 MPa while no limit is confirmed, so 1.8 MPa; it clears below 1.75 MPa.
    QTest::newRow("one reply at the level is not high") << 90 << 0.0 << 30 << -1.0 << QStringList{"p 1.8 @0"}
                                                        << QStringList{};
    QTest::newRow("two in a row at the level raise high")
        << 90 << 0.0 << 30 << -1.0 << QStringList{"p 1.8 @0", "p 1.8 @1500"} << QStringList{"high"};
    // 1.79 is under 1.8, so the 1.9 after it is only the first reading of a new row.
    QTest::newRow("a reply below the level breaks the row")
        << 90 << 0.0 << 30 << -1.0 << QStringList{"p 1.8 @0", "p 1.79 @1500", "p 1.9 @3000"} << QStringList{};
    // 90 % of the confirmed 1.0 MPa gives a level of 0.9.
    QTest::newRow("the confirmed limit sets the level")
        << 90 << 0.0 << 30 << 1.0 << QStringList{"p 0.9 @0", "p 0.9 @1500"} << QStringList{"high"};
    QTest::newRow("below the confirmed limit's level")
        << 90 << 0.0 << 30 << 1.0 << QStringList{"p 0.89 @0", "p 0.89 @1500"} << QStringList{};
    // 50 % of 1.5 MPa gives a level of 0.75.
    QTest::newRow("another share of the limit") << 50 << 0.0 << 30 << 1.5 << QStringList{"p 0.75 @0", "p 0.75 @1500"}
                                                << QStringList{"high"};
    // 1.75 is not below the clearing point, so high holds.
    QTest::newRow("high stays inside the margin")
        << 90 << 0.0 << 30 << -1.0 << QStringList{"p 1.8 @0", "p 1.8 @1500", "p 1.75 @3000", "p 1.75 @4500"}
        << QStringList{"high"};
    QTest::newRow("two in a row below the margin clear high")
        << 90 << 0.0 << 30 << -1.0 << QStringList{"p 1.8 @0", "p 1.8 @1500", "p 1.74 @3000", "p 1.74 @4500"}
        << QStringList{};
    // 1.77 sits between the clearing point and the level, so the two readings of 1.74 are not in a
    // row.
    QTest::newRow("a reply inside the margin breaks the clearing row")
        << 90 << 0.0 << 30 << -1.0
        << QStringList{"p 1.8 @0", "p 1.8 @1500", "p 1.74 @3000", "p 1.77 @4500", "p 1.74 @6000"}
        << QStringList{"high"};
    // A highPercent of 0 turns high off, even at 2.0 MPa.
    QTest::newRow("high off") << 0 << 0.0 << 30 << -1.0 << QStringList{"p 2.0 @0", "p 2.0 @1500"} << QStringList{};

    // Low: at or below 0.1 MPa for 30 s while commanded to run for 30 s.
    QTest::newRow("low after D seconds of low pressure while running")
        << 90 << 0.1 << 30 << -1.0 << QStringList{"run @0", "p 0.05 @10000", "p 0.1 @29000", "p 0.05 @30000"}
        << QStringList{"low"};
    // The reading at 30999 is only 29.999 s after the run frame at 1000, one millisecond short.
    QTest::newRow("low waits D seconds after the run frame")
        << 90 << 0.1 << 30 << -1.0 << QStringList{"p 0 @0", "run @1000", "p 0.05 @30999"} << QStringList{};
    // The run frame at 20000 restarts the wait, so 40000 is only 20 s into it.
    QTest::newRow("the newest run frame counts")
        << 90 << 0.1 << 30 << -1.0 << QStringList{"run @0", "run @20000", "p 0.05 @40000"} << QStringList{};
    // The 0.5 MPa reply at 5000 is 25 s old at 30000, which is still inside the 30 s window.
    QTest::newRow("a reply above L inside the last D seconds holds low off")
        << 90 << 0.1 << 30 << -1.0 << QStringList{"run @0", "p 0.5 @5000", "p 0.05 @30000"} << QStringList{};
    // At 35000 that reply is exactly 30 s old, which is old enough for low.
    QTest::newRow("low once that reply is D seconds old")
        << 90 << 0.1 << 30 << -1.0 << QStringList{"run @0", "p 0.5 @5000", "p 0.05 @30000", "p 0.05 @35000"}
        << QStringList{"low"};
    // The stop frame ends the running state, so even zero pressure 40 s later raises nothing.
    QTest::newRow("no low while stopped")
        << 90 << 0.1 << 30 << -1.0 << QStringList{"run @0", "stop @1000", "p 0 @40000"} << QStringList{};
    QTest::newRow("no low before any run frame") << 90 << 0.1 << 30 << -1.0 << QStringList{"p 0 @0", "p 0 @40000"}
                                                 << QStringList{};
    QTest::newRow("a stop frame clears low")
        << 90 << 0.1 << 30 << -1.0 << QStringList{"run @0", "p 0 @30000", "stop @31000"} << QStringList{};
    QTest::newRow("a reply above L clears low")
        << 90 << 0.1 << 30 << -1.0 << QStringList{"run @0", "p 0 @30000", "p 0.11 @31500"} << QStringList{};
    // A lowMpa of 0 turns low off.
    QTest::newRow("low off") << 90 << 0.0 << 30 << -1.0 << QStringList{"run @0", "p 0 @40000"} << QStringList{};
    // High is off, low is set at 2.0 MPa and the wait is one second, so 1.9 MPa one second after
    // the run frame is low.
    QTest::newRow("high and low alike")
        << 0 << 2.0 << 1 << -1.0 << QStringList{"run @0", "p 1.9 @1000"} << QStringList{"low"};
}

void TestAlarms::pressureAlarms()
{
    QFETCH(int, highPercent);
    QFETCH(double, lowMpa);
    QFETCH(int, lowSeconds);
    QFETCH(double, limit);
    QFETCH(QStringList, script);
    QFETCH(QStringList, active);
    AlarmList list;
    PressureAlarms alarms(list);
    AlarmSettings settings;
    settings.highPercent = highPercent;
    settings.lowMpa = lowMpa;
    settings.lowSeconds = lowSeconds;
    alarms.setSettings(settings);
    alarms.setConfirmedLimit(limit < 0 ? std::nullopt : std::optional<double>(limit));
    playPressure(alarms, script);
    QCOMPARE(activeKinds(list), active);
}

void TestAlarms::highMessageAndStopWantedOncePerRaise()
{
    AlarmList list;
    PressureAlarms alarms(list);
    QSignalSpy stops(&alarms, &PressureAlarms::stopWanted);
    // 1.85 and 1.86 are two readings in a row over the default level of 1.8.
    playPressure(alarms, {"p 1.85 @0", "p 1.86 @1500"});
    QCOMPARE(stops.size(), 0); // stop on high is off by default
    // The message shows 1.86 as 01.9 beside the 1.8 level, but the alarm's value keeps the exact
    // reading.
    QCOMPARE(list.all().first().message, QStringLiteral("压力过高：01.9 MPa（报警限 01.8 MPa）"));
    QCOMPARE(list.all().first().value, 1.86);

    AlarmSettings settings;
    settings.stopOnHigh = true;
    alarms.setSettings(settings);
    // 1.9 at 3000 continues the raised high, two readings of 1.7 clear it, and two of 1.9 raise it
    // again. The last 1.9 only continues that raise, so one stop is asked for.
    playPressure(alarms, {"p 1.9 @3000", "p 1.7 @4500", "p 1.7 @6000", "p 1.9 @7500", "p 1.9 @9000", "p 1.9 @10500"});
    QCOMPARE(stops.size(), 1);

    settings.lowMpa = 0.2;
    alarms.setSettings(settings);
    // The run frame at 20000 and the reading at 60000 are 40 s apart, past the default 30 s. 0.15
    // is below 0.2, so low is raised and becomes the newest alarm.
    playPressure(alarms, {"run @20000", "p 0.15 @60000"});
    QCOMPARE(list.all().first().message, QStringLiteral("压力过低：00.2 MPa（报警限 00.2 MPa）"));
}

void TestAlarms::lineAlarms_data()
{
    using pump::LineState;
    // Each row feeds line states in order and checks which of lost and stale is still active.
    QTest::addColumn<QList<LineState>>("states");
    QTest::addColumn<QStringList>("active");

    QTest::newRow("lost") << QList<LineState>{LineState::Lost} << QStringList{"lost"};
    QTest::newRow("back clears lost") << QList<LineState>{LineState::Lost, LineState::Back} << QStringList{};
    QTest::newRow("opened clears lost") << QList<LineState>{LineState::Lost, LineState::Opened} << QStringList{};
    QTest::newRow("stale") << QList<LineState>{LineState::Stale} << QStringList{"stale"};
    QTest::newRow("fresh clears stale") << QList<LineState>{LineState::Stale, LineState::Fresh} << QStringList{};
    // Lost clears stale and is raised in its place.
    QTest::newRow("lost takes over from stale") << QList<LineState>{LineState::Stale, LineState::Lost}
                                                << QStringList{"lost"};
    QTest::newRow("opened clears stale") << QList<LineState>{LineState::Stale, LineState::Opened} << QStringList{};
    // Back clears only lost, so a stale that follows it is raised and stays.
    QTest::newRow("back leaves stale to fresh") << QList<LineState>{LineState::Lost, LineState::Back, LineState::Stale}
                                                << QStringList{"stale"};
}

void TestAlarms::lineAlarms()
{
    QFETCH(QList<pump::LineState>, states);
    QFETCH(QStringList, active);
    AlarmList list;
    LineAlarms alarms(list);
    // Each state gets the next millisecond, so no two states share a time.
    qint64 at = kAt;
    for (pump::LineState state : states)
        alarms.lineChanged(state, QStringLiteral("设备已断开或无法读写"), at++);
    QCOMPARE(activeKinds(list), active);
    // Line alarms carry no value. Lost's message ends with the reason passed in.
    for (const Alarm& alarm : list.all()) {
        QCOMPARE(alarm.value, std::nullopt);
        QCOMPARE(alarm.message, alarm.kind == AlarmKind::Lost ? QStringLiteral("串口连接中断：设备已断开或无法读写")
                                                              : QStringLiteral("泵无应答"));
    }
}

void TestAlarms::settingsLoaded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<AlarmSettings>("expected");
    QTest::addColumn<QStringList>("problems");

    // As the problem texts show, the defaults are 90, 0 (off), 30, false and true, in the field
    // order highPercent, lowMpa, lowSeconds, stopOnHigh, sound.
    const AlarmSettings defaults;
    QTest::newRow("no file") << QByteArray() << defaults << QStringList{};
    // With no [alarms] group, every default is kept and no problem is reported.
    QTest::newRow("another group only") << QByteArray("[folders]\nlast=/tmp\n") << defaults << QStringList{};
    QTest::newRow("every key good")
        << QByteArray("[alarms]\nhigh_percent=75\nlow_mpa=0.25\nlow_seconds=3600\nstop_on_high=true\nsound=false\n")
        << AlarmSettings{75, 0.25, 3600, true, false} << QStringList{};
    // These are the lowest and highest accepted values. The keys left out take their defaults
    // without a problem.
    QTest::newRow("edges") << QByteArray("[alarms]\nhigh_percent=0\nlow_mpa=2\nlow_seconds=1\n")
                           << AlarmSettings{0, 2, 1, false, true} << QStringList{};
    // A bad key falls back to its own default and is reported, while the good low_seconds=60 is
    // still used.
    QTest::newRow("high beyond 100") << QByteArray("[alarms]\nhigh_percent=300\nlow_seconds=60\n")
                                     << AlarmSettings{90, 0, 60, false, true} << QStringList{QStringLiteral("high_percent=300：应为 0（关闭）或 50 到 100 的整数，使用默认值 90")};
    // 49 lies between off (0) and the lowest level of 50, so it is refused.
    QTest::newRow("high between off and 50") << QByteArray("[alarms]\nhigh_percent=49\n") << defaults
                                             << QStringList{QStringLiteral("high_percent=49：应为 0（关闭）或 50 到 100 的整数，使用默认值 90")};
    QTest::newRow("high not whole") << QByteArray("[alarms]\nhigh_percent=92.5\n") << defaults
                                    << QStringList{QStringLiteral("high_percent=92.5：应为 0（关闭）或 50 到 100 的整数，使用默认值 90")};
    // A comma is not read as a decimal point, so 0,5 is no number.
    QTest::newRow("decimal comma") << QByteArray("[alarms]\nlow_mpa=0,5\n") << defaults << QStringList{QStringLiteral("low_mpa=0,5：不是数字，使用默认值 0（关闭）")};
    QTest::newRow("empty value") << QByteArray("[alarms]\nlow_seconds=\n") << defaults << QStringList{QStringLiteral("low_seconds=：不是数字，使用默认值 30")};
    // The problem shows only the start of a million-character value: the tab from the quoted \t,
    // written as \x09, then 36 nines and an ellipsis.
    QTest::newRow("a long value repeated short and escaped")
        << QByteArray("[alarms]\nlow_mpa=\"\\t") + QByteArray(1'000'000, '9') + "\"\n" << defaults
        << QStringList{QStringLiteral("low_mpa=\\x09") + QString(36, QLatin1Char('9')) + QStringLiteral("…：不是数字，使用默认值 0（关闭）")};
    // Every bad key gets its own problem, in key order.
    QTest::newRow("several bad, each told")
        << QByteArray("[alarms]\nhigh_percent=abc\nlow_mpa=2.5\nlow_seconds=0\nstop_on_high=yes\nsound=on\n")
        << defaults
        << QStringList{QStringLiteral("high_percent=abc：不是数字，使用默认值 90"),
                       QStringLiteral("low_mpa=2.5：应在 0 到 2 之间，使用默认值 0（关闭）"),
                       QStringLiteral("low_seconds=0：应为 1 到 3600 的整数，使用默认值 30"),
                       QStringLiteral("stop_on_high=yes：应为 true 或 false，使用默认值 false"),
                       QStringLiteral("sound=on：应为 true 或 false，使用默认值 true")};
}

void TestAlarms::settingsLoaded()
{
    QFETCH(QByteArray, file);
    QFETCH(AlarmSettings, expected);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With no contents, the path names a file that is never made, which plays a missing settings
    // file.
    const QString path = file.isEmpty() ? dir.filePath(QStringLiteral("none.conf")) : writeSettingsFile(dir, file);
    SettingsFile settings(path);
    const alarmsettings::Loaded loaded = alarmsettings::load(settings);
    QCOMPARE(loaded.problems, problems);
    QVERIFY(loaded.settings == expected);
}

void TestAlarms::settingsSavedReadBackAlike()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeSettingsFile(dir, "[folders]\nlast=/tmp\n");
    const AlarmSettings chosen{55, 1.5, 120, true, false};
    {
        // The settings object lives only in this block, so it is gone before the file is read back
        // as text.
        SettingsFile settings(path);
        // An empty optional from save means no error.
        QCOMPARE(alarmsettings::save(chosen, settings), std::nullopt);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // last=/tmp shows that saving the alarms group keeps the other group in the file.
    for (const char* line : {"[alarms]", "high_percent=55", "low_mpa=1.5", "low_seconds=120", "stop_on_high=true",
                             "sound=false", "last=/tmp"})
        QVERIFY2(text.contains(line), line);
    SettingsFile settings(path);
    const alarmsettings::Loaded loaded = alarmsettings::load(settings);
    QVERIFY(loaded.problems.isEmpty());
    QVERIFY(loaded.settings == chosen);
}

void TestAlarms::dialogChecksAsTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("good");

    QTest::newRow("high off") << "highPercent" << "0" << true;
    QTest::newRow("high 100") << "highPercent" << "100" << true;
    QTest::newRow("high 101") << "highPercent" << "101" << false;
    QTest::newRow("high text") << "highPercent" << "abc" << false;
    QTest::newRow("low 2") << "lowMpa" << "2" << true;
    QTest::newRow("low 2.01") << "lowMpa" << "2.01" << false;
    QTest::newRow("low negative") << "lowMpa" << "-0.1" << false;
    QTest::newRow("seconds empty") << "lowSeconds" << "" << false;
    QTest::newRow("seconds 3601") << "lowSeconds" << "3601" << false;
    // Blanks around a number are accepted.
    QTest::newRow("seconds blanks around") << "lowSeconds" << " 45 " << true;
}

void TestAlarms::dialogChecksAsTyped()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, good);
    AlarmSettingsDialog dialog{AlarmSettings()};
    auto* edit = dialog.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // The default text is kept so it can be put back at the end.
    const QString before = edit->text();
    // Selecting all first makes the typed text replace the field's contents.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    // Typing nothing leaves the selection in place, so Backspace erases it to give an empty field.
    if (typed.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), typed);
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    auto* hint = dialog.findChild<QLabel*>(QStringLiteral("hint"));
    // A bad field disables OK, shows a hint, styles the field and leaves settings() empty. A good
    // field undoes all four.
    QCOMPARE(ok->isEnabled(), good);
    QCOMPARE(hint->text().isEmpty(), good);
    QCOMPARE(edit->styleSheet().isEmpty(), good);
    QCOMPARE(dialog.settings().has_value(), good);

    // Put right again, the dialog is whole again.
    edit->setText(before);
    // setText alone is enough to revalidate, so no keystrokes are needed for OK to come back.
    QVERIFY(ok->isEnabled());
    QVERIFY(hint->text().isEmpty());
}

void TestAlarms::dialogReturnsWhatItShows()
{
    const AlarmSettings current{80, 0.3, 45, false, true};
    AlarmSettingsDialog dialog(current);
    QCOMPARE(dialog.objectName(), QStringLiteral("alarmSettingsDialog"));
    QVERIFY(dialog.settings() == current);
    dialog.findChild<QLineEdit*>(QStringLiteral("highPercent"))->setText(QStringLiteral("95"));
    dialog.findChild<QLineEdit*>(QStringLiteral("lowMpa"))->setText(QStringLiteral("0.5"));
    dialog.findChild<QLineEdit*>(QStringLiteral("lowSeconds"))->setText(QStringLiteral("600"));
    dialog.findChild<QCheckBox*>(QStringLiteral("stopOnHigh"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("sound"))->setChecked(false);
    // settings() reads the fields as they stand, with no accept needed.
    QVERIFY(dialog.settings() == (AlarmSettings{95, 0.5, 600, true, false}));
}

void TestAlarms::windowListsAndAcknowledges()
{
    AlarmList list;
    qint64 now = kAt + 60'000;
    // The clock reads now by reference, so moving now later changes the acknowledgement times the
    // window stamps.
    AlarmWindow window(list, [&now] { return now; });
    QCOMPARE(window.objectName(), QStringLiteral("alarms"));
    QCOMPARE(window.windowTitle(), QStringLiteral("报警"));
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("alarmTable"));
    QVERIFY(table);
    auto rowText = [table](int row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.append(table->item(row, column)->text());
        return cells;
    };

    list.raise(AlarmKind::Stale, QStringLiteral("泵无应答"), std::nullopt, kAt);
    list.raise(AlarmKind::High, QStringLiteral("压力过高：01.9 MPa（报警限 01.8 MPa）"), 1.9, kAt + 1000);
    list.raise(AlarmKind::Lost, QStringLiteral("串口连接中断：x"), std::nullopt, kAt + 2000);
    // Rows run newest first: Lost at row 0, High at row 1 and Stale at row 2.
    QCOMPARE(table->rowCount(), 3);
    // kAt + 2000, read at UTC+8, gives the time shown. The last two columns are the alarm's state
    // and its acknowledgement.
    QCOMPARE(rowText(0), (QStringList{"2026-12-12 22:05:03", "串口连接中断：x", "活动", "未确认"}));
    QCOMPARE(rowText(2), (QStringList{"2026-12-12 22:05:01", "泵无应答", "活动", "未确认"}));

    // The selection outlives a change to the list.
    table->selectionModel()->select(table->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Clearing Stale redraws its row, and both rows must still be selected for the button below.
    list.clear(AlarmKind::Stale, kAt + 3000);
    QCOMPARE(rowText(2), (QStringList{"2026-12-12 22:05:01", "泵无应答", "已清除", "未确认"}));
    window.findChild<QPushButton*>(QStringLiteral("ackSelected"))->click();
    QCOMPARE(rowText(0).last(), QStringLiteral("未确认"));
    QCOMPARE(rowText(1).last(), QStringLiteral("已确认"));
    QCOMPARE(rowText(2).last(), QStringLiteral("已确认"));
    // all()[1] is High, stamped with the clock's now. The outstanding count of 2 that follows is
    // Lost and High, because Stale, cleared and acknowledged, has left.
    QCOMPARE(list.all()[1].acknowledgedAtMs, now);

    // Cleared and acknowledged: out of the status bar, still in the window.
    QCOMPARE(list.outstanding().size(), 2);
    // Moving the clock a second on shows that Acknowledge all stamps its own time on Lost, the
    // only alarm still unacknowledged.
    now += 1000;
    window.findChild<QPushButton*>(QStringLiteral("ackAll"))->click();
    QCOMPARE(rowText(0).last(), QStringLiteral("已确认"));
    QCOMPARE(list.all().first().acknowledgedAtMs, now);
    // Acknowledged and cleared alarms stay in the table as rows.
    QCOMPARE(table->rowCount(), 3);
}

void TestAlarms::statusShowsTheNewestOutstanding()
{
    AlarmList list;
    AlarmStatus status(list);
    QCOMPARE(status.objectName(), QStringLiteral("alarmStatus"));
    QVERIFY(status.text().isEmpty());
    QVERIFY(status.styleSheet().isEmpty());

    list.raise(AlarmKind::Stale, QStringLiteral("泵无应答"), std::nullopt, kAt);
    QCOMPARE(status.text(), QStringLiteral("泵无应答"));
    QVERIFY(status.styleSheet().contains(QLatin1String("red")));
    const int high = list.raise(AlarmKind::High, QStringLiteral("压力过高"), 1.9, kAt + 1);
    // The label shows the newest outstanding message, plus the count of outstanding alarms when
    // there is more than one.
    QCOMPARE(status.text(), QStringLiteral("压力过高（共 2 条）"));

    // Acknowledged but active still counts; cleared too, until acknowledged.
    list.acknowledge({high}, kAt + 2);
    QCOMPARE(status.text(), QStringLiteral("压力过高（共 2 条）"));
    list.clear(AlarmKind::Stale, kAt + 3);
    QCOMPARE(status.text(), QStringLiteral("压力过高（共 2 条）"));
    list.clear(AlarmKind::High, kAt + 4);
    // High is now cleared and acknowledged, so it leaves. Stale, cleared but unacknowledged,
    // remains alone and shows without a count.
    QCOMPARE(status.text(), QStringLiteral("泵无应答"));
    list.acknowledgeAll(kAt + 5);
    // Acknowledging the last cleared alarm takes it out, and the label turns blank and unstyled.
    QVERIFY(status.text().isEmpty());
    QVERIFY(status.styleSheet().isEmpty());

    status.show();
    QSignalSpy clicked(&status, &AlarmStatus::clicked);
    QTest::mouseClick(&status, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
}

void TestAlarms::beepsWhileActiveAndUnacknowledged()
{
    AlarmList list;
    int beeps = 0;
    // The beep function only counts, so each beep shows as an increment.
    AlarmBeeper beeper(list, [&beeps] { ++beeps; });
    QVERIFY(!beeper.isSounding());

    list.raise(AlarmKind::Stale, QStringLiteral("泵无应答"), std::nullopt, kAt);
    QCOMPARE(beeps, 1); // at once, then on the timer
    QVERIFY(beeper.isSounding());
    list.raise(AlarmKind::High, QStringLiteral("压力过高"), 1.9, kAt + 1);
    // Another raise while the beeper is already sounding gives no extra beep.
    QCOMPARE(beeps, 1);

    beeper.setSound(false);
    QVERIFY(!beeper.isSounding());
    beeper.setSound(true);
    // Turning sound back on while alarms are waiting beeps at once.
    QCOMPARE(beeps, 2);

    // Cleared but unacknowledged calls for no sound; acknowledged but active neither.
    list.clear(AlarmKind::Stale, kAt + 2);
    // all().first() is High, the newest alarm. Acknowledging it while Stale is cleared leaves no
    // alarm that is both active and unacknowledged.
    list.acknowledge({list.all().first().id}, kAt + 3);
    QVERIFY(!beeper.isSounding());
    QCOMPARE(beeps, 2);
}

QTEST_MAIN(TestAlarms)
#include "test_alarms.moc"
