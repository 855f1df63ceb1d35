/*
 * Drives the serial link end to end against pseudo-terminal pairs. The operator's port answer
 * becomes a device, which is opened at 9600 baud 8N1, polled, and watched for loss, return and
 * silence. A Fixture wires one link to its event router, the connection with its poll timer, the
 * stop keeper and the operator messages shown through fake dialogs. It records every line state
 * and written frame the router passes on. Tests answer the prompt, tick polls by hand, and break
 * or re-point devices through symbolic links in a temporary directory. They then check what
 * crosses the line, which states follow in what order, and what the operator is told, including
 * that a stop kept while the line is lost goes out first when it returns.
 */
#include "alarms/alarm_list.h"
#include "events/frames.h"
#include "link/command_writer.h"
#include "link/event_router.h"
#include "link/port_connection.h"
#include "link/pump_link.h"
#include "link/stop_keeper.h"
#include "panel/operator_messages.h"
#include "panel/port_prompt.h"
#include "platform/serial_port.h"
#include "program/program_clock.h"
#include "program/program_runner.h"
#include "program/run_exclusion.h"
#include "remote/remote_commands.h"
#include "support/fake_dialogs.h"
#include "support/pty_pair.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The port command's room: the line and its link, the poll timer, and what the operator is told
// of them; the line's states as the link tells them.
struct Fixture {
    // The identity lookup defaults to portIdentity; reopenTakesOnlyTheDeviceThePortCommandOpened
    // passes a made-up one so that pseudo-terminals can report adapter identities.
    explicit Fixture(PortIdentityLookup identityOf = portIdentity)
        : link(port, std::move(identityOf))
    {
        // The interval is set here, before any open, so the connection starts the timer at the
        // polling rate that polling() later checks for.
        pollTimer.setInterval(kPollIntervalMs);
        // Record-phase handlers only capture what the tests compare, while the Show phase reaches
        // the operator through the teller and the Derive phase feeds the stop keeper.
        router.onLine(pump::Phase::Record, [this](const pump::LineEvent& event) { states << event; });
        router.onWritten(pump::Phase::Record, [this](const pump::Written& frame) { written << frame.frame; });
        router.add(pump::Phase::Show, teller);
        router.add(pump::Phase::Derive, stops);
        // These three signals bypass the router, so without these connections a device mismatch, a
        // refused open or a stop kept while lost would never reach the fake dialogs.
        QObject::connect(&link, &PumpLink::otherDeviceAtPath, &teller, &OperatorMessages::otherDeviceAtPath);
        QObject::connect(&connection, &PortConnection::refused, &teller, &OperatorMessages::portRefused);
        QObject::connect(&stops, &StopKeeper::keptWhileLost, &teller, &OperatorMessages::stopKept);
    }

    // Members are built in declaration order, so each one exists before the member that takes it
    // by reference: port before link, link before router, dialogs before teller, timer before
    // connection, router before stops and keypad.
    SerialPort port;
    PumpLink link;
    EventRouter router{link};
    FakeDialogs dialogs;
    OperatorMessages teller{dialogs};
    QTimer pollTimer;
    PortConnection connection{link, pollTimer};
    StopKeeper stops{router};
    // The writer that the tests use for keypad commands; stopsByOriginAndLine builds its own
    // writers for the other origins.
    CommandWriter keypad{router, stops, pump::Origin::Keypad};
    QList<pump::LineEvent> states;
    QByteArrayList written;

    // The port command as the menu runs it.
    void portCommand()
    {
        // A Cancel comes back as an empty optional and opens nothing; any other answer, blank or
        // invalid, is passed on to the connection to judge.
        if (const std::optional<QString> answer = askForPort(dialogs))
            connection.open(*answer);
    }
    bool polling() const
    {
        // Counts as polling only if the timer runs and the first recorded state is Opened, so a
        // failed open, which records no state, is never mistaken for a live line.
        return pollTimer.isActive() && !states.isEmpty() && states.first().state == pump::LineState::Opened;
    }
    void open(const QString& answer)
    {
        // Queues the answer before running the command, because the prompt reads it from the fake
        // dialogs.
        dialogs.answer(answer);
        portCommand();
    }
    QStringList messages() const
    {
        QStringList texts;
        // Only the first line of each message is kept, since a failed open appends a second line
        // listing the ports available.
        for (const FakeDialogs::Shown& shown : dialogs.messages)
            texts << shown.text.section(QLatin1Char('\n'), 0, 0);
        return texts;
    }
    QList<pump::LineState> stateList() const
    {
        QList<pump::LineState> list;
        for (const pump::LineEvent& event : states)
            list << event.state;
        return list;
    }
};

