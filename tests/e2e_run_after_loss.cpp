// What the panel claims of the pump across a loss, end to end: the real window (or the real
// binary) against the simulated pump, killed and started again on its link as the README says.
#include "events/frames.h"
#include "journal/journal_reader.h"
#include "support/journal_file.h"
#include "support/panel_process.h"
#include "support/test_home.h"
#include "support/window_rig.h"

#include <QAbstractButton>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

// The simulator killed on its link, then a new one there (a restarted pump: stopped, flow 0).
struct Restart {
    explicit Restart(WindowRig& rig)
        : link(rig.dir.filePath(QStringLiteral("pump")))
        , log(rig.dir.filePath(QStringLiteral("back.log")))
    {
    }
    bool start() { return !sim.start({"--link", link, "--log", log}).isEmpty(); }
    QByteArrayList received() const
    {
        QByteArrayList frames;
        for (const PumpSim::LogEntry& entry : PumpSim::commandsReceived(log))
            frames << entry.frame;
        return frames;
    }

    QString link;
    QString log;
    PumpSim sim;
};

QList<QByteArray> alarmCodes(const QList<JournalEntry>& entries, JournalEntry::Kind kind)
{
    QList<QByteArray> codes;
    for (const JournalEntry& entry : only(entries, kind))
        codes << entry.code;
    return codes;
}

} // namespace

class E2eRunAfterLoss : public QObject {
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }
    void timedRunRunsTheRestartedPumpAgain();
    void keypadStopDuringALossIsTheFirstFrameBack();
    void manualRunOverARestartAsksTheOperator();
    void signalsEndThePanelWithATrace_data();
    void signalsEndThePanelWithATrace();
    void exitAndCloseEndTheJournal();
    void nextStartTellsWhatTheLastSessionLeftRunning();

private:
    std::unique_ptr<TestHome> m_home;
};

void E2eRunAfterLoss::timedRunRunsTheRestartedPumpAgain()
{
    WindowRig rig;
    Restart back(rig);
    QVERIFY(rig.connect({"--link", back.link, "--hangup-after", "3"}, back.link));
    rig.dialogs.answer(QStringLiteral("12.5"));
    rig.choose("liquid");
    QTRY_COMPARE_WITH_TIMEOUT(rig.label("LsetF").text(), QStringLiteral("12.5"), 3000);
    rig.dialogs.answer(QStringLiteral("1"));
    rig.choose("stset");
    rig.choose("ststart");
    QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：运行"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.lineStates.contains(pump::LineState::Lost), 8000);
    QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：未知"));

    QVERIFY(back.start());
    // Once the pump has answered: the flow it had confirmed, then run; the clock counted on.
    QTRY_VERIFY_WITH_TIMEOUT(back.received().size() >= 2, 8000);
    QCOMPARE(back.received().mid(0, 2), (QByteArrayList{"Q00L12.5Y", frames::kRun}));
    QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：运行"));
    QVERIFY(!alarmCodes(readJournal(m_home->data()), JournalEntry::Kind::Alarm).contains("run_unknown"));
}

void E2eRunAfterLoss::keypadStopDuringALossIsTheFirstFrameBack()
{
    WindowRig rig;
    Restart back(rig);
    QVERIFY(rig.connect({"--link", back.link, "--hangup-after", "2"}, back.link));
    rig.window.findChild<QAbstractButton*>(QStringLiteral("Cmdr"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.lineStates.contains(pump::LineState::Lost), 8000);
    QTRY_COMPARE(rig.dialogs.openNotices().size(), 1); // the loss

    rig.window.findChild<QAbstractButton*>(QStringLiteral("Cmds"))->click();
    rig.window.findChild<QAbstractButton*>(QStringLiteral("Cmds"))->click(); // told once a loss
    QCOMPARE(rig.label("Lstate").text(), QStringLiteral("     STOP"));
    QCOMPARE(rig.dialogs.openNotices(),
             (QStringList{rig.dialogs.messages[0].text, QStringLiteral("串口断开：停止命令已保留，恢复后首先发送")}));
    QCOMPARE(rig.dialogs.messages.last().title, QStringLiteral("通信错误"));

    QVERIFY(back.start());
    QTRY_VERIFY_WITH_TIMEOUT(!back.received().isEmpty(), 8000);
    const QList<PumpSim::LogEntry> log = PumpSim::readLog(back.log);
    QCOMPARE(log.first().frame, frames::kStop); // before any poll
    // The news is over: both boxes closed by themselves, the pump known to be stopped.
    QVERIFY(rig.dialogs.openNotices().isEmpty());
    QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：停止"));
    QTRY_VERIFY(alarmCodes(readJournal(m_home->data()), JournalEntry::Kind::AlarmCleared).contains("stop_pending"));
}

void E2eRunAfterLoss::manualRunOverARestartAsksTheOperator()
{
    WindowRig rig;
    Restart back(rig);
    QVERIFY(rig.connect({"--link", back.link, "--hangup-after", "2"}, back.link));
    rig.choose("run");
    QTRY_VERIFY_WITH_TIMEOUT(rig.lineStates.contains(pump::LineState::Lost), 8000);
    QVERIFY(back.start());
    QTRY_VERIFY_WITH_TIMEOUT(rig.lineStates.contains(pump::LineState::Back), 8000);
    // Nobody writes run or stop for it: the operator must say.
    QTRY_VERIFY(rig.label("alarmStatus").text().contains(QStringLiteral("串口恢复后泵运行状态未知：请按 RUN 或 STOP")));
    QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：未知"));
    QTest::qWait(2000);
    QVERIFY(back.received().isEmpty()); // no run frame written behind the operator's back

    rig.window.findChild<QAbstractButton*>(QStringLiteral("Cmds"))->click();
    QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：停止"));
    QTRY_VERIFY(alarmCodes(readJournal(m_home->data()), JournalEntry::Kind::AlarmCleared).contains("run_unknown"));
    QVERIFY(alarmCodes(readJournal(m_home->data()), JournalEntry::Kind::Alarm).contains("run_unknown"));
}

void E2eRunAfterLoss::signalsEndThePanelWithATrace_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("SIGTERM") << SIGTERM << QByteArray("SIGTERM");
    QTest::newRow("SIGINT") << SIGINT << QByteArray("SIGINT");
    QTest::newRow("SIGHUP") << SIGHUP << QByteArray("SIGHUP");
}

