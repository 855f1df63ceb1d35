// The simulated pump, driven as the panel drives it: a real QSerialPort on its pseudo-terminal.

#include "support/pump_sim.h"
#include "support/test_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Every wait in this file gives up after this many milliseconds.
constexpr int kTimeoutMs = 5000;
// A poll frame; the reply carries Q, the address, N, a four-character pressure and Y.
const QByteArray kPoll = "Q00F0000Y";
// This is the reply to kPoll from an idle pump at address 00, with pressure 00.0.
const QByteArray kIdleReply = "Q00N00.0Y";

bool openLine(QSerialPort& port, const QString& device)
{
    port.setPortName(device);
    // The port opens read-write at 9600 baud, 8 data bits, no parity and one stop bit; the chain
    // stops at the first step that fails.
    return port.open(QIODevice::ReadWrite) && port.setBaudRate(QSerialPort::Baud9600)
        && port.setDataBits(QSerialPort::Data8) && port.setParity(QSerialPort::NoParity)
        && port.setStopBits(QSerialPort::OneStop);
}

// Starts it and opens the port on its device as the panel does.
bool startOn(PumpSim& sim, QSerialPort& port, const QStringList& args)
{
    // An empty device name means the simulator did not come up, so no port is opened.
    const QString device = sim.start(args);
    return !device.isEmpty() && openLine(port, device);
}

// Everything received once at least count bytes are there (fewer after the time-out).
QByteArray receive(QSerialPort& port, qsizetype count)
{
    // A short read is not treated as failure here; the caller's comparison then shows exactly what
    // arrived.
    [[maybe_unused]] const bool complete = QTest::qWaitFor([&] { return port.bytesAvailable() >= count; }, kTimeoutMs);
    return port.readAll();
}

// The current pressure from a poll's reply; negative when no reply came.
double pollPressure(QSerialPort& port)
{
    port.write(kPoll);
    const QByteArray reply = receive(port, 9);
    // A reply counts only at the full 9 bytes with the Q00N prefix; its four value characters, for
    // example 01.5 from Q00N01.5Y, read as 1.5.
    return reply.size() == 9 && reply.startsWith("Q00N") ? reply.mid(4, 4).toDouble() : -1.0;
}

// Polls until the reported pressure lies within [low, high]. Not QTRY_*: that polls once more
// to report, and a pressure near a display step can read differently the next time.
bool pressureReaches(QSerialPort& port, double low, double high)
{
    // qWaitFor runs the lambda again each round, sending a fresh poll each time, until a reading
    // lies in range or the time-out passes.
    return QTest::qWaitFor([&] {
        const double pressure = pollPressure(port);
        return pressure >= low && pressure <= high;
    }, kTimeoutMs);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing log simply fails the contains
    // checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPumpSim : public QObject {
    Q_OBJECT

private slots:
    void obeysFramesForItsNumberAndForAll_data();
    void obeysFramesForItsNumberAndForAll();
    void runningRaisesPressureAndStoppingLetsItFall();
    void pressureLimitStopsThePump();
    void noReplyWhenSilentOrDropping_data();
    void noReplyWhenSilentOrDropping();
    void noiseSendsAStrayByteBeforeTheReply();
    void splitSendsAReplyInTwoParts();
    void coalesceWritesRepliesTogether();
    void seedRepeatsTheFaults();
    void floodAnswersTheFirstPollManyTimesAndLogsIt();
    void survivesAnyBytesAndLogsThemOnOneLineEach();
    void lineSurvivesThePortClosingAndReopening();
    void hangupTakesTheLineAndTheLinkAway();
    void stopSignalRemovesTheLink_data();
    void stopSignalRemovesTheLink();
    void linkLeftByAKilledSimulatorIsTakenOver();
    void linkPathHeldByAFileIsRefused();
    void refusesBadCommandLines_data();
    void refusesBadCommandLines();
};