using States = QList<pump::LineState>;

} // namespace

// Qt Test slots; each _data slot supplies the rows for the test of the same name.
class TestSerialLink : public QObject {
    Q_OBJECT
private slots:
    void portCommandOpensTheLineAt9600_8N1();
    void portNumbersMapToDevices_data();
    void portNumbersMapToDevices();
    void answersThatOpenNothing_data();
    void answersThatOpenNothing();
    void deviceHeldByAnotherProgramIsRefused();
    void failedSecondPortCommandKeepsTheOpenLine();
    void secondPortCommandMovesToTheNewLine();
    void pollAndRepliesCrossTheLine();
    void lostLineIsToldOnceAndStopsWrites();
    void commandWithoutOpenPortIsRefusedAndTold();
    void commandOnALineJustLostIsToldAsTheLossAlone();
    void sameDeviceWhoseLinkHasGoneKeepsTheLine();
    void lostLineGoesOnBeingReopenedWhateverThePortAnswer_data();
    void lostLineGoesOnBeingReopenedWhateverThePortAnswer();
    void reopenTakesOnlyTheDeviceThePortCommandOpened();
    void stopsByOriginAndLine_data();
    void stopsByOriginAndLine();
    void keptStopIsWrittenFirstWhenTheLineIsBack();
    void stopToASilentPumpGoesAgainAtItsFirstReply();
};

// Checks the prompt's wording, title and default answer, then reads the line settings from the far
// end of the pseudo-terminal.
void TestSerialLink::portCommandOpensTheLineAt9600_8N1()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    Fixture f;
    f.open(pty.device());

    QCOMPARE(f.dialogs.prompts.size(), 1);
    QCOMPARE(f.dialogs.prompts[0].text, QStringLiteral("Input communication port"));
    QCOMPARE(f.dialogs.prompts[0].title, QStringLiteral("Commport"));
    QCOMPARE(f.dialogs.prompts[0].defaultAnswer, QStringLiteral("1"));
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(f.port.isOpen());
    QVERIFY(f.polling());
    const PtyPair::Line line = pty.line();
    QCOMPARE(line.baud, 9600);
    QCOMPARE(line.dataBits, 8);
    QCOMPARE(line.parity, false);
    QCOMPARE(line.stopBits, 1);
}

void TestSerialLink::portNumbersMapToDevices_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("variable");
    // Port numbers are resolved through environment variables named by the number. The rows expect
    // halves to round to even, so 1.5 and 2.5 both give port 2, and blanks around the number are
    // ignored.
    QTest::newRow("default 1") << "1" << QByteArray("DURAVEL_COM1");
    QTest::newRow("1.5 is port 2") << "1.5" << QByteArray("DURAVEL_COM2");
    QTest::newRow("2.5 is port 2") << "2.5" << QByteArray("DURAVEL_COM2");
    QTest::newRow("blanks around") << " 7 " << QByteArray("DURAVEL_COM7");
}

void TestSerialLink::portNumbersMapToDevices()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, variable);
    PtyPair pty;
    // The variable must be set before the port command runs, and it is unset afterwards so the
    // next row does not inherit it.
    qputenv(variable.constData(), pty.device().toLocal8Bit());
    Fixture f;
    f.open(answer);
    qunsetenv(variable.constData());

    QVERIFY(f.dialogs.messages.isEmpty());
    QCOMPARE(f.port.device(), pty.device());
    QVERIFY(f.polling());
}

