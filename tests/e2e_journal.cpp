// The run journal end to end: the real window against the simulated pump, journaling into a
// folder of the test's own.

#include "journal/journal_reader.h"
#include "link/pump_link.h"
#include "platform/serial_port.h"
#include "platform/text_rules.h"
#include "support/journal_file.h"
#include "support/panel_process.h"
#include "support/window_rig.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtTest>

#include <csignal>

namespace {

// Clicks each named button in turn, so the list gives the keys in the order an operator would
// press them.
void press(WindowRig& rig, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        rig.window.findChild<QAbstractButton*>(QString::fromLatin1(key))->click();
}

} // namespace

class E2eJournal : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runIsJournaledInOrderWithTheValuesShown();
    void journalThatCannotBeWrittenIsToldOnceAndThePanelGoesOn();
    void killedPanelLeavesEveryReplyOlderThanASecondAndNoTornLine();

private:
    // A new temporary folder for each test, set as XDG_DATA_HOME so that each test's journal lands
    // where nothing else writes. Reassigning it in init destroys the previous QTemporaryDir, which
    // removes that folder.
    std::unique_ptr<QTemporaryDir> m_dataHome;
};

void E2eJournal::init()
{
    m_dataHome = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dataHome->isValid());
    // This is set before any window is built, so the panel looks for its journal folder under the
    // temporary one.
    qputenv("XDG_DATA_HOME", m_dataHome->path().toLocal8Bit());
}

void E2eJournal::cleanup()
{
    // Only the variable is cleared here; the folder stays until the next init replaces the
    // pointer.
    qunsetenv("XDG_DATA_HOME");
}

void E2eJournal::runIsJournaledInOrderWithTheValuesShown()
{
    QString shownPressure;
    QString device;
    {
        // The rig lives in its own block so that it is destroyed, and its journal written out,
        // before readJournal runs below.
        WindowRig rig;
        const QString link = rig.dir.filePath(QStringLiteral("pump"));
        // The link path goes both to the simulator and to connect, so the line is opened through
        // it. The hangup option ends the session with the lost-line message that is awaited below.
        QVERIFY(rig.connect({"--link", link, "--hangup-after", "9"}, link));
        // The keypad enters flow 1, 2, 5 with Cmdl, which gives the first sent frame, Q00L12.5Y.
        // Cmdr is RUN and gives Q00R0000Y.
        press(rig, {"Cmdl", "Cmd1", "Cmd2", "Cmd5", "Cmdr"});
        // The answer is queued before the menu choices so that the prompt they open gets it
        // instead of waiting for input.
        rig.dialogs.answer(QStringLiteral("0.05"));
        rig.choose("stset");
        rig.choose("ststart");
        QTRY_VERIFY_WITH_TIMEOUT(!rig.dialogs.messages.isEmpty(), 15000);
        QVERIFY(rig.dialogs.messages[0].text.startsWith(QStringLiteral("串口连接中断：")));
        // Both values are taken while the window still exists; after it is gone they are compared
        // with the journal.
        shownPressure = rig.label("LcurrP").text();
        device = rig.line().device();
    }
    // The window is gone and its journal written out.
    const QList<JournalEntry> entries = readJournal(m_dataHome->path());
    QVERIFY(!entries.isEmpty());
    // Times must never decrease. The index that breaks the order is the failure message.
    for (qsizetype i = 1; i < entries.size(); ++i)
        QVERIFY2(entries[i].atMs >= entries[i - 1].atMs, qPrintable(QString::number(i)));

    const QList<JournalEntry> links = only(entries, JournalEntry::Kind::Link);
    // Exactly two link entries: the opening and the loss.
    QCOMPARE(links.size(), 2);
    // The session's lines open the journal: the operator, the computer, the panel's version; a
    // pseudo-terminal has no USB identity, so no device line follows the line opened.
    QVERIFY(entries.size() > 4);
    QCOMPARE(only(entries, JournalEntry::Kind::Session).size(), 3);
    QCOMPARE(entries[0].code, QByteArray("user"));
    QVERIFY(!entries[0].text.isEmpty());
    QCOMPARE(entries[1].code, QByteArray("host"));
    QCOMPARE(entries[1].text, QSysInfo::machineHostName());
    QCOMPARE(entries[2].code, QByteArray("version"));
    // The version must be three dot-separated numbers, such as 1.4.0.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(entries[2].text).hasMatch());
    QCOMPARE(entries[3].kind, JournalEntry::Kind::Link);
    QCOMPARE(entries[3].code, QByteArray("opened"));
    QCOMPARE(entries[3].text, device);
    QCOMPARE(links[1].code, QByteArray("lost"));
    // The loss text starts with the device and ": ", followed by the reason.
    QVERIFY2(links[1].text.startsWith(device + QStringLiteral(": ")), qPrintable(links[1].text));

    const QList<JournalEntry> sent = only(entries, JournalEntry::Kind::Sent);
    QStringList sentFrames;
    for (const JournalEntry& entry : sent)
        sentFrames << entry.text;
    // No polls; the keypad's flow, the RUN key, the timed run's start and its automatic stop.
    QCOMPARE(sentFrames, (QStringList{"Q00L12.5Y", "Q00R0000Y", "Q00R0000Y", "Q00S0000Y"}));
    QCOMPARE(sent[0].value, std::optional<double>(12.5));
    QCOMPARE(sent[0].pump, QByteArray("00"));
    QCOMPARE(sent[0].code, QByteArray("L"));

    const QList<JournalEntry> runs = only(entries, JournalEntry::Kind::Run);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].code, QByteArray("start"));
    QCOMPARE(runs[0].value, std::optional<double>(0));
    QCOMPARE(runs[1].code, QByteArray("finished"));
    QCOMPARE(runs[1].value, std::optional<double>(3));

    const QList<JournalEntry> replies = only(entries, JournalEntry::Kind::Reply);
    QVERIFY(replies.size() >= 4);
    std::optional<double> lastPressure;
    bool setFlowSeen = false;
    for (const JournalEntry& reply : replies) {
        // Every reply is a nine-character frame, like Q00L12.5Y. Characters 4 to 7 hold its value,
        // and for N replies the journaled value must equal those characters parsed as a number.
        QCOMPARE(reply.text.size(), 9);
        if (reply.code == "N") {
            QCOMPARE(reply.value, textrules::toNumber(reply.text.mid(4, 4)));
            lastPressure = reply.value;
        }
        setFlowSeen = setFlowSeen || (reply.code == "L" && reply.value == 12.5);
    }
    QVERIFY(setFlowSeen);
    // The last pressure journaled must match the label as it was when the window closed, compared
    // as numbers.
    QCOMPARE(lastPressure, textrules::toNumber(shownPressure));
}

