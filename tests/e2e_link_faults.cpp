// The link under faults, end to end: a pulled line, a silent pump, lost replies.

#include "link/pump_link.h"
#include "platform/serial_port.h"
#include "support/window_rig.h"

#include <QAbstractButton>
#include <QTimer>
#include <QtTest>

namespace {

// Grey means the WindowText colour is exactly RGB 128, 128, 128. Any other colour counts as not
// grey.
bool isGrey(QLabel& label)
{
    return label.palette().color(QPalette::WindowText) == QColor(128, 128, 128);
}

bool allGrey(WindowRig& rig)
{
    return isGrey(rig.label("LcurrP")) && isGrey(rig.label("LsetP")) && isGrey(rig.label("LsetF"));
}

// Not the negation of allGrey: when some labels are grey and others are not, both return false.
bool noneGrey(WindowRig& rig)
{
    return !isGrey(rig.label("LcurrP")) && !isGrey(rig.label("LsetP")) && !isGrey(rig.label("LsetF"));
}

} // namespace

class E2eLinkFaults : public QObject {
    Q_OBJECT
private slots:
    void pulledLineIsToldGreyedAndReopenedWhenItReturns();
    void silentPumpGreysTheValuesAfterThreePolls();
    void lostRepliesLeaveThePanelCurrentWhenRepliesCome();
    void portCommandOnAVanishedLinkKeepsTheWorkingLine();
    void lostLineIsReopenedWhateverThePortCommandAnswers();
    void keyPressedOnABrokenLineIsToldAsTheLossAlone();
    void blankAnswersEndEveryPromptSilently();
};

void E2eLinkFaults::pulledLineIsToldGreyedAndReopenedWhenItReturns()
{
    WindowRig rig;
    const QString link = rig.dir.filePath(QStringLiteral("pump"));
    // The second simulator later recreates the same link path, so the panel can reopen the line
    // there without a new prompt.
    QVERIFY(rig.connect({"--link", link, "--hangup-after", "2"}, link));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.logged('>').isEmpty(), 5000);
    QVERIFY(noneGrey(rig));

    QTRY_VERIFY_WITH_TIMEOUT(!rig.dialogs.messages.isEmpty(), 8000);
    QCOMPARE(rig.dialogs.messages.size(), 1);
    QVERIFY(rig.dialogs.messages[0].text.startsWith(QStringLiteral("串口连接中断：")));
    QCOMPARE(rig.dialogs.messages[0].title, QStringLiteral("通信错误"));
    QVERIFY(allGrey(rig));
    // Greying changes the colour, not the text. The caption must be the same after the line
    // returns.
    const QString captionBefore = rig.label("LcurrP").text();
    QVERIFY(rig.sim.finish());

    // The adapter comes back: a new pump on the same link. The next poll tick finds it.
    const QString log2 = rig.dir.filePath(QStringLiteral("sim2.log"));
    PumpSim second;
    QVERIFY(!second.start({"--link", link, "--log", log2}).isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !PumpSim::readLog(log2).isEmpty(); }, 6000));
    QTRY_VERIFY_WITH_TIMEOUT(noneGrey(rig), 5000);
    QVERIFY(rig.line().isOpen());
    // Reopening the line adds no second message.
    QCOMPARE(rig.dialogs.messages.size(), 1);
    QCOMPARE(rig.label("LcurrP").text(), captionBefore);
}