void TestSerialLink::answersThatOpenNothing_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("message"); // its start; empty when nothing is shown
    QTest::newRow("Cancel") << std::optional<QString>() << QString();
    QTest::newRow("empty") << std::optional<QString>("") << QString();
    QTest::newRow("blanks") << std::optional<QString>("  ") << QString();
    // Only a plain number, or a device path or name, is accepted; a decimal comma makes the answer
    // invalid rather than a number.
    QTest::newRow("not a number") << std::optional<QString>("abc") << "端口号无效：abc";
    QTest::newRow("decimal comma") << std::optional<QString>("1,5") << "端口号无效：1,5";
    // A very long answer is echoed in the message only as its first 40 characters followed by an
    // ellipsis.
    QTest::newRow("a long answer repeated short")
        << std::optional<QString>(QString(100'000, QLatin1Char('x'))) << "端口号无效：" + QString(40, QLatin1Char('x')) + "…";
    // Answers that parse as numbers but fall outside the accepted port range, such as 40000 and 0,
    // are told as out of range rather than invalid.
    QTest::newRow("beyond 16 bits") << std::optional<QString>("40000") << "无法打开串口 40000：端口号超出范围";
    QTest::newRow("zero") << std::optional<QString>("0") << "无法打开串口 0：端口号超出范围";
    QTest::newRow("no such device")
        << std::optional<QString>("/dev/ttyNoSuchDevice") << "无法打开串口 /dev/ttyNoSuchDevice：设备不存在";
    // A bare name is looked up under /dev, and the message names that full path.
    QTest::newRow("bare name looked up under /dev")
        << std::optional<QString>("ttyNoSuchDevice") << "无法打开串口 /dev/ttyNoSuchDevice：设备不存在";
    // /dev/null exists but is not a serial line; only the message's start is fixed, since the
    // reason after it comes from the system.
    QTest::newRow("not a serial device")
        << std::optional<QString>("/dev/null") << "无法打开串口 /dev/null：";
}

void TestSerialLink::answersThatOpenNothing()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, message);
    Fixture f;
    f.dialogs.answer(answer);
    f.portCommand();

    // A failed or cancelled answer must leave no trace: the port stays closed, no state is
    // recorded and the poll timer never starts.
    QVERIFY(!f.port.isOpen());
    QVERIFY(f.states.isEmpty());
    QVERIFY(!f.pollTimer.isActive());
    if (message.isEmpty()) {
        QVERIFY(f.dialogs.messages.isEmpty());
        return;
    }
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].text.startsWith(message), qPrintable(f.dialogs.messages[0].text));
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("通信错误"));
    // Open failures carry a second line that either lists the available ports or says that none
    // were found.
    if (message.startsWith(QStringLiteral("无法打开串口"))) {
        const QString ports = f.dialogs.messages[0].text.section(QLatin1Char('\n'), 1);
        QVERIFY2(ports.startsWith(QStringLiteral("可用串口：")) || ports == QStringLiteral("未找到串口"),
                 qPrintable(ports));
    }
}

void TestSerialLink::deviceHeldByAnotherProgramIsRefused()
{
    PtyPair pty;
    SerialPort holder;
    // A second port opened on the same device first, so the fixture's open must be refused with a
    // message saying the device is occupied.
    QVERIFY(holder.open(pty.device(), *LineSettings::parse(QStringLiteral("9600,n,8,1"))));
    Fixture f;
    f.open(pty.device());

    QVERIFY(!f.port.isOpen());
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].text.contains(QStringLiteral("占用")), qPrintable(f.dialogs.messages[0].text));
}

void TestSerialLink::failedSecondPortCommandKeepsTheOpenLine()
{
    PtyPair pty;
    Fixture f;
    f.open(pty.device());
    // A failed second open must leave the first line open and still polled, with its failure told
    // once.
    f.open(QStringLiteral("/dev/ttyNoSuchDevice"));

    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.port.device(), pty.device());
    QVERIFY(f.polling());
    // pollTick is called directly rather than waiting on the timer, so each test controls exactly
    // how many polls are sent.
    f.connection.pollTick();
    // Reads at least nine bytes, one frame, from the far end and waits up to 2000 ms for them.
    QCOMPARE(pty.readAtLeast(9, 2000), frames::kPoll);
}