void E2eJournal::journalThatCannotBeWrittenIsToldOnceAndThePanelGoesOn()
{
    // A file where the journal's folder should be stops the folder being made, root or not.
    QFile blocker(m_dataHome->filePath(QStringLiteral("duravel-panel")));
    // Opening the file WriteOnly creates an empty file at the journal folder's name.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    WindowRig rig;
    QVERIFY(rig.connect({}));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.dialogs.messages.isEmpty(), 5000);
    // Replies are counted after the message. Two more must then arrive, which shows polling goes
    // on after the journal failed.
    const qsizetype repliesBefore = rig.logged('>').size();
    QVERIFY(QTest::qWaitFor([&] { return rig.logged('>').size() >= repliesBefore + 2; }, 6000));
    // Still one message after those replies: the failure is told once, not once for each entry.
    QCOMPARE(rig.dialogs.messages.size(), 1);
    QVERIFY2(rig.dialogs.messages[0].text.startsWith(QStringLiteral("运行记录无法写入：")),
             qPrintable(rig.dialogs.messages[0].text));
    QCOMPARE(rig.dialogs.messages[0].title, QStringLiteral("运行记录"));
    // The label shows characters 4 to 7 of the last reply, so replies still reach the display.
    QCOMPARE(rig.label("LcurrP").text(), QString::fromLatin1(rig.logged('>').last().mid(4, 4)));
}

void E2eJournal::killedPanelLeavesEveryReplyOlderThanASecondAndNoTornLine()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    PumpSim sim;
    // A flood of replies at the line's pace (about 106 a second), so that the panel is killed with
    // lines in its buffer.
    const QString device = sim.start({"--flood", "6000", "--log", log});
    QVERIFY(!device.isEmpty());
    // The clock starts right after the simulator, and killedAt below is measured on it.
    QElapsedTimer simClock;
    simClock.start();

    QProcess panel;
    QVERIFY(startPanel(panel, {QStringLiteral("--port"), device}));
    // Well into the flood, which starts with the first poll 1.5 s after the port opens.
    QVERIFY(QTest::qWaitFor([&] { return PumpSim::readLog(log).size() > 500; }, 20000));
    const double killedAt = simClock.elapsed() / 1000.0;
    ::kill(static_cast<pid_t>(panel.processId()), SIGKILL);
    QVERIFY(panel.waitForFinished(PumpSim::kTimeoutMs));
    // CrashExit confirms that the panel died from the kill and did not exit normally.
    QCOMPARE(panel.exitStatus(), QProcess::CrashExit);

    const QDir runs(m_dataHome->filePath(QStringLiteral("duravel-panel/runs")));
    const QStringList files = runs.entryList({QStringLiteral("*.csv")}, QDir::Files);
    // Exactly one CSV journal for this one run.
    QCOMPARE(files.size(), 1);
    QFile file(runs.filePath(files[0]));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file ends in a newline, so its last line is complete.
    QVERIFY(text.endsWith('\n'));
    QByteArrayList journaled;
    QString error;
    qsizetype entries = 0;
    // Each parsed line is counted, and reply texts are kept as Latin-1 bytes to compare with the
    // simulator's logged frames.
    QVERIFY(journal::read(file.fileName(), [&](const JournalEntry& entry) {
        ++entries;
        if (entry.kind == JournalEntry::Kind::Reply)
            journaled << entry.text.toLatin1();
    }, &error));
    // Every line whole: the header and one entry a line.
    QCOMPARE(entries, text.count('\n') - 1);

    QByteArrayList older;
    for (const PumpSim::LogEntry& entry : PumpSim::readLog(log))
        if (entry.direction == '>' && entry.seconds < killedAt - 1.25)
            older << entry.frame;
    // Over 300 such replies, so the comparison covers a real stretch of the flood.
    QVERIFY(older.size() > 300);
    QVERIFY2(journaled.size() >= older.size(), qPrintable(QStringLiteral("%1 of %2").arg(journaled.size()).arg(older.size())));
    // The journal's replies begin with exactly those frames, in the same order. Later ones may
    // follow.
    QCOMPARE(journaled.mid(0, older.size()), older);
}

QTEST_MAIN(E2eJournal)
#include "e2e_journal.moc"
