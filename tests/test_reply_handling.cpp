/*
 * Tests the path from serial bytes to the pump value labels. Each read goes to PumpLink::received,
 * which uses ReplyStream to cut out frames of Q, two pump characters, a code letter, four value
 * characters and Y. Each frame comes back as a pump::Reply that ReplyRoom forwards to ValueLabels
 * and records. Other tests cover the stale and fresh line states driven by pollDue, the limits on
 * ReplyStream's buffer, and building frames with frames::setpoint and reading them back with
 * frames::fields.
 */
#include "events/frames.h"
#include "link/pump_link.h"
#include "link/reply_stream.h"
#include "panel/value_labels.h"
#include "platform/serial_port.h"
#include "platform/text_rules.h"

#include <QLabel>
#include <QtTest>

using Chunks = QList<QByteArray>;

namespace {

// The reply path's room: the link that reads the line, and the value labels that listen to it.
struct ReplyRoom {
    SerialPort port;
    PumpLink link{port};
    // The starting texts are what a data row expects when a reply leaves a label alone, and LsetP
    // starts at 02.0 so an untouched LsetP is easy to tell apart.
    QLabel LcurrP{QStringLiteral("00.0")}, LsetP{QStringLiteral("02.0")}, LsetF{QStringLiteral("00.0")};
    Keypad::Entry entry = Keypad::Entry::None;
    // The entry lambda reads room.entry on each call, so a test can open a keypad entry between
    // reads. The last callback returns true for every code and text.
    ValueLabels labels{LcurrP, LsetP, LsetF, [this] { return entry; }, [](frames::Code, const QString&) { return true; }};
    QList<pump::Reply> replies;

    ReplyRoom()
    {
        // The labels are updated before the reply is recorded, and the recorded count is what the
        // samples column checks.
        QObject::connect(&link, &PumpLink::replyApplied, [this](const pump::Reply& reply) {
            labels.replyApplied(reply);
            replies << reply;
        });
        QObject::connect(&link, &PumpLink::lineChanged, [this](const pump::LineEvent& event) { labels.lineChanged(event); });
    }
};

bool isGrey(const QLabel& label)
{
    // Only the exact colour 128,128,128 counts as grey.
    return label.palette().color(QPalette::WindowText) == QColor(128, 128, 128);
}

} // namespace

class TestReplyHandling : public QObject {
    Q_OBJECT
private slots:
    void repliesReachTheirLabelsThenTheChart_data();
    void repliesReachTheirLabelsThenTheChart();
    void replyEventsCarryTheFrameAndItsValue();
    void openKeypadEntryOwnsItsLabel();
    void lineGoesStaleAfterThreeUnansweredPollsAndFreshWithTheNextReply();
    void streamNeverHoldsMoreThanAFramesWorth();
    void frameBuilding_data();
    void frameBuilding();
};

void TestReplyHandling::repliesReachTheirLabelsThenTheChart_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QString>("LcurrP");
    QTest::addColumn<QString>("LsetP");
    QTest::addColumn<QString>("LsetF");
    QTest::addColumn<int>("samples");

    // Pump 01 still updates LcurrP, so the pump field does not pick which label changes.
    QTest::newRow("current pressure, any pump") << Chunks{"Q01N01.5Y"} << "01.5" << "02.0" << "00.0" << 1;
    QTest::newRow("set pressure") << Chunks{"Q00P01.5Y"} << "00.0" << "01.5" << "00.0" << 1;
    // In Q00P0150Y the characters 0,1,5,0 fill places 5 to 8; the label drops place 7 and puts a
    // dot in its spot, giving 01.0.
    QTest::newRow("set pressure skips character 7") << Chunks{"Q00P0150Y"} << "00.0" << "01.0" << "00.0" << 1;
    QTest::newRow("set flow") << Chunks{"Q00L12.3Y"} << "00.0" << "02.0" << "12.3" << 1;
    QTest::newRow("other letter: sample only") << Chunks{"Q00X0000Y"} << "00.0" << "02.0" << "00.0" << 1;
    QTest::newRow("small letter is another letter") << Chunks{"Q00n01.5Y"} << "00.0" << "02.0" << "00.0" << 1;
    QTest::newRow("value shown as it stands") << Chunks{"Q00NabcdY"} << "abcd" << "02.0" << "00.0" << 1;
    QTest::newRow("bytes beyond ASCII stay one character each")
        << Chunks{QByteArray("Q00N\xff\x01-9Y")} << QString::fromLatin1("\xff\x01-9") << "02.0" << "00.0" << 1;
    // The start and end bytes must be capital letters, so neither frame gives a sample.
    QTest::newRow("small q dropped") << Chunks{"q00N01.5Y"} << "00.0" << "02.0" << "00.0" << 0;
    QTest::newRow("small y dropped") << Chunks{"Q00N01.5y"} << "00.0" << "02.0" << "00.0" << 0;
    // Without its Y the frame stays pending and gives no sample.
    QTest::newRow("eight characters wait") << Chunks{"Q00N01.5"} << "00.0" << "02.0" << "00.0" << 0;
    QTest::newRow("two frames in one read") << Chunks{"Q00N01.5YQ00P01.0Y"} << "01.5" << "01.0" << "00.0" << 2;
    // The CR and LF between frames are dropped as noise.
    QTest::newRow("line end after a frame") << Chunks{"Q00N01.5Y\r\n", "Q00N01.6Y"} << "01.6" << "02.0" << "00.0" << 2;
    // The first read opens mid-frame; bytes are dropped until the next Q.
    QTest::newRow("starts inside a frame") << Chunks{"1.5YQ00N01.6Y"} << "01.6" << "02.0" << "00.0" << 1;
    QTest::newRow("split over two reads") << Chunks{"Q00N", "01.5Y"} << "01.5" << "02.0" << "00.0" << 1;
    QTest::newRow("one byte a read") << Chunks{"Q", "0", "0", "N", "0", "1", ".", "7", "Y"} << "01.7" << "02.0" << "00.0" << 1;
    // The length is given explicitly because the data starts with a null byte. The nine bytes from
    // the first Q end in 7, not Y, so reading starts again at the second Q.
    QTest::newRow("noise before a frame") << Chunks{QByteArray("\0\xffQQ00N01.7Y", 12)} << "01.7" << "02.0" << "00.0" << 1;
    QTest::newRow("stray byte between frames")
        << Chunks{"Q00N01.1Y", "x", "Q00N01.2Y"} << "01.2" << "02.0" << "00.0" << 2;
    // The nine bytes from the first Q end in Z and are rejected. LcurrP keeps 00.0, and only the L
    // frame counts.
    QTest::newRow("bad frame then good one in the same read")
        << Chunks{"Q00N01.5ZQ00L05.0Y"} << "00.0" << "02.0" << "05.0" << 1;
    // The first read's tail and the second read's head join into Q00N02.0Y. The trailing Q00P0
    // stays pending, so LsetP is unchanged.
    QTest::newRow("frame completed by the next read after noise")
        << Chunks{"zzQ00N0", "2.0YQ00P0"} << "02.0" << "02.0" << "00.0" << 1;
}