void TestSerialLink::secondPortCommandMovesToTheNewLine()
{
    PtyPair first, second;
    Fixture f;
    f.open(first.device());
    f.open(second.device());
    QVERIFY(f.dialogs.messages.isEmpty());

    f.connection.pollTick();
    QCOMPARE(second.readAtLeast(9, 2000), frames::kPoll);
    // The first device receives nothing, which shows that the poll went only to the new line.
    QVERIFY(first.readAvailable().isEmpty());
    // The same device again reopens it rather than tripping over its own lock.
    f.open(second.device());
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(f.port.isOpen());
}

void TestSerialLink::pollAndRepliesCrossTheLine()
{
    PtyPair pty;
    Fixture f;
    f.open(pty.device());
    QByteArray received;
    // Bytes may arrive over several signals, so they are accumulated and compared with
    // QTRY_COMPARE while the event loop runs.
    QObject::connect(&f.port, &SerialPort::received, [&](const QByteArray& bytes) { received += bytes; });

    f.connection.pollTick();
    QCOMPARE(pty.readAtLeast(9, 2000), QByteArray("Q00F0000Y"));
    // The far end replies like a pump, and the bytes must come through the port's received signal
    // unchanged.
    pty.write("Q00N01.5Y");
    QTRY_COMPARE(received, QByteArray("Q00N01.5Y"));
}

void TestSerialLink::lostLineIsToldOnceAndStopsWrites()
{
    // Held in a unique_ptr so that the far end can be destroyed partway through the test, which
    // breaks the line under the open port.
    auto pty = std::make_unique<PtyPair>();
    Fixture f;
    f.open(pty->device());

    pty.reset();
    QTRY_COMPARE(f.messages().size(), 1);
    // This extra wait gives a second loss message time to appear if one were going to, so the
    // following checks prove the loss is told only once.
    QTest::qWait(200);
    QCOMPARE(f.stateList(), (States{pump::LineState::Opened, pump::LineState::Lost}));
    QCOMPARE(f.states[1].device, f.port.device());
    QVERIFY(!f.port.isOpen());
    QCOMPARE(f.dialogs.messages.size(), 1);
    // The loss message is built from the port's device and the reason carried by the Lost event.
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("串口连接中断：%1 %2").arg(f.port.device(), f.states[1].reason));
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("通信错误"));
    // After the loss, writes on the link are refused as NotOpen instead of failing on the dead
    // device.
    QCOMPARE(f.link.write(frames::kPoll, pump::Origin::Poll), pump::WriteResult::NotOpen);
}

void TestSerialLink::commandWithoutOpenPortIsRefusedAndTold()
{
    Fixture f;
    // With no line ever opened, the command is refused, the operator is told in one message, and
    // nothing reaches the written list.
    QVERIFY(!f.keypad.send(frames::kRun));
    QCOMPARE(f.messages(), QStringList{QStringLiteral("串口未打开，命令未发送")});
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("通信错误"));
    QVERIFY(f.written.isEmpty());

    PtyPair pty;
    f.open(pty.device());
    // Once a line is open, the same command goes through, and the earlier refusal remains the only
    // message shown.
    QVERIFY(f.keypad.send(frames::kRun));
    QCOMPARE(pty.readAtLeast(9, 2000), frames::kRun);
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.written, QByteArrayList{frames::kRun});
}