// Each row's bytes are followed by a poll; its reply comes last, so a reply that should not
// have been sent shows up in front of it.
void TestPumpSim::obeysFramesForItsNumberAndForAll_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("replies");

    // With nothing sent before it, only the poll's idle reply arrives.
    QTest::newRow("poll alone") << "00" << QByteArray() << QByteArray();
    QTest::newRow("flow") << "00" << QByteArray("Q00L12.5Y") << QByteArray("Q00L12.5Y");
    QTest::newRow("flow at its limit") << "00" << QByteArray("Q00L50.0Y") << QByteArray("Q00L50.0Y");
    // The flow limit includes 50.0 and refuses 50.1; an unanswered frame adds nothing before the
    // poll's reply.
    QTest::newRow("flow over its limit") << "00" << QByteArray("Q00L50.1Y") << QByteArray();
    QTest::newRow("pressure") << "00" << QByteArray("Q00P01.5Y") << QByteArray("Q00P01.5Y");
    QTest::newRow("pressure at its limit") << "00" << QByteArray("Q00P02.0Y") << QByteArray("Q00P02.0Y");
    // The pressure limit likewise includes 2.0 and refuses 2.1.
    QTest::newRow("pressure over its limit") << "00" << QByteArray("Q00P02.1Y") << QByteArray();
    // The four value characters need their point in place and must be digits.
    QTest::newRow("value without a point") << "00" << QByteArray("Q00L0150Y") << QByteArray();
    QTest::newRow("value not a number") << "00" << QByteArray("Q00L1x.5Y") << QByteArray();
    QTest::newRow("unknown letter") << "00" << QByteArray("Q00X0000Y") << QByteArray();
    // Frame letters are case-sensitive.
    QTest::newRow("small letters") << "00" << QByteArray("q00f0000y") << QByteArray();
    QTest::newRow("two frames in one write") << "00" << QByteArray("Q00L05.0YQ00P01.0Y")
                                             << QByteArray("Q00L05.0YQ00P01.0Y");
    // The explicit length 15 keeps the embedded zero byte; the short Q1Y and the lone Q before the
    // real frame are skipped.
    QTest::newRow("noise before a frame") << "00" << QByteArray("\xff\x00Q1YQQ00L05.0Y", 15)
                                          << QByteArray("Q00L05.0Y");
    // A frame cut off by the next Q is dropped, and the frame after it is still read.
    QTest::newRow("cut-off frame before a frame") << "00" << QByteArray("Q00L1Q00L05.0Y") << QByteArray("Q00L05.0Y");
    QTest::newRow("own number") << "03" << QByteArray("Q03L10.0Y") << QByteArray("Q03L10.0Y");
    // Pump 03 obeys number 00 but answers with its own number.
    QTest::newRow("number 00 answered with own number") << "03" << QByteArray("Q00P01.0Y") << QByteArray("Q03P01.0Y");
    // Frames for another number, the poll included, draw no reply.
    QTest::newRow("another pump's number") << "03" << QByteArray("Q05L10.0YQ05F0000Y") << QByteArray();
}

void TestPumpSim::obeysFramesForItsNumberAndForAll()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, replies);

    PumpSim sim;
    QSerialPort port;
    QVERIFY(startOn(sim, port, {"--no-line-delay", "--address", address}));

    // The poll is sent last in the same write, so its reply marks the end of whatever the row's
    // bytes produced.
    port.write(sent + kPoll);
    // The poll's reply carries the simulator's own address, for example Q03N00.0Y for address 03.
    const QByteArray expected = replies + "Q" + address.toLatin1() + "N00.0Y";
    QCOMPARE(receive(port, expected.size()), expected);
}

void TestPumpSim::runningRaisesPressureAndStoppingLetsItFall()
{
    PumpSim sim;
    QSerialPort port;
    QVERIFY(startOn(sim, port, {"--no-line-delay"}));

    // Sets flow 25 and starts the pump; the first read must be exactly the flow's echo.
    port.write("Q00L25.0YQ00R0000Y");
    QCOMPARE(receive(port, 9), QByteArray("Q00L25.0Y"));
    QVERIFY(pressureReaches(port, 0.3, 2.0));

    // After the stop frame the pressure must fall to 0.1 or below.
    port.write("Q00S0000Y");
    QVERIFY(pressureReaches(port, 0.0, 0.1));
}

// Flow 50 heads for 2.0 MPa; a limit of 0.5 must stop it on the way and let the pressure fall.
void TestPumpSim::pressureLimitStopsThePump()
{
    PumpSim sim;
    QSerialPort port;
    QVERIFY(startOn(sim, port, {"--no-line-delay"}));

    port.write("Q00L50.0YQ00P00.5YQ00R0000Y");
    // Both set frames are echoed, in the order sent.
    QCOMPARE(receive(port, 18), QByteArray("Q00L50.0YQ00P00.5Y"));
    // The pressure must first climb to at least 0.4, showing the pump ran, and then drop to 0.3 or
    // below while flow 50 is still set.
    QVERIFY(pressureReaches(port, 0.4, 2.0));
    QVERIFY(pressureReaches(port, 0.0, 0.3));
}