void TestReplyHandling::repliesReachTheirLabelsThenTheChart()
{
    QFETCH(Chunks, chunks);
    ReplyRoom room;

    for (const QByteArray& chunk : chunks)
        room.link.received(chunk);

    QTEST(room.LcurrP.text(), "LcurrP");
    QTEST(room.LsetP.text(), "LsetP");
    QTEST(room.LsetF.text(), "LsetF");
    QTEST(int(room.replies.size()), "samples");
}

void TestReplyHandling::replyEventsCarryTheFrameAndItsValue()
{
    ReplyRoom room;
    // The reply time must fall between this value and the time read after the replies.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    room.link.received("Q07N01.5YQ00P0150YQ00NabcdY");

    QCOMPARE(room.replies.size(), 3);
    const pump::Reply& first = room.replies[0];
    QCOMPARE(first.frame, QByteArray("Q07N01.5Y"));
    QCOMPARE(first.code, frames::Code::CurrentPressure);
    QCOMPARE(first.pump, QByteArray("07"));
    QCOMPARE(first.valueText, QStringLiteral("01.5"));
    // A readable value field is parsed into a double, while the abcd frame at index 2 gives no
    // value.
    QCOMPARE(first.value, std::optional<double>(1.5));
    QVERIFY(first.atMs >= before && first.atMs <= QDateTime::currentMSecsSinceEpoch());
    // The value field as it stands: character 7 is read here; the label rule is the label's.
    QCOMPARE(room.replies[1].valueText, QStringLiteral("0150"));
    QCOMPARE(room.LsetP.text(), QStringLiteral("01.0"));
    QCOMPARE(room.replies[2].value, std::nullopt);
}

void TestReplyHandling::openKeypadEntryOwnsItsLabel()
{
    ReplyRoom room;
    room.LsetF.setText(QStringLiteral("1"));
    // While a flow entry is open, set-flow replies leave LsetF alone, but they are still recorded
    // as replies.
    room.entry = Keypad::Entry::Flow;

    room.link.received("Q00L12.3YQ00P01.5Y");
    QCOMPARE(room.LsetF.text(), QStringLiteral("1"));
    QCOMPARE(room.LsetP.text(), QStringLiteral("01.5"));
    QCOMPARE(room.replies.size(), 2);

    // Switching the entry to pressure moves the protection: LsetF now follows replies and LsetP
    // keeps 01.5.
    room.entry = Keypad::Entry::Pressure;
    room.link.received("Q00L12.3YQ00P01.0Y");
    QCOMPARE(room.LsetF.text(), QStringLiteral("12.3"));
    QCOMPARE(room.LsetP.text(), QStringLiteral("01.5"));
}