void TestSerialLink::commandOnALineJustLostIsToldAsTheLossAlone()
{
    auto pty = std::make_unique<PtyPair>();
    Fixture f;
    f.open(pty->device());
    // A key pressed after the line broke but before the operator has heard of it.
    bool sent = true;
    // The handler sends a command while the Lost event is still being delivered; sent starts true,
    // so the test fails if the handler never runs.
    QObject::connect(&f.link, &PumpLink::lineChanged, [&](const pump::LineEvent& event) {
        if (event.state == pump::LineState::Lost)
            sent = f.keypad.send(frames::kRun);
    });

    pty.reset();
    QTRY_COMPARE(f.messages().size(), 1);
    QTest::qWait(100);
    // The send inside the loss must fail without its own not-sent message, so the operator hears
    // only of the loss.
    QVERIFY(!sent);
    QCOMPARE(f.messages(), QStringList{QStringLiteral("串口连接中断：%1 %2").arg(f.port.device(), f.states[1].reason)});

    // Once told, a command on the lost line is refused as not sent (a stop would be kept).
    QVERIFY(!f.keypad.send(frames::kRun));
    // After the loss has been told, a further command gets the ordinary not-sent message.
    QCOMPARE(f.messages().last(), QStringLiteral("串口未打开，命令未发送"));
}

void TestSerialLink::sameDeviceWhoseLinkHasGoneKeepsTheLine()
{
    // The device is named through a symbolic link, so removing the link makes the name vanish
    // while the pseudo-terminal stays alive.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("pump"));
    PtyPair pty;
    QVERIFY(QFile::link(pty.device(), link));
    Fixture f;
    f.open(link);
    QVERIFY(QFile::remove(link));

    // Reopening the vanished name fails with device-not-found, but the open line remains open, no
    // new state is recorded, and polls still reach it.
    f.open(link);
    QCOMPARE(f.messages(), QStringList{QStringLiteral("无法打开串口 %1：设备不存在").arg(link)});
    QVERIFY(f.port.isOpen());
    QCOMPARE(f.stateList(), States{pump::LineState::Opened});
    f.connection.pollTick();
    QCOMPARE(pty.readAtLeast(9, 2000), frames::kPoll);
}

void TestSerialLink::lostLineGoesOnBeingReopenedWhateverThePortAnswer_data()
{
    QTest::addColumn<bool>("command"); // whether the operator uses the port command while it is lost
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("message"); // empty when nothing is shown
    QTest::newRow("no port command") << false << std::optional<QString>() << QString();
    QTest::newRow("Cancel") << true << std::optional<QString>() << QString();
    QTest::newRow("blanks") << true << std::optional<QString>(" ") << QString();
    QTest::newRow("invalid") << true << std::optional<QString>("abc") << QStringLiteral("端口号无效：abc");
    QTest::newRow("another device that fails")
        << true << std::optional<QString>("/dev/ttyNoSuchDevice") << QStringLiteral("无法打开串口 /dev/ttyNoSuchDevice：设备不存在");
    // The test replaces LINK, in both the answer and the message, with the temporary link's path,
    // which is only known when the test runs.
    QTest::newRow("the lost device, still gone")
        << true << std::optional<QString>("LINK") << QStringLiteral("无法打开串口 LINK：设备不存在");
}

void TestSerialLink::lostLineGoesOnBeingReopenedWhateverThePortAnswer()
{
    QFETCH(bool, command);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, message);
    // The device as the operator named it: a link that a returning adapter points anew.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("pump"));
    auto first = std::make_unique<PtyPair>();
    QVERIFY(QFile::link(first->device(), link));
    Fixture f;
    f.open(link);
    // Destroying the far end breaks the line, and removing the link means the name cannot be
    // reopened until it is pointed anew.
    first.reset();
    QVERIFY(QFile::remove(link));
    QTRY_VERIFY(!f.port.isOpen());
    f.connection.pollTick(); // still gone: nothing, and nothing more told
    QVERIFY(!f.port.isOpen());
    // Exactly one message, the loss, has been shown so far; the next part compares only the
    // messages that follow it.
    QTRY_COMPARE(f.dialogs.messages.size(), 1);

    if (command) {
        // The operator's answer may name the lost link itself, so LINK is resolved in the answer
        // before it is queued.
        if (answer)
            answer = answer->replace(QStringLiteral("LINK"), link);
        f.dialogs.answer(answer);
        f.portCommand();
    }
    // Whatever the port command did, only its own message, if any, follows the loss.
    const QStringList told = f.messages().mid(1);
    QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{QString(message).replace(QStringLiteral("LINK"), link)});

    PtyPair second;
    // Pointing the name at a new device lets the next tick reopen it, whatever the port answer
    // was, so a failed or cancelled command never gives up the lost line.
    QVERIFY(QFile::link(second.device(), link));
    f.connection.pollTick();
    QVERIFY(f.port.isOpen());
    QCOMPARE(second.readAtLeast(9, 2000), frames::kPoll);
    QCOMPARE(second.line().baud, 9600);
    // Loss and return appear as Lost then Back, and the return carries the name the operator gave,
    // not the device the link resolves to.
    QCOMPARE(f.stateList(), (States{pump::LineState::Opened, pump::LineState::Lost, pump::LineState::Back}));
    QCOMPARE(f.states.last().device, link);
    QTest::qWait(50);
    QCOMPARE(f.messages().mid(1), told); // no loss told a second time
}