void E2eLinkFaults::silentPumpGreysTheValuesAfterThreePolls()
{
    WindowRig rig;
    QVERIFY(rig.connect({"--silent"}));
    QElapsedTimer clock;
    clock.start();

    QVERIFY(QTest::qWaitFor([&] { return allGrey(rig); }, 10000));
    // Three unanswered polls at 1.5 s: grey when the fourth falls due, 6 s after opening.
    QVERIFY2(clock.elapsed() > 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(rig.dialogs.messages.isEmpty());
    // Greyed values keep their last text.
    QCOMPARE(rig.label("LcurrP").text(), QStringLiteral("00.0"));
    QCOMPARE(rig.label("LsetP").text(), QStringLiteral("02.0"));
    QVERIFY(rig.line().isOpen());
    // Only Opened then Stale: a silent pump never reports the line lost.
    QCOMPARE(rig.lineStates, (QList<pump::LineState>{pump::LineState::Opened, pump::LineState::Stale}));
}

void E2eLinkFaults::lostRepliesLeaveThePanelCurrentWhenRepliesCome()
{
    WindowRig rig;
    // Half of the replies are dropped, with a fixed seed so that each run drops the same ones.
    QVERIFY(rig.connect({"--drop", "0.5", "--seed", "11"}));
    QVERIFY(rig.line().write("Q00L30.0Y"));
    QVERIFY(rig.line().write("Q00R0000Y"));

    QVERIFY(QTest::qWaitFor([&] { return rig.logged('<').size() >= 8; }, 20000));
    rig.window.findChild<QTimer*>(QStringLiteral("Timer2"))->stop();
    // Polling stops, and the 300 ms wait lets replies still on the way land before the comparison.
    QTest::qWait(300);
    QByteArray lastPressure;
    for (const QByteArray& frame : rig.logged('>'))
        if (frame[3] == 'N')
            lastPressure = frame.mid(4, 4);
    QVERIFY(!lastPressure.isEmpty());
    QCOMPARE(rig.label("LcurrP").text(), QString::fromLatin1(lastPressure));
    QVERIFY(noneGrey(rig));
}

namespace {

// Polls the pump has received so far.
qsizetype polls(WindowRig& rig)
{
    // Counts only the exact poll frames among those received.
    return rig.logged('<').count(QByteArray("Q00F0000Y"));
}

// Within two polls from now, polls reach the pump and its replies show in normal colours.
bool pollsAndFreshValuesWithinTwoPolls(WindowRig& rig, const QString& log)
{
    const auto received = [&] { return PumpSim::readLog(log).size(); };
    const qsizetype before = received();
    // Allows two poll periods of 1.5 s plus 1 s, that is 4000 ms. The simulator's log must grow,
    // and all three values must be back in normal colour.
    return QTest::qWaitFor([&] { return received() > before && noneGrey(rig); }, 2 * 1500 + 1000);
}

QStringList firstLines(const QList<FakeDialogs::Shown>& messages)
{
    QStringList lines;
    for (const FakeDialogs::Shown& message : messages)
        lines << message.text.section(QLatin1Char('\n'), 0, 0);
    return lines;
}

} // namespace

void E2eLinkFaults::portCommandOnAVanishedLinkKeepsTheWorkingLine()
{
    WindowRig rig;
    const QString link = rig.dir.filePath(QStringLiteral("pump"));
    QVERIFY(rig.connect({"--link", link}, link));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.logged('>').isEmpty(), 5000);
    // The target is read before removing the link, so the link can be recreated to the same
    // device.
    const QString device = QFile::symLinkTarget(link);
    // The adapter re-enumerates: its link goes for a moment while the line itself works on.
    QVERIFY(QFile::remove(link));

    rig.dialogs.answer(link);
    rig.choose("Communication");
    // One message: the open failure for the vanished path.
    QCOMPARE(firstLines(rig.dialogs.messages), QStringList{QStringLiteral("无法打开串口 %1：设备不存在").arg(link)});
    const qsizetype pollsBefore = polls(rig);
    // Two more polls after the failed open show that the old line is still in use.
    QVERIFY(QTest::qWaitFor([&] { return polls(rig) >= pollsBefore + 2; }, 5000));

    QVERIFY(QFile::link(device, link));
    QVERIFY(pollsAndFreshValuesWithinTwoPolls(rig, rig.log));
    QCOMPARE(rig.dialogs.messages.size(), 1);
    // Still only Opened: the failed port command never closed the working line.
    QCOMPARE(rig.lineStates, QList<pump::LineState>{pump::LineState::Opened});
}