void TestReplyHandling::lineGoesStaleAfterThreeUnansweredPollsAndFreshWithTheNextReply()
{
    ReplyRoom room;
    room.LcurrP.setText(QStringLiteral("01.5"));
    QList<pump::LineState> states;
    QObject::connect(&room.link, &PumpLink::lineChanged, [&](const pump::LineEvent& event) { states << event.state; });
    const auto lastState = [&] { return states.last(); };

    // Three polls without a reply are still allowed and emit no line event.
    for (int poll = 1; poll <= 3; ++poll)
        room.link.pollDue();
    QCOMPARE(states.size(), 0);
    room.link.pollDue(); // the fourth falls due with three unanswered
    QCOMPARE(states.size(), 1);
    QCOMPARE(lastState(), pump::LineState::Stale);
    // Going stale greys all three labels but keeps their text.
    QVERIFY(isGrey(room.LcurrP) && isGrey(room.LsetP) && isGrey(room.LsetF));
    QCOMPARE(room.LcurrP.text(), QStringLiteral("01.5"));
    room.link.pollDue();
    QCOMPARE(states.size(), 1); // told once

    // A reply with any code, here a set-flow one, makes the line fresh again.
    room.link.received("Q00L12.3Y");
    QCOMPARE(states.size(), 2);
    QCOMPARE(lastState(), pump::LineState::Fresh);
    QVERIFY(!isGrey(room.LcurrP) && !isGrey(room.LsetF));
    // One reply in time keeps the line fresh, and fresh follows only stale.
    for (int poll = 1; poll <= 3; ++poll)
        room.link.pollDue();
    room.link.received("Q00N01.5Y");
    room.link.pollDue();
    QCOMPARE(states.size(), 2);
}

void TestReplyHandling::streamNeverHoldsMoreThanAFramesWorth()
{
    ReplyStream stream;
    int frames = 0;
    const auto count = [&](QByteArrayView) { ++frames; };
    // With 10000 bytes of Q, at most eight bytes are kept, which is one frame short of its end
    // byte.
    stream.feed(QByteArray(10000, 'Q'), count);
    QVERIFY(stream.pending().size() <= 8);
    // Bytes without a Q clear the pending buffer.
    stream.feed(QByteArray(10000, 'x'), count);
    QCOMPARE(stream.pending().size(), 0);
    stream.feed("Q00N01.5", count);
    QCOMPARE(stream.pending(), QByteArrayView("Q00N01.5"));
    // The Y completes one frame, and what follows it is kept as the next partial frame.
    stream.feed("YQ00N0", count);
    QCOMPARE(frames, 1);
    QCOMPARE(stream.pending(), QByteArrayView("Q00N0"));
}

void TestReplyHandling::frameBuilding_data()
{
    QTest::addColumn<qint64>("pump");
    QTest::addColumn<char>("letter");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("keypad flow, pump 3") << qint64(3) << 'L' << 5.0 << QByteArray("Q03L05.0Y");
    QTest::newRow("keypad pressure, pump 12") << qint64(12) << 'P' << 1.5 << QByteArray("Q12P01.5Y");
    // The value is written with one decimal in a field of four characters, so 12.34 becomes 12.3.
    QTest::newRow("prompt 12.34") << qint64(0) << 'L' << 12.34 << QByteArray("Q00L12.3Y");
    QTest::newRow("prompt 50") << qint64(0) << 'L' << 50.0 << QByteArray("Q00L50.0Y");
    QTest::newRow("prompt 0.05") << qint64(0) << 'P' << 0.05 << QByteArray("Q00P00.1Y");
    // Fields widen beyond their width rather than being cut, so this frame is longer than the
    // usual nine bytes.
    QTest::newRow("pump 123 beyond its field") << qint64(123) << 'L' << 5.0 << QByteArray("Q123L05.0Y");
    QTest::newRow("negative flow beyond its field") << qint64(0) << 'L' << -5.0 << QByteArray("Q00L-05.0Y");
}

void TestReplyHandling::frameBuilding()
{
    QFETCH(qint64, pump);
    QFETCH(char, letter);
    QFETCH(double, value);
    QFETCH(QByteArray, frame);
    // The letter is cast straight to Code, so the test needs each code's value to be its letter's
    // character.
    const auto code = static_cast<frames::Code>(letter);
    QCOMPARE(frames::setpoint(pump, code, value), frame);
    // isFrame must accept exactly the frames whose length equals kLength, so the widened rows are
    // expected to fail it.
    QCOMPARE(frames::isFrame(frame), frame.size() == frames::kLength);
    // Taken apart again, also when a field outgrew its width.
    const std::optional<frames::Fields> fields = frames::fields(frame);
    QVERIFY(fields);
    // Each field read back must equal the same padding rule applied again, for example pump 3 as
    // 03 and 5.0 as 05.0.
    QCOMPARE(fields->pump, textrules::pattern00(pump).toLatin1());
    QCOMPARE(fields->code, code);
    QCOMPARE(fields->value, textrules::pattern00_0(value).toLatin1());
}

// The moc include is needed because the Q_OBJECT test class is defined in this source file.
QTEST_MAIN(TestReplyHandling)
#include "test_reply_handling.moc"