void TestSerialLink::reopenTakesOnlyTheDeviceThePortCommandOpened()
{
    // Adapters that report who they are, made up: each pseudo-terminal plays one.
    QHash<QString, PortIdentity> adapters;
    // Looks adapters up by canonical path, so the symbolic link resolves to the pseudo-terminal
    // path that the hash was filled under.
    const auto identityOf = [&adapters](const QString& path) -> std::optional<PortIdentity> {
        const auto found = adapters.constFind(QFileInfo(path).canonicalFilePath());
        return found == adapters.cend() ? std::nullopt : std::optional(*found);
    };
    // Two different identities; the second has an empty serial string.
    const PortIdentity ours{0x0403, 0x6001, QStringLiteral("A10K3ZQ")};
    const PortIdentity another{0x067b, 0x2303, QString()};
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyUSB0"));
    auto first = std::make_unique<PtyPair>();
    adapters.insert(QFileInfo(first->device()).canonicalFilePath(), ours);
    QVERIFY(QFile::link(first->device(), link));
    Fixture f(identityOf);
    f.open(link);
    first.reset();
    QVERIFY(QFile::remove(link));
    QTRY_COMPARE(f.dialogs.messages.size(), 1); // the loss

    // Another adapter takes the freed name: told once, however many polls find it there.
    PtyPair second;
    const QString secondDevice = QFileInfo(second.device()).canonicalFilePath();
    adapters.insert(secondDevice, another);
    QVERIFY(QFile::link(second.device(), link));
    // Two ticks find the wrong adapter under the name, yet the operator is told only once.
    f.connection.pollTick();
    f.connection.pollTick();
    QVERIFY(!f.port.isOpen());
    QTRY_COMPARE(f.dialogs.messages.size(), 2);
    QTest::qWait(50);
    QCOMPARE(f.messages().mid(1), QStringList{QStringLiteral("串口 %1 上已不是原来的设备，等待原设备").arg(link)});
    QCOMPARE(f.dialogs.messages[1].title, QStringLiteral("通信错误"));
    // Nothing, not even a poll, is written to the adapter that is not ours.
    QVERIFY(second.readAvailable().isEmpty());

    // Ours is back under that name.
    adapters.insert(secondDevice, ours);
    f.connection.pollTick();
    QVERIFY(f.port.isOpen());
    QCOMPARE(second.readAtLeast(9, 2000), frames::kPoll);
    QCOMPARE(f.stateList(), (States{pump::LineState::Opened, pump::LineState::Lost, pump::LineState::Back}));
    QCOMPARE(f.dialogs.messages.size(), 2);
}