void E2eRunAfterLoss::signalsEndThePanelWithATrace()
{
    QFETCH(int, signal);
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    PumpSim sim;
    const QString device = sim.start({"--log", log});
    QVERIFY(!device.isEmpty());
    QProcess panel;
    QVERIFY(startPanel(panel, {QStringLiteral("--port"), device}));
    // Journaling by then: the first poll's reply is in the journal's buffer.
    QVERIFY(QTest::qWaitFor([&] { return PumpSim::readLog(log).size() >= 2; }, 10000));
    ::kill(static_cast<pid_t>(panel.processId()), signal);
    QVERIFY(panel.waitForFinished(PumpSim::kTimeoutMs));
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);

    const QList<JournalEntry> entries = readJournal(m_home->data());
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.last().kind, JournalEntry::Kind::Quit);
    QCOMPARE(entries.last().code, name);
    QCOMPARE(entries.last().text, QStringLiteral("泵：—"));
    QVERIFY(!only(entries, JournalEntry::Kind::Reply).isEmpty()); // nothing lost on the way out
}

void E2eRunAfterLoss::exitAndCloseEndTheJournal()
{
    {
        // 退出 with the pump running and a stop kept for a line that never came back.
        WindowRig rig;
        QVERIFY(rig.connect({"--hangup-after", "2"}));
        rig.choose("run");
        QTRY_VERIFY_WITH_TIMEOUT(rig.lineStates.contains(pump::LineState::Lost), 8000);
        rig.choose("stop");
        rig.choose("end");
        const QList<JournalEntry> entries = readJournal(m_home->data());
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries.last().kind, JournalEntry::Kind::Quit);
        QCOMPARE(entries.last().code, QByteArray("exit"));
        QCOMPARE(entries.last().text, QStringLiteral("泵：未知，停止命令未发送"));
    }
    m_home.reset(); // before the next, which the last would otherwise unset
    m_home = std::make_unique<TestHome>();
    {
        WindowRig rig;
        QVERIFY(rig.connect({}));
        rig.choose("run");
        rig.window.close();
        const QList<JournalEntry> entries = readJournal(m_home->data());
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries.last().code, QByteArray("close"));
        QCOMPARE(entries.last().text, QStringLiteral("泵：运行"));
    }
    m_home.reset(); // before the next, which the last would otherwise unset
    m_home = std::make_unique<TestHome>();
    {
        // Nothing journaled: no journal for the quit alone.
        WindowRig rig;
        rig.window.close();
        QVERIFY(readJournal(m_home->data()).isEmpty());
    }
}

void E2eRunAfterLoss::nextStartTellsWhatTheLastSessionLeftRunning()
{
    {
        // Gone without a word while the pump ran, as a killed panel goes: no quit line.
        WindowRig rig;
        QVERIFY(rig.connect({}));
        rig.choose("run");
    }
    {
        WindowRig rig;
        QVERIFY(rig.label("alarmStatus").text().startsWith(QStringLiteral("上次运行未正常结束（")));
        QVERIFY(rig.label("alarmStatus").text().contains(QStringLiteral("）：泵可能仍在运行")));
        QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：未知"));
        // At the line's opening the alarm stands in for run_unknown; a stop settles both.
        QVERIFY(rig.connect({}));
        rig.window.findChild<QAbstractButton*>(QStringLiteral("Cmds"))->click();
        QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：停止"));
        rig.choose("run");
        rig.window.close(); // a clean quit, the pump running
    }
    {
        WindowRig rig;
        QVERIFY(rig.label("alarmStatus").text().startsWith(QStringLiteral("上次退出时泵仍在运行（")));
        rig.choose("end");
    }
    const QDir runs(m_home->data() + QStringLiteral("/duravel-panel/runs"));
    const QStringList journals = runs.entryList({QStringLiteral("*.csv")}, QDir::Files);
    QCOMPARE(journals.size(), 3);
    // The second session's: the one closed by its window.
    QList<JournalEntry> second;
    for (const QString& name : journals) {
        QList<JournalEntry> entries;
        QString error;
        QVERIFY(journal::read(runs.filePath(name), [&entries](const JournalEntry& e) { entries << e; }, &error));
        if (entries.last().code == "close")
            second = entries;
    }
    QCOMPARE(alarmCodes(second, JournalEntry::Kind::Alarm), (QList<QByteArray>{"unfinished"}));
    QCOMPARE(alarmCodes(second, JournalEntry::Kind::AlarmCleared), (QList<QByteArray>{"unfinished"}));
    QVERIFY(runs.entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty());
}

QTEST_MAIN(E2eRunAfterLoss)
#include "e2e_run_after_loss.moc"
