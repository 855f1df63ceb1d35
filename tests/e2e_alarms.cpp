// Alarms end to end: the real window against the simulated pump, with settings and a journal of
// the test's own.

#include "events/frames.h"
#include "link/pump_link.h"
#include "panel/value_labels.h"
#include "support/journal_file.h"
#include "support/test_home.h"
#include "support/window_rig.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void press(WindowRig& rig, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        rig.window.findChild<QAbstractButton*>(QString::fromLatin1(key))->click();
}

QColor textColour(const QLabel& label)
{
    return label.palette().color(QPalette::WindowText);
}

} // namespace

class E2eAlarms : public QObject {
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }
    void flowForAPumpThatDoesNotAnswerIsUnconfirmedAtTheThirdPoll();
    void highPressureIsRaisedBeforeThePumpTripsAndStopsItOnce();
    void timedRunStopThatFindsTheLineDownIsTheFirstFrameWhenItIsBack();

private:
    void writeSettings(const QByteArray& text);

    std::unique_ptr<TestHome> m_home;
};

void E2eAlarms::writeSettings(const QByteArray& text)
{
    QVERIFY(QDir().mkpath(m_home->config() + QStringLiteral("/duravel-panel")));
    QFile file(m_home->config() + QStringLiteral("/duravel-panel/duravel-panel.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void E2eAlarms::flowForAPumpThatDoesNotAnswerIsUnconfirmedAtTheThirdPoll()
{
    const QString message = QStringLiteral("泵未确认设定流量 12.5 ml/min");
    {
        WindowRig rig;
        QVERIFY(rig.connect({"--address", "01"}));
        QLabel& status = rig.label("alarmStatus");
        QLabel& LsetF = rig.label("LsetF");
        // What the status bar showed as each poll went out after the flow frame.
        QStringList atPolls;
        bool sent = false;
        QObject::connect(&rig.window.pumpLink(), &PumpLink::frameWritten, [&](const pump::Written& written) {
            sent = sent || written.frame == "Q03L12.5Y";
            if (sent && written.origin == pump::Origin::Poll)
                atPolls << status.text();
        });
        rig.dialogs.answer(QStringLiteral("3"));
        rig.choose("Pump_NO");
        press(rig, {"Cmdl", "Cmd1", "Cmd2", "Cmd5"});
        QVERIFY(sent);
        QCOMPARE(textColour(LsetF), ValueLabels::kUnconfirmedText);

        QTRY_VERIFY_WITH_TIMEOUT(atPolls.size() >= 3, 8000);
        QCOMPARE(atPolls.mid(0, 3), (QStringList{QString(), QString(), message}));
        QCOMPARE(LsetF.text(), QStringLiteral("12.5"));
        QCOMPARE(textColour(LsetF), ValueLabels::kUnconfirmedText);

        // The pump's own number: the echo confirms it, and the newer frame clears the alarm,
        // which stays in the bar until it is seen.
        rig.dialogs.answer(QStringLiteral("1"));
        rig.choose("Pump_NO");
        press(rig, {"Cmdl", "Cmd1", "Cmd2", "Cmd5"});
        QTRY_VERIFY_WITH_TIMEOUT(textColour(LsetF) != ValueLabels::kUnconfirmedText, 5000);
        QCOMPARE(LsetF.text(), QStringLiteral("12.5"));
        QCOMPARE(status.text(), message);

        rig.choose("alarmList");
        auto* alarms = rig.window.findChild<QWidget*>(QStringLiteral("alarms"));
        QVERIFY(alarms && alarms->isVisible());
        auto* table = alarms->findChild<QTableWidget*>(QStringLiteral("alarmTable"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), message);
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("已清除"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("未确认"));
        alarms->findChild<QAbstractButton*>(QStringLiteral("ackAll"))->click();
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("已确认"));
        QCOMPARE(status.text(), QString());
        QVERIFY(rig.dialogs.messages.isEmpty());
    }
    // The window is gone and its journal written out: raised, cleared, acknowledged, in order.
    const QList<JournalEntry> entries = readJournal(m_home->data());
    QList<JournalEntry> alarmEntries;
    for (const JournalEntry& entry : entries)
        if (entry.kind == JournalEntry::Kind::Alarm || entry.kind == JournalEntry::Kind::AlarmCleared
            || entry.kind == JournalEntry::Kind::AlarmAcknowledged)
            alarmEntries << entry;
    QCOMPARE(alarmEntries.size(), 3);
    const JournalEntry::Kind order[] = {JournalEntry::Kind::Alarm, JournalEntry::Kind::AlarmCleared,
                                        JournalEntry::Kind::AlarmAcknowledged};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(alarmEntries[i].kind, order[i]);
        QCOMPARE(alarmEntries[i].code, QByteArray("unconfirmed_flow"));
        QCOMPARE(alarmEntries[i].value, std::optional<double>(12.5));
        QCOMPARE(alarmEntries[i].text, message);
    }
}

void E2eAlarms::highPressureIsRaisedBeforeThePumpTripsAndStopsItOnce()
{
    writeSettings("[alarms]\nstop_on_high=true\n");
    {
        WindowRig rig;
        rig.recordReplies();
        QVERIFY(rig.connect({}));
        // The flow settles at 1.92 MPa, past the limit of 1.9 at which the pump stops itself; the
        // alarm's level is 90 % of that limit.
        rig.dialogs.answer(QStringLiteral("1.9"));
        rig.choose("pressure");
        rig.dialogs.answer(QStringLiteral("48"));
        rig.choose("liquid");
        press(rig, {"Cmdr"});
        QLabel& status = rig.label("alarmStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status.text().startsWith(QStringLiteral("压力过高：")), 20000);
        QVERIFY2(status.text().endsWith(QStringLiteral("（报警限 01.7 MPa）")), qPrintable(status.text()));

        QTRY_COMPARE_WITH_TIMEOUT(rig.logged('<').count(frames::kStop), 1, 3000);
        QTest::qWait(3000);
        QCOMPARE(rig.logged('<').count(frames::kStop), 1);
        // The pump never reached its own limit: it was stopped before it tripped.
        for (const QByteArray& frame : std::as_const(rig.applied)) {
            const frames::Fields fields = *frames::fields(frame);
            if (fields.code == frames::Code::CurrentPressure)
                QVERIFY2(fields.value.toByteArray() <= "01.9", frame.constData());
        }
        QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：停止"));
        QVERIFY(rig.dialogs.messages.isEmpty());
    }
    // The reply that crossed the level, the alarm it raised and the stop that followed, in that
    // order and with times that never go back.
    const QList<JournalEntry> entries = readJournal(m_home->data());
    for (qsizetype i = 1; i < entries.size(); ++i)
        QVERIFY2(entries[i].atMs >= entries[i - 1].atMs, qPrintable(QString::number(i)));
    const auto at = [&entries](auto matches) {
        return std::find_if(entries.begin(), entries.end(), matches) - entries.begin();
    };
    const qsizetype raised = at([](const JournalEntry& e) {
        return e.kind == JournalEntry::Kind::Alarm && e.code == "high";
    });
    const qsizetype stop = at([](const JournalEntry& e) {
        return e.kind == JournalEntry::Kind::Sent && e.code == "S";
    });
    QVERIFY(raised > 0 && stop < entries.size());
    QVERIFY(raised < stop);
    QCOMPARE(entries[raised - 1].kind, JournalEntry::Kind::Reply);
    QCOMPARE(entries[raised - 1].code, QByteArray("N"));
    QCOMPARE(entries[raised - 1].atMs, entries[raised].atMs);
}

void E2eAlarms::timedRunStopThatFindsTheLineDownIsTheFirstFrameWhenItIsBack()
{
    WindowRig rig;
    const QString link = rig.dir.filePath(QStringLiteral("pump"));
    QVERIFY(rig.connect({"--link", link, "--hangup-after", "2"}, link));
    rig.dialogs.answer(QStringLiteral("0.05"));
    rig.choose("stset");
    rig.choose("ststart");
    // The line goes at 2 s, the set time falls at 3 s.
    QLabel& status = rig.label("alarmStatus");
    QTRY_VERIFY_WITH_TIMEOUT(status.text().startsWith(QStringLiteral("停泵命令未能发送，串口恢复后立即发送")), 8000);
    QVERIFY(rig.label("lineStatus").text().endsWith(QStringLiteral(" 断线")));

    const QString log2 = rig.dir.filePath(QStringLiteral("back.log"));
    PumpSim back;
    QVERIFY(!back.start({"--link", link, "--log", log2}).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(PumpSim::readLog(log2).size() >= 2, 6000);
    const QList<PumpSim::LogEntry> received = PumpSim::readLog(log2);
    QCOMPARE(received[0].direction, '<');
    QCOMPARE(received[0].frame, frames::kStop);
    QCOMPARE(rig.label("lineStatus").text(), QStringLiteral("%1 已连接").arg(link));
    // Only the loss was a box; the stop that waited was an alarm.
    QCOMPARE(rig.dialogs.messages.size(), 1);
}

QTEST_MAIN(E2eAlarms)
#include "e2e_alarms.moc"