void TestSerialLink::stopsByOriginAndLine_data()
{
    QTest::addColumn<pump::Origin>("origin");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("writtenNow");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("remoteSays");

    using O = pump::Origin;
    const QString notOpen = QStringLiteral("串口未打开，命令未发送");
    const QString keptBox = QStringLiteral("串口断开：停止命令已保留，恢复后首先发送");
    // Each row gives an origin and a line state, then whether the stop is written at once, whether
    // it is kept, the box shown, and what a remote stop reports. Stopping on a lost line keeps the
    // stop, and only the key and timed-run origins show a box for it. On a stale line the stop is
    // both written and kept.
    QTest::newRow("key, never opened") << O::RunStop << "never" << false << false << notOpen << "";
    QTest::newRow("automatic, never opened") << O::AutoStop << "never" << false << false << "" << "";
    QTest::newRow("remote, never opened") << O::Remote << "never" << false << false << "" << notOpen;
    QTest::newRow("key, open") << O::RunStop << "open" << true << false << "" << "";
    QTest::newRow("program, open") << O::Program << "open" << true << false << "" << "";
    QTest::newRow("remote, open") << O::Remote << "open" << true << false << "" << "ok";
    QTest::newRow("key, lost") << O::RunStop << "lost" << false << true << keptBox << "";
    QTest::newRow("timed-run item, lost") << O::TimedRun << "lost" << false << true << keptBox << "";
    QTest::newRow("automatic, lost") << O::AutoStop << "lost" << false << true << "" << "";
    QTest::newRow("program, lost") << O::Program << "lost" << false << true << "" << "";
    QTest::newRow("remote, lost") << O::Remote << "lost" << false << true << "" << "kept";
    QTest::newRow("key, stale") << O::RunStop << "stale" << true << true << "" << "";
    QTest::newRow("automatic, stale") << O::AutoStop << "stale" << true << true << "" << "";
    QTest::newRow("remote, stale") << O::Remote << "stale" << true << true << "" << "kept";
}

void TestSerialLink::stopsByOriginAndLine()
{
    QFETCH(pump::Origin, origin);
    QFETCH(QString, line);
    QFETCH(bool, writtenNow);
    QFETCH(bool, kept);
    QFETCH(QString, box);
    QFETCH(QString, remoteSays);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pump"));
    PtyPair pty;
    QVERIFY(QFile::link(pty.device(), path));
    Fixture f;
    // The never row builds no line at all, while the other rows open through the link.
    if (line != QLatin1String("never"))
        f.open(path);
    if (line == QLatin1String("lost")) {
        // The link is removed and the far end hung up so the open port sees a loss it cannot
        // reopen, and the loss message is waited for before the stop is tried.
        QVERIFY(QFile::remove(path));
        pty.hangUp();
        QTRY_VERIFY(!f.port.isOpen());
        QTRY_COMPARE(f.dialogs.messages.size(), 1); // the loss itself
    } else if (line == QLatin1String("stale")) {
        // Four unanswered polls turn the line Stale.
        for (int poll = 0; poll < 4; ++poll)
            f.connection.pollTick();
        QCOMPARE(f.states.last().state, pump::LineState::Stale);
    }
    // The message count and the written list are reset here so that only what the stop itself
    // causes is compared.
    const qsizetype boxesBefore = f.dialogs.messages.size();
    f.written.clear();

    // The remote commands are built on this writer, so a remote stop goes out with the row's
    // origin through the same router and stop keeper.
    CommandWriter writer(f.router, f.stops, origin);
    SteadyClock clock;
    ProgramRunner programs(clock, writer, [] { return qint64(0); }, [] { return std::optional<double>(); });
    AlarmList alarms;
    const RunExclusion exclusion(programs, [] { return false; });
    RemoteCommands remote(writer, alarms, programs, exclusion);
    if (origin == pump::Origin::Remote) {
        remote::Command stop;
        stop.kind = remote::CommandKind::Stop;
        const remote::Outcome outcome = remote.carryOut(stop);
        // The outcome becomes one word: the error text if there is one, otherwise kept or ok.
        QCOMPARE(outcome.error.value_or(outcome.kept ? QStringLiteral("kept") : QStringLiteral("ok")), remoteSays);
    } else {
        writer.send(frames::kStop);
    }
    QTest::qWait(20); // a box the link's listeners queue

    QCOMPARE(f.written.contains(frames::kStop), writtenNow);
    QCOMPARE(f.stops.pending(), kept);
    QStringList boxes;
    for (qsizetype i = boxesBefore; i < f.dialogs.messages.size(); ++i)
        boxes << f.dialogs.messages[i].text;
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
}