void TestPumpSim::noReplyWhenSilentOrDropping_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::newRow("silent") << QStringList{"--silent"};
    QTest::newRow("every reply dropped") << QStringList{"--drop", "1"};
}

void TestPumpSim::noReplyWhenSilentOrDropping()
{
    QFETCH(QStringList, fault);
    QTemporaryDir dir;
    const QString log = dir.filePath("sim.log");
    PumpSim sim;
    QSerialPort port;
    QVERIFY(startOn(sim, port, fault + QStringList{"--no-line-delay", "--log", log}));

    port.write("Q00L05.0Y" + kPoll);
    // Seeing the poll in the log first shows the request arrived, so an empty port afterwards is
    // real silence and not a late read.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).contains("< " + kPoll), kTimeoutMs);
    // A further 200 ms gives any reply time to arrive.
    QTest::qWait(200);
    QCOMPARE(port.bytesAvailable(), 0);
    QVERIFY(sim.stop(SIGTERM));
    // On SIGTERM the simulator prints its reply count on standard error; zero covers the flow
    // frame as well as the poll.
    QVERIFY(sim.process().readAllStandardError().contains("replies sent: 0"));
}

void TestPumpSim::noiseSendsAStrayByteBeforeTheReply()
{
    PumpSim sim;
    QSerialPort port;
    // With noise probability 1, a stray byte comes before every reply.
    QVERIFY(startOn(sim, port, {"--no-line-delay", "--noise", "1"}));

    port.write(kPoll);
    // One stray byte plus the 9-byte reply makes 10.
    const QByteArray received = receive(port, 10);
    QCOMPARE(received.size(), 10);
    // The stray byte is not Q, so a reader scanning for Q skips it.
    QVERIFY(received[0] != 'Q');
    QCOMPARE(received.mid(1), kIdleReply);
}

void TestPumpSim::splitSendsAReplyInTwoParts()
{
    PumpSim sim;
    QSerialPort port;
    QVERIFY(startOn(sim, port, {"--no-line-delay", "--split"}));
    // Counting readyRead signals shows how many pieces the reply arrived in.
    QSignalSpy arrivals(&port, &QSerialPort::readyRead);

    port.write(kPoll);
    QCOMPARE(receive(port, 9), kIdleReply);
    QCOMPARE(arrivals.count(), 2);
}

void TestPumpSim::coalesceWritesRepliesTogether()
{
    PumpSim sim;
    QSerialPort port;
    QVERIFY(startOn(sim, port, {"--coalesce"}));
    QSignalSpy arrivals(&port, &QSerialPort::readyRead);

    port.write(kPoll);
    // The poll must be on the line and 20 ms must pass before the second frame is sent, so the two
    // requests reach the simulator apart; their replies must still arrive in one readyRead.
    QVERIFY(port.waitForBytesWritten(kTimeoutMs));
    QTest::qWait(20);
    port.write("Q00L05.0Y");
    QCOMPARE(receive(port, 18), kIdleReply + "Q00L05.0Y");
    QCOMPARE(arrivals.count(), 1);
}

void TestPumpSim::seedRepeatsTheFaults()
{
    // Eight polls go in one write, so the replies arrive as a run.
    const QByteArray polls = kPoll.repeated(8);
    QByteArray runs[2];
    for (QByteArray& received : runs) {
        PumpSim sim;
        QSerialPort port;
        // Both runs use seed 7 with noise on about half the replies.
        QVERIFY(startOn(sim, port, {"--no-line-delay", "--noise", "0.5", "--seed", "7"}));
        port.write(polls);
        // Reads accumulate until all eight idle replies are in, stray bytes included.
        QVERIFY(QTest::qWaitFor([&] {
            received += port.readAll();
            return received.count(kIdleReply) == 8;
        }, kTimeoutMs));
    }
    QVERIFY(runs[0].size() > polls.size()); // some noise, or the comparison proves nothing
    // Identical byte streams show that the seed fixes which replies get noise and which bytes it
    // adds.
    QCOMPARE(runs[0], runs[1]);
}