void E2eLinkFaults::lostLineIsReopenedWhateverThePortCommandAnswers()
{
    WindowRig rig;
    const QString link = rig.dir.filePath(QStringLiteral("pump"));
    QVERIFY(rig.connect({"--link", link, "--hangup-after", "2"}, link));
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialogs.messages.size() == 1, 8000);
    QVERIFY(rig.sim.finish());

    // Another device that fails, the lost one while it is still gone, then a cancelled prompt.
    rig.dialogs.answer(QStringLiteral("/dev/ttyNoSuchPump"));
    rig.choose("Communication");
    rig.dialogs.answer(link);
    rig.choose("Communication");
    // nullopt is the cancelled prompt.
    rig.dialogs.answer(std::nullopt);
    rig.choose("Communication");
    QTest::qWait(200);
    // mid(1) skips the loss message. The cancelled prompt adds none, which leaves three messages
    // in all.
    QCOMPARE(firstLines(rig.dialogs.messages).mid(1),
             (QStringList{QStringLiteral("无法打开串口 /dev/ttyNoSuchPump：设备不存在"),
                          QStringLiteral("无法打开串口 %1：设备不存在").arg(link)}));
    QVERIFY(allGrey(rig));

    const QString log2 = rig.dir.filePath(QStringLiteral("sim2.log"));
    PumpSim back;
    QVERIFY(!back.start({"--link", link, "--log", log2}).isEmpty());
    // Reopened by the poll timer after the three port commands all failed.
    QVERIFY(pollsAndFreshValuesWithinTwoPolls(rig, log2));
    QCOMPARE(rig.dialogs.messages.size(), 3);
    QCOMPARE(rig.lineStates,
             (QList<pump::LineState>{pump::LineState::Opened, pump::LineState::Lost, pump::LineState::Back}));
}

void E2eLinkFaults::keyPressedOnABrokenLineIsToldAsTheLossAlone()
{
    WindowRig rig;
    QVERIFY(rig.connect({"--hangup-after", "2"}));
    auto* Cmdr = rig.window.findChild<QAbstractButton*>(QStringLiteral("Cmdr"));
    // RUN pressed after the line broke, before the operator has heard of it.
    QObject::connect(&rig.window.pumpLink(), &PumpLink::lineChanged, [&](const pump::LineEvent& event) {
        if (event.state == pump::LineState::Lost)
            Cmdr->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!rig.dialogs.messages.isEmpty(), 8000);
    QTest::qWait(300);
    // Only the loss message: the key pressed during the loss added none of its own.
    QCOMPARE(rig.dialogs.messages.size(), 1);
    QVERIFY(rig.dialogs.messages[0].text.startsWith(QStringLiteral("串口连接中断：")));
    QCOMPARE(rig.dialogs.messages[0].title, QStringLiteral("通信错误"));
    // The state label still reads STOP, padded with spaces, so RUN took no effect.
    QCOMPARE(rig.label("Lstate").text(), QStringLiteral("     STOP"));

    // Told, and waiting for the device: a key now is refused as not sent.
    Cmdr->click();
    // Checked with no wait: the refusal is shown at once when the key is clicked.
    QCOMPARE(rig.dialogs.messages.size(), 2);
    QCOMPARE(rig.dialogs.messages[1].text, QStringLiteral("串口未打开，命令未发送"));
}

void E2eLinkFaults::blankAnswersEndEveryPromptSilently()
{
    WindowRig rig;
    QVERIFY(rig.connect({}));
    for (const char* prompt : {"Communication", "liquid", "pressure", "Pump_NO", "stset"}) {
        // Two spaces, which count as a blank answer.
        rig.dialogs.answer(QStringLiteral("  "));
        rig.choose(prompt);
    }
    // 1.6 s is just over one 1.5 s poll period, so at least one poll follows the prompts.
    QTest::qWait(1600);
    QCOMPARE(rig.dialogs.prompts.size(), 6);
    QVERIFY(rig.dialogs.messages.isEmpty());
    // Only polls reached the pump: no blank answer sent a command frame.
    for (const QByteArray& frame : rig.logged('<'))
        QVERIFY2(frame == "Q00F0000Y", frame.constData());
    QVERIFY(rig.line().isOpen());
}

QTEST_MAIN(E2eLinkFaults)
#include "e2e_link_faults.moc"