void TestSerialLink::keptStopIsWrittenFirstWhenTheLineIsBack()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("pump"));
    auto first = std::make_unique<PtyPair>();
    QVERIFY(QFile::link(first->device(), link));
    Fixture f;
    // Two writers with different origins are used to show that a later kept stop replaces an
    // earlier one.
    CommandWriter automatic(f.router, f.stops, pump::Origin::AutoStop);
    CommandWriter runStop(f.router, f.stops, pump::Origin::RunStop);
    QList<bool> pending;
    // Records each change of the pending flag to show it flips only on the first keep and on the
    // write.
    QObject::connect(&f.stops, &StopKeeper::pendingChanged, [&](bool now, qint64) { pending << now; });
    f.open(link);
    first.reset();
    QVERIFY(QFile::remove(link));
    QTRY_VERIFY(!f.port.isOpen());

    QCOMPARE(automatic.put(frames::kStop), CommandSink::Outcome::Kept);
    QCOMPARE(runStop.put(frames::kStop), CommandSink::Outcome::Kept); // the newer replaces it: one stop goes out
    QCOMPARE(runStop.put(frames::kStop), CommandSink::Outcome::Kept); // told once a loss
    QCOMPARE(runStop.put(frames::kRun), CommandSink::Outcome::Refused); // never kept
    QVERIFY(f.stops.pending());
    // Two notices: the loss, and the kept stop from the key; the automatic origin's kept stop
    // showed no box.
    QTRY_COMPARE(f.dialogs.openNotices().size(), 2); // the loss, and the operator's kept stop

    QList<pump::Origin> origins;
    QObject::connect(&f.link, &PumpLink::frameWritten, [&](const pump::Written& written) { origins << written.origin; });
    PtyPair second;
    QVERIFY(QFile::link(second.device(), link));
    f.connection.pollTick();
    // On return, the kept stop is written before the first poll.
    QCOMPARE(second.readAtLeast(2 * frames::kLength, 2000), frames::kStop + frames::kPoll);
    // The written stop carries the RunStop origin, which shows that the newer stop replaced the
    // automatic one.
    QCOMPARE(origins, (QList<pump::Origin>{pump::Origin::RunStop, pump::Origin::Poll}));
    QVERIFY(!f.stops.pending());
    // Pending went true once and false once; the repeated keeps raised no further changes.
    QCOMPARE(pending, (QList<bool>{true, false}));
    // Both boxes told news that is over.
    QVERIFY(f.dialogs.openNotices().isEmpty());
    f.connection.pollTick();
    // The next tick sends only a poll, so the kept stop is not repeated once written.
    QCOMPARE(second.readAtLeast(frames::kLength, 2000), frames::kPoll);
}

void TestSerialLink::stopToASilentPumpGoesAgainAtItsFirstReply()
{
    PtyPair pty;
    Fixture f;
    f.open(pty.device());
    // Four unanswered polls turn the line Stale, as in the stale rows above.
    for (int poll = 0; poll < 4; ++poll)
        f.connection.pollTick();
    QCOMPARE(f.states.last().state, pump::LineState::Stale);
    // The four polls are drained so that the following reads start at the stop.
    pty.readAtLeast(4 * frames::kLength, 2000);

    // On a stale line the stop is written immediately and also kept, in case the pump did not hear
    // it.
    QCOMPARE(f.keypad.put(frames::kStop), CommandSink::Outcome::Kept);
    QCOMPARE(pty.readAtLeast(frames::kLength, 2000), frames::kStop); // at once, too
    QVERIFY(f.stops.pending());
    // The pump's first reply makes the line Fresh, which sends the kept stop again and clears it.
    pty.write(QByteArrayLiteral("Q00N00.0Y"));
    QTRY_VERIFY(!f.stops.pending());
    QCOMPARE(pty.readAtLeast(frames::kLength, 2000), frames::kStop);
    QCOMPARE(f.states.last().state, pump::LineState::Fresh);
    // None of this shows a box: a silent pump is not told to the operator as a loss.
    QVERIFY(f.dialogs.messages.isEmpty());
}

// QTEST_MAIN creates the application object, and its event loop drives the timers, the signals and
// the QTRY waits.
QTEST_MAIN(TestSerialLink)
#include "test_serial_link.moc"