void TestPumpSim::floodAnswersTheFirstPollManyTimesAndLogsIt()
{
    QTemporaryDir dir;
    const QString log = dir.filePath("sim.log");
    PumpSim sim;
    QSerialPort port;
    QVERIFY(startOn(sim, port, {"--no-line-delay", "--flood", "22", "--log", log}));

    // From the idle pump's 00.0, each a tenth above the one before, back to 00.0 after 01.5.
    QByteArray climbing;
    for (int i = 0; i < 23; ++i)
        climbing += QStringLiteral("Q00N%1.%2Y").arg(i % 16 / 10, 2, 10, QLatin1Char('0')).arg(i % 16 % 10).toLatin1();
    port.write(kPoll);
    // One poll draws 23 replies, the answer plus 22 flooded copies.
    QCOMPARE(receive(port, 23 * 9), climbing);
    port.write(kPoll);
    // Only the first poll floods; the next poll gets a single reply.
    QCOMPARE(receive(port, 9), kIdleReply);
    QTest::qWait(100);
    QCOMPARE(port.bytesAvailable(), 0);

    QVERIFY(sim.stop(SIGTERM));
    // 24 replies in all: 23 from the flood and 1 for the second poll.
    QVERIFY(sim.process().readAllStandardError().contains("replies sent: 24"));
    const QList<QByteArray> lines = readFile(log).trimmed().split('\n');
    // The log holds two poll lines, 24 reply lines and the closing count.
    QCOMPARE(lines.size(), 2 + 24 + 1);
    // Every log line starts with a number with three decimals, then a space.
    const QRegularExpression stamp("^\\d+\\.\\d{3} ");
    for (const QByteArray& line : lines)
        QVERIFY2(stamp.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    // Slicing from the first space drops the time stamp before the comparison.
    QCOMPARE(lines.front().mid(lines.front().indexOf(' ')), " < " + kPoll);
    QCOMPARE(lines[1].mid(lines[1].indexOf(' ')), " > " + kIdleReply);
    QCOMPARE(lines.back().mid(lines.back().indexOf(' ')), QByteArray(" replies sent: 24"));
}

void TestPumpSim::survivesAnyBytesAndLogsThemOnOneLineEach()
{
    QTemporaryDir dir;
    const QString log = dir.filePath("sim.log");
    PumpSim sim;
    QSerialPort port;
    QVERIFY(startOn(sim, port, {"--no-line-delay", "--log", log}));

    // First a frame with control bytes inside, for the log; then every byte value and noise.
    QByteArray garbage("Q\n\r\0\\\x7f\x80\tY", 9);
    // All 256 byte values follow, then 64 KiB of random bytes from a fixed seed.
    for (int byte = 0; byte < 256; ++byte)
        garbage += static_cast<char>(byte);
    QRandomGenerator random(42);
    for (int i = 0; i < 64 * 1024; ++i)
        garbage += static_cast<char>(random.bounded(256));
    // The poll's idle reply at the end shows that everything before it was read and got past.
    port.write(garbage + kPoll);
    QByteArray received;
    QVERIFY(QTest::qWaitFor([&] {
        received += port.readAll();
        return received.endsWith(kIdleReply);
    }, kTimeoutMs));
    QCOMPARE(sim.process().state(), QProcess::Running);

    QVERIFY(sim.stop(SIGTERM));
    const QByteArray text = readFile(log);
    // Control bytes, the backslash and bytes above 0x7E are logged as a backslash, x and two
    // upper-case hex digits, which keeps each frame on one line.
    QVERIFY(text.contains(" < Q\\x0A\\x0D\\x00\\x5C\\x7F\\x80\\x09Y\n"));
    // Every line must be a received frame of printable bytes, an idle reply or the count, so no
    // garbage byte may break a line.
    const QRegularExpression logLine("^\\d+\\.\\d{3} (< Q[\\x20-\\x7e]*Y|> Q00N00\\.0Y|replies sent: \\d+)$");
    for (const QByteArray& line : text.trimmed().split('\n'))
        QVERIFY2(logLine.match(QString::fromLatin1(line)).hasMatch(), line.constData());
}

void TestPumpSim::lineSurvivesThePortClosingAndReopening()
{
    PumpSim sim;
    const QString device = sim.start({"--no-line-delay"});
    QVERIFY(!device.isEmpty());
    // Each of two separate opens of the same device must get an answer.
    for (int open = 0; open < 2; ++open) {
        QSerialPort port;
        QVERIFY(openLine(port, device));
        port.write(kPoll);
        QCOMPARE(receive(port, 9), kIdleReply);
    }
    QCOMPARE(sim.process().state(), QProcess::Running);
}

void TestPumpSim::hangupTakesTheLineAndTheLinkAway()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("pump");
    PumpSim sim;
    QVERIFY(!sim.start({"--hangup-after", "0.5", "--link", link}).isEmpty());
    QSerialPort port;
    QVERIFY(openLine(port, link));
    QList<QSerialPort::SerialPortError> errors;
    // The line stays broken; one report is enough.
    connect(&port, &QSerialPort::errorOccurred, &port, [&](QSerialPort::SerialPortError error) {
        // NoError and UnsupportedOperationError are not counted as the hang-up.
        if (error != QSerialPort::NoError && error != QSerialPort::UnsupportedOperationError) {
            errors << error;
            port.close();
        }
    });

    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), kTimeoutMs);
    // A hang-up shows up as either a read error or a lost resource.
    QVERIFY(errors.front() == QSerialPort::ReadError || errors.front() == QSerialPort::ResourceError);
    // The simulator must exit by itself and remove its link.
    QVERIFY(sim.finish());
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestPumpSim::stopSignalRemovesTheLink_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestPumpSim::stopSignalRemovesTheLink()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString link = dir.filePath("pump");
    PumpSim sim;
    const QString device = sim.start({"--link", link});
    QVERIFY(!device.isEmpty());
    // The link points at the pseudo-terminal device that start returned.
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);

    QVERIFY(sim.stop(signal));
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(sim.process().readAllStandardError().contains("replies sent: 0"));
}

// scripts/run starts it on a fixed path: a restart must bring the same name back.
void TestPumpSim::linkLeftByAKilledSimulatorIsTakenOver()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("pump");
    PumpSim killed;
    const QString before = killed.start({"--link", link});
    QVERIFY(!before.isEmpty());
    // A process ended by SIGKILL does not report a clean stop, so stop returns false.
    QVERIFY(!killed.stop(SIGKILL)); // killed: no chance to remove its link
    // The old link still points at the dead simulator's device.
    QCOMPARE(QFileInfo(link).symLinkTarget(), before);

    PumpSim restarted;
    const QString after = restarted.start({"--link", link, "--no-line-delay"});
    QVERIFY(!after.isEmpty());
    // The restart points the link at its own device and answers through it.
    QCOMPARE(QFileInfo(link).symLinkTarget(), after);
    QSerialPort port;
    QVERIFY(openLine(port, link));
    port.write(kPoll);
    QCOMPARE(receive(port, 9), kIdleReply);
}

void TestPumpSim::linkPathHeldByAFileIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pump");
    QFile file(path);
    // A regular file with known contents sits at the link path.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("notes") == 5);
    file.close();
    QProcess process;
    process.start(testpaths::pumpSim(), {"--link", path});
    QVERIFY(process.waitForFinished(kTimeoutMs));
    // The simulator refuses with exit code 1, names the path, and leaves the file's contents as
    // they were.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains(path.toLocal8Bit()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("notes"));
}

void TestPumpSim::refusesBadCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("stray argument") << QStringList{"pump"};
    QTest::newRow("missing value") << QStringList{"--address"};
    // An address above 99 is refused.
    QTest::newRow("address over 99") << QStringList{"--address", "100"};
    QTest::newRow("address not a number") << QStringList{"--address", "3x"};
    QTest::newRow("probability over 1") << QStringList{"--noise", "1.5"};
    QTest::newRow("negative probability") << QStringList{"--drop", "-0.1"};
    // nan is refused as well as values outside 0 to 1.
    QTest::newRow("probability nan") << QStringList{"--drop", "nan"};
    QTest::newRow("negative flood") << QStringList{"--flood", "-1"};
    // Flood counts above one million are refused.
    QTest::newRow("flood over a million") << QStringList{"--flood", "1000001"};
    QTest::newRow("time not a number") << QStringList{"--hangup-after", "soon"};
    // --split and --coalesce cannot be used together.
    QTest::newRow("split with coalesce") << QStringList{"--split", "--coalesce"};
}

void TestPumpSim::refusesBadCommandLines()
{
    QFETCH(QStringList, args);
    QProcess process;
    process.start(testpaths::pumpSim(), args);
    QVERIFY(process.waitForFinished(kTimeoutMs));
    // A bad command line exits normally with code 2, prints the usage on standard error and writes
    // nothing to standard output.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().contains("Usage:"));
}

QTEST_MAIN(TestPumpSim)
#include "test_pump_sim.moc"
