/*
 * Checks the run journal from event to file and back. RunLog turns link, frame, run, alarm,
 * program, quit and remote events into JournalEntry values. journal::appendLine and
 * journal::parseLine turn one entry into one CSV line with a local-offset time, and back again.
 * JournalWriter buffers those lines into a file named by the session start. Each test builds
 * events with small Feed helpers stamped at the fixed instant kAt, compares the exact bytes, then
 * parses them back so live and loaded history agree. The process runs in the Asia/Shanghai zone,
 * so expected times carry +08:00; the file tests use temporary folders, a file size limit and a
 * killed child copy of this executable.
 */
#include "events/reply_of.h"
#include "journal/journal_codes.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal/line_format.h"
#include "journal/local_time.h"
#include "journal/previous_session.h"
#include "journal/run_log.h"
#include "platform/text_rules.h"
#include "support/journal_file.h"

#include <QProcess>
#include <QTimeZone>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <ctime>
#include <memory>
#include <time.h>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_WIN
// The Windows C runtime names the POSIX tzset function _tzset; the macro lets setTimeZone use one
// name on both platforms.
#define tzset _tzset
#endif
#include <functional>
#include <limits>

using Feed = std::function<void(RunLog&)>;
// Feed is a deferred action on a RunLog, so one data column can carry events of every kind; the
// metatype declaration lets QTest store it in a column.
Q_DECLARE_METATYPE(Feed)

namespace {

// 2026-12-12 14:05:01.123 UTC.
constexpr qint64 kAt = 1'797'084'301'123;

// A reply as the link announces it.
pump::Reply reply(const QByteArray& frame)
{
    // Every reply is stamped at kAt, so every expected line in entriesFromEvents_data starts with
    // the same time column.
    return replyOf(frame, kAt);
}

// The frame is captured by value because the Feed runs later in entriesFromEvents, after the data
// function's locals are gone.
Feed replied(const QByteArray& frame)
{
    return [frame](RunLog& log) { log.replyApplied(reply(frame)); };
}

// The origin decides whether an entry is made at all: the Poll row expects none, while Keypad,
// Prompt, RunStop and TimedRun frames are logged as "sent".
Feed sent(const QByteArray& frame, pump::Origin origin)
{
    return [=](RunLog& log) { log.frameWritten({frame, origin, kAt}); };
}

// The port name is fixed here, which is why every link row expects "/dev/ttyUSB0" before any
// reason.
Feed line(pump::LineState state, const QString& reason = {})
{
    return [=](RunLog& log) { log.lineChanged({state, QStringLiteral("/dev/ttyUSB0"), reason, kAt}); };
}

// The elapsed count lands in the value column of the run line, as the "run pause" row shows with
// 125.
Feed step(run::Step s, qint32 elapsed)
{
    return [=](RunLog& log) { log.runStep({s, elapsed, kAt}); };
}

// The code becomes the code column and the optional value the value column; a missing value leaves
// that column empty.
Feed alarmed(alarms::Change change, const QByteArray& code, std::optional<double> value, const QString& message)
{
    return [=](RunLog& log) { log.alarmEvent({change, code, value, message, kAt}); };
}

// The command becomes the code column and the id becomes the text column.
Feed remote(const QByteArray& command, std::optional<double> value, const QString& id)
{
    return [=](RunLog& log) { log.remoteCommand(command, value, id, kAt); };
}

// TZ must be set before tzset re-reads it, since journal::LocalOffset follows the C library's
// zone; any test that changes the zone restores Asia/Shanghai afterwards.
void setTimeZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Every entry journal::read passes to the callback is collected; ok and error are optional
// outputs, so tests that only want entries can leave them out.
QList<JournalEntry> readAll(const QString& path, bool* ok = nullptr, QString* error = nullptr)
{
    QList<JournalEntry> entries;
    const bool read = journal::read(path, [&](const JournalEntry& e) { entries.append(e); }, error);
    if (ok)
        *ok = read;
    return entries;
}

// Returns empty bytes when the file cannot be opened, so a missing file and an empty one compare
// the same.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE only return from this helper on failure, but QTest still records the
// failure for the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The QDateTime is built without a zone, so it is local wall time; the writer's file names use its
// digits with dashes in place of colons.
QDateTime sessionStart()
{
    return QDateTime(QDate(2026, 12, 12), QTime(14, 5, 1));
}

// Every journal starts with this header line, so expected file contents prepend it.
QByteArray header()
{
    return QByteArray(journal::kHeader) + '\n';
}

} // namespace

// QTest runs each private slot in order; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void entriesFromEvents_data();
    void entriesFromEvents();
    void valuesWrittenShortestAndReadBack_data();
    void valuesWrittenShortestAndReadBack();
    void timesKeepTheirOffset_data();
    void timesKeepTheirOffset();
    void malformedTimesRefused_data();
    void malformedTimesRefused();
    void emptyLineRefused();
    void localOffsetFollowsTheZoneAndDaylightSaving();

    void noFileWithoutAnEntry();
    void fileNamedByStartTimeWithSuffixWhenTaken();
    void linesReachTheFileWithinASecond();
    void folderThatCannotBeMadeIsToldOnce();
    void fullDiskIsToldOnceAndLeavesWholeLines();
    void roundTripThroughTheFile();
    void everyCodeReadsBackAsWhatWroteIt();
    void sessionFactsOpenTheJournalAndNameTheDevice();
    void readerSkipsTornAndMalformedLines();
    void readerRefusesWhatIsNotAJournal_data();
    void readerRefusesWhatIsNotAJournal();
    void killedWriterLeavesWholeLines();
    void latestJournalIsTheNewestInTheRunsFolder();
    void runAndStopFramesReachTheFileAtOnce();
    void previousSessionThatMayHaveLeftThePumpRunning_data();
    void previousSessionThatMayHaveLeftThePumpRunning();
    void previousSessionIsTheNewestNoRunningPanelHolds();
};

// The zone is set here too, so every test starts from the zone the expected +08:00 times assume.
void TestJournal::initTestCase()
{
    setTimeZone("Asia/Shanghai");
}

void TestJournal::entriesFromEvents_data()
{
    using pump::LineState;
    using pump::Origin;
    // Each row pairs a Feed with the exact CSV line its one entry must produce.
    QTest::addColumn<Feed>("feed");
    QTest::addColumn<QByteArray>("line"); // empty: no entry

    // The time column of kAt shown eight hours east, with its trailing comma; each row adds kind,
    // pump, code, value and text.
    const QByteArray t = "2026-12-12T22:05:01.123+08:00,";
    QTest::newRow("N reply") << replied("Q01N01.5Y") << t + "reply,01,N,1.5,Q01N01.5Y";
    QTest::newRow("N negative") << replied("Q01N-5.0Y") << t + "reply,01,N,-5,Q01N-5.0Y";
    // Minus zero is written as plain 0, so the value column never shows "-0".
    QTest::newRow("N minus zero") << replied("Q01N-0.0Y") << t + "reply,01,N,0,Q01N-0.0Y";
    // A value that does not parse leaves the value column empty, but the raw frame is still kept
    // in the text column.
    QTest::newRow("N not a number") << replied("Q01N0A.5Y") << t + "reply,01,N,,Q01N0A.5Y";
    QTest::newRow("P by the label rule") << replied("Q00P0150Y") << t + "reply,00,P,1,Q00P0150Y";
    QTest::newRow("P not a number") << replied("Q00P1X.5Y") << t + "reply,00,P,,Q00P1X.5Y";
    QTest::newRow("L") << replied("Q00L12.3Y") << t + "reply,00,L,12.3,Q00L12.3Y";
    QTest::newRow("other letter") << replied("Q00X0000Y") << t + "reply,00,X,,Q00X0000Y";
    // A field holding a comma or a quote is wrapped in quotes, with each inner quote doubled: the
    // pump field `,"` becomes `","""`.
    QTest::newRow("comma and quote quoted") << replied("Q,\"N01.5Y") << t + "reply,\",\"\"\",N,1.5,\"Q,\"\"N01.5Y\"";
    // Bytes outside printable ASCII are written as uppercase \xHH escapes, so a reply can never
    // break the one-line-per-entry rule.
    QTest::newRow("bytes outside printable ASCII") << replied("Q0\nN\r\xff.5Y")
                                                   << t + "reply,0\\x0A,N,,Q0\\x0AN\\x0D\\xFF.5Y";
    QTest::newRow("sent L") << sent("Q03L12.5Y", Origin::Keypad) << t + "sent,03,L,12.5,Q03L12.5Y";
    QTest::newRow("sent P") << sent("Q00P01.5Y", Origin::Prompt) << t + "sent,00,P,1.5,Q00P01.5Y";
    QTest::newRow("sent R") << sent("Q00R0000Y", Origin::RunStop) << t + "sent,00,R,,Q00R0000Y";
    QTest::newRow("sent S") << sent("Q00S0000Y", Origin::TimedRun) << t + "sent,00,S,,Q00S0000Y";
    // The pump field may be longer than two digits, and the value "-05.0" is written in its
    // shortest form, -5.
    QTest::newRow("sent beyond the fields")
        << sent("Q123L-05.0Y", Origin::Keypad) << t + "sent,123,L,-5,Q123L-05.0Y";
    // Poll frames make no entry, so the expected line is empty.
    QTest::newRow("poll dropped") << sent("Q00F0000Y", Origin::Poll) << QByteArray();
    QTest::newRow("opened") << line(LineState::Opened) << t + "link,,opened,,/dev/ttyUSB0";
    QTest::newRow("lost with reason") << line(LineState::Lost, QStringLiteral("设备已断开或无法读写"))
                                      << t + "link,,lost,,/dev/ttyUSB0: 设备已断开或无法读写";
    // The newline in the reason is escaped, and the comma makes the whole text column quoted.
    QTest::newRow("lost reason on one line") << line(LineState::Lost, QStringLiteral("a\nb, c"))
                                             << t + "link,,lost,,\"/dev/ttyUSB0: a\\x0Ab, c\"";
    QTest::newRow("back") << line(LineState::Back) << t + "link,,back,,/dev/ttyUSB0";
    QTest::newRow("stale") << line(LineState::Stale) << t + "link,,stale,,/dev/ttyUSB0";
    QTest::newRow("fresh") << line(LineState::Fresh) << t + "link,,fresh,,/dev/ttyUSB0";
    // Run steps have an empty pump and text; their value column is the elapsed count.
    QTest::newRow("run start") << step(run::Step::Start, 0) << t + "run,,start,0,";
    QTest::newRow("run pause") << step(run::Step::Pause, 125) << t + "run,,pause,125,";
    QTest::newRow("run continue") << step(run::Step::Continue, 125) << t + "run,,continue,125,";
    QTest::newRow("run stop") << step(run::Step::Stop, 300) << t + "run,,stop,300,";
    QTest::newRow("run finished") << step(run::Step::Finished, 600) << t + "run,,finished,600,";
    using alarms::Change;
    QTest::newRow("alarm raised") << alarmed(Change::Raised, "high", 1.8, QStringLiteral("压力过高：01.8 MPa（报警限 01.8 MPa）"))
                                  << t + "alarm,,high,1.8,压力过高：01.8 MPa（报警限 01.8 MPa）";
    QTest::newRow("alarm without a value") << alarmed(Change::Raised, "stale", std::nullopt, QStringLiteral("泵无应答"))
                                           << t + "alarm,,stale,,泵无应答";
    QTest::newRow("alarm cleared, message quoted") << alarmed(Change::Cleared, "lost", std::nullopt, QStringLiteral("串口连接中断：a, b"))
                                                   << t + "alarm_cleared,,lost,,\"串口连接中断：a, b\"";
    QTest::newRow("alarm acknowledged") << alarmed(Change::Acknowledged, "unconfirmed_flow", 12.5,
                                                   QStringLiteral("泵未确认设定流量 12.5 ml/min"))
                                        << t + "alarm_acknowledged,,unconfirmed_flow,12.5,泵未确认设定流量 12.5 ml/min";
    QTest::newRow("remote with a value") << remote("set_flow", 12.5, QStringLiteral("night, 03:00"))
                                         << t + "remote,,set_flow,12.5,\"night, 03:00\"";
    // The value is first brought to the precision its frame would carry, so 1e-320 is written as 0
    // and not in full.
    QTest::newRow("remote value as its frame writes it") << remote("set_flow", 1e-320, QStringLiteral("n"))
                                                        << t + "remote,,set_flow,0,n";
    // The same rounding turns 1.25 into 1.3.
    QTest::newRow("remote value rounded as the frame") << remote("set_pressure", 1.25, QStringLiteral("n"))
                                                      << t + "remote,,set_pressure,1.3,n";
    QTest::newRow("remote id with invisible characters") << remote("run", std::nullopt, QStringLiteral("a\u202Eb\tc"))
                                                         << t + "remote,,run,,a\\u202Eb\\x09c";
    QTest::newRow("remote without value or id") << remote("ack_alarms", std::nullopt, QString())
                                                << t + "remote,,ack_alarms,,";
    // The reason already holds a literal backslash sequence; it is written unchanged, and it is
    // quoted only because of its comma.
    QTest::newRow("remote refused, the reason echoing what was sent")
        << Feed([](RunLog& log) { log.remoteRefused(QStringLiteral("未知命令：a\\x0Ab, c"), kAt); })
        << t + "remote,,refused,,\"未知命令：a\\x0Ab, c\"";
    QTest::newRow("remote not sent")
        << Feed([](RunLog& log) { log.remoteNotSent(QStringLiteral("串口未打开，命令未发送"), kAt); })
        << t + "remote,,not_sent,,串口未打开，命令未发送";
}

void TestJournal::entriesFromEvents()
{
    QFETCH(Feed, feed);
    QFETCH(QByteArray, line);
    RunLog log;
    QList<JournalEntry> entries;
    // Each entry RunLog emits is collected; the lambda runs directly because both objects live on
    // this thread.
    connect(&log, &RunLog::entry, this, [&](const JournalEntry& e) { entries.append(e); });
    feed(log);
    // An empty expected line means the event must emit nothing at all.
    if (line.isEmpty()) {
        QVERIFY(entries.isEmpty());
        return;
    }
    QCOMPARE(entries.size(), 1);
    QByteArray written;
    // appendLine appends the line and its '\n' to the buffer, hence the '\n' in the comparison.
    journal::appendLine(entries[0], written);
    QCOMPARE(written, line + '\n');

    // The line reads back as the very entry, so live and loaded history agree.
    const auto back = journal::parseLine(line);
    QVERIFY(back);
    QCOMPARE(back->atMs, entries[0].atMs);
    QCOMPARE(back->utcOffsetSeconds, entries[0].utcOffsetSeconds);
    QCOMPARE(back->kind, entries[0].kind);
    QCOMPARE(back->pump, entries[0].pump);
    QCOMPARE(back->code, entries[0].code);
    QCOMPARE(back->value, entries[0].value);
    QCOMPARE(back->text, entries[0].text);
}

void TestJournal::valuesWrittenShortestAndReadBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("1.5") << 1.5 << QByteArray("1.5");
    QTest::newRow("whole") << 1.0 << QByteArray("1");
    QTest::newRow("negative") << -5.0 << QByteArray("-5");
    QTest::newRow("minus zero") << -0.0 << QByteArray("0");
    QTest::newRow("shortest round trip") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
    // Large values are written without an exponent: 1e21 is written out as all of its digits.
    QTest::newRow("large, no exponent") << 1e21 << QByteArray("1000000000000000000000");
    QTest::newRow("large, shortest digits") << 1e23 << QByteArray("100000000000000000000000");
    QTest::newRow("small, no exponent") << 1.5e-7 << QByteArray("0.00000015");
    // The largest double is written as its 17 shortest significant digits followed by 292 zeros,
    // 309 digits in all.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << QByteArray("17976931348623157" + QByteArray(292, '0'));
    // The smallest subnormal is written as 323 zeros after the point, then 5, its shortest form.
    QTest::newRow("smallest") << std::numeric_limits<double>::denorm_min() << QByteArray("0." + QByteArray(323, '0') + "5");
}

void TestJournal::valuesWrittenShortestAndReadBack()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    // A Run "stop" entry with no pump and no text, so only the value column changes from row to
    // row.
    const JournalEntry e = makeEntry(kAt, JournalEntry::Kind::Run, "stop", value, {});
    QByteArray line;
    journal::appendLine(e, line);
    QCOMPARE(line, "2026-12-12T22:05:01.123+08:00,run,,stop," + text + ",\n");
    // chopped(1) drops the '\n', since parseLine takes a line without its end.
    const auto back = journal::parseLine(QByteArrayView(line).chopped(1));
    QVERIFY(back && back->value);
    // Minus zero was written as 0, so the expected read-back value is plain zero.
    QCOMPARE(*back->value, value == 0 ? 0.0 : value);
}

void TestJournal::timesKeepTheirOffset_data()
{
    QTest::addColumn<qint64>("atMs");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("UTC") << kAt << 0 << QByteArray("2026-12-12T14:05:01.123+00:00");
    QTest::newRow("east, next day") << qint64(1'797'116'400'000) << 8 * 3600 << QByteArray("2026-12-13T07:00:00.000+08:00");
    // A negative offset with half an hour shows the sign and both offset parts: 3.5 hours west is
    // -03:30.
    QTest::newRow("west, half hour") << kAt << -(3 * 3600 + 1800) << QByteArray("2026-12-12T10:35:01.123-03:30");
    QTest::newRow("leap day") << qint64(1'709'208'000'999) << 3600 << QByteArray("2024-02-29T13:00:00.999+01:00");
    // One millisecond before the epoch rounds down to the previous second with .999, not toward
    // zero.
    QTest::newRow("before 1970") << qint64(-1) << 0 << QByteArray("1969-12-31T23:59:59.999+00:00");
}

void TestJournal::timesKeepTheirOffset()
{
    QFETCH(qint64, atMs);
    QFETCH(int, offset);
    QFETCH(QByteArray, text);
    // The buffer is exactly kIsoTimeLength with no terminator, because writeIsoTime fills a
    // fixed-width field.
    char written[journal::kIsoTimeLength];
    journal::writeIsoTime(atMs, offset, written);
    QCOMPARE(QByteArray(written, journal::kIsoTimeLength), text);
    // parseIsoTime gets an explicit length and does not rely on a terminator.
    const auto back = journal::parseIsoTime(std::string_view(text.constData(), size_t(text.size())));
    QVERIFY(back);
    QCOMPARE(back->msSinceEpoch, atMs);
    QCOMPARE(back->utcOffsetSeconds, offset);
}

void TestJournal::malformedTimesRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    // Only one form is accepted: milliseconds and a ±HH:MM offset. Z, a missing part, a bad
    // calendar date, hour 24 or a wrong separator are all refused.
    QTest::newRow("Z") << QByteArray("2026-12-12T14:05:01.123Z");
    QTest::newRow("no milliseconds") << QByteArray("2026-12-12T14:05:01+00:00");
    QTest::newRow("offset without colon") << QByteArray("2026-12-12T14:05:01.123+0000");
    QTest::newRow("30 February") << QByteArray("2026-02-30T14:05:01.123+00:00");
    QTest::newRow("29 February, no leap year") << QByteArray("2026-02-29T14:05:01.123+00:00");
    QTest::newRow("hour 24") << QByteArray("2026-12-12T24:05:01.123+00:00");
    QTest::newRow("letter for digit") << QByteArray("2026-12-1xT14:05:01.123+00:00");
    QTest::newRow("space for T") << QByteArray("2026-12-12 14:05:01.123+00:00");
}

void TestJournal::malformedTimesRefused()
{
    QFETCH(QByteArray, text);
    QVERIFY(!journal::parseIsoTime(std::string_view(text.constData(), size_t(text.size()))));
}

void TestJournal::emptyLineRefused()
{
    // A view of nothing has no data at all: the reader must not hand it on (the sanitizers tell).
    QVERIFY(!journal::parseLine(QByteArrayView()));
    // A zero-length view that does have a data pointer is refused as well.
    QVERIFY(!journal::parseLine(QByteArrayView("", 0)));
}

void TestJournal::localOffsetFollowsTheZoneAndDaylightSaving()
{
    // The guard restores the zone even when a QCOMPARE returns early.
    const auto restore = qScopeGuard([] { setTimeZone("Asia/Shanghai"); });
    // A fresh LocalOffset is built after each zone change, while berlin is built once and then
    // asked about both seasons.
    QCOMPARE(journal::LocalOffset().at(kAt), 8 * 3600);
    setTimeZone("UTC");
    QCOMPARE(journal::LocalOffset().at(kAt), 0);
    setTimeZone("Europe/Berlin");
    journal::LocalOffset berlin;
    // 180 days before kAt lands in Berlin summer time, one hour further east than winter.
    const qint64 summer = kAt - qint64(180) * 86'400'000;
    QCOMPARE(berlin.at(kAt), 3600);
    QCOMPARE(berlin.at(summer), 7200);
    // 2026-03-29 01:00 UTC: clocks go forward; the millisecond before is still winter time.
    const qint64 change = 1'774'746'000'000;
    QCOMPARE(berlin.at(change - 1), 3600);
    QCOMPARE(berlin.at(change), 7200);
}

// A writer that never gets an entry reports no path and never creates its folder, even on
// destruction.
void TestJournal::noFileWithoutAnEntry()
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("runs"));
    {
        JournalWriter writer(folder, sessionStart());
        QVERIFY(writer.path().isEmpty());
    }
    QVERIFY(!QFileInfo::exists(folder));
}

// A file already holds the base name. Both writers are built first, but a name is chosen only at
// the first add, so third sees the file second has just made and takes -3.
void TestJournal::fileNamedByStartTimeWithSuffixWhenTaken()
{
    QTemporaryDir tmp;
    const QDir folder(tmp.path());
    writeFile(folder.filePath(QStringLiteral("2026-12-12T14-05-01.csv")), "taken\n");
    JournalWriter second(tmp.path(), sessionStart());
    JournalWriter third(tmp.path(), sessionStart());
    second.add(makeEntry(kAt, JournalEntry::Kind::Run, "start", 0, {}));
    third.add(makeEntry(kAt, JournalEntry::Kind::Run, "start", 0, {}));
    QCOMPARE(second.path(), folder.filePath(QStringLiteral("2026-12-12T14-05-01-2.csv")));
    QCOMPARE(third.path(), folder.filePath(QStringLiteral("2026-12-12T14-05-01-3.csv")));
    // The file that already held the name is left untouched.
    QCOMPARE(contents(folder.filePath(QStringLiteral("2026-12-12T14-05-01.csv"))), QByteArray("taken\n"));
}

void TestJournal::linesReachTheFileWithinASecond()
{
    QTemporaryDir tmp;
    // A nested folder that does not exist yet is created when the first entry arrives.
    const QString folder = tmp.filePath(QStringLiteral("a/b/runs"));
    JournalWriter writer(folder, sessionStart());
    writer.add(makeEntry(kAt, JournalEntry::Kind::Run, "start", 0, {}));
    writer.add(makeEntry(kAt + 5, JournalEntry::Kind::Link, "opened", {}, QStringLiteral("/dev/ttyS0")));
    // Buffered: the file is made at the first entry but written by the timer.
    QVERIFY(QFileInfo::exists(writer.path()));
    QCOMPARE(contents(writer.path()), QByteArray());
    const QByteArray expected = header() + "2026-12-12T22:05:01.123+08:00,run,,start,0,\n"
                                "2026-12-12T22:05:01.128+08:00,link,,opened,,/dev/ttyS0\n";
    // QTRY_COMPARE_WITH_TIMEOUT polls while running the event loop, which lets the writer's timer
    // fire.
    QTRY_COMPARE_WITH_TIMEOUT(contents(writer.path()), expected, 3000);

    // What comes later is written as well; and the last lines on destruction.
    writer.add(makeEntry(kAt + 10, JournalEntry::Kind::Run, "stop", 1, {}));
    const QByteArray more = expected + "2026-12-12T22:05:01.133+08:00,run,,stop,1,\n";
    QTRY_COMPARE_WITH_TIMEOUT(contents(writer.path()), more, 3000);

    // A second writer with the same start gets a suffixed path, so the two files never collide.
    auto last = std::make_unique<JournalWriter>(folder, sessionStart());
    last->add(makeEntry(kAt, JournalEntry::Kind::Run, "start", 0, {}));
    const QString lastPath = last->path();
    QVERIFY(lastPath != writer.path());
    // Destroying the writer writes out its buffered line at once, with no wait for the timer.
    last.reset();
    QCOMPARE(contents(lastPath), header() + "2026-12-12T22:05:01.123+08:00,run,,start,0,\n");
}

void TestJournal::folderThatCannotBeMadeIsToldOnce()
{
    QTemporaryDir tmp;
    // A plain file stands where the folder should be, so the folder cannot be made.
    const QString standing = tmp.filePath(QStringLiteral("runs"));
    writeFile(standing, "a file, not a folder\n");
    JournalWriter writer(standing, sessionStart());
    QSignalSpy failed(&writer, &JournalWriter::failed);
    for (int i = 0; i < 3; ++i)
        writer.add(makeEntry(kAt + i, JournalEntry::Kind::Run, "start", 0, {}));
    writer.flush();
    // Three adds and a flush report only one failure.
    QCOMPARE(failed.size(), 1);
    const QString reason = failed[0][0].toString();
    QVERIFY2(reason.startsWith(QDir::toNativeSeparators(standing)), qPrintable(reason));
    // The reason begins with the native form of the path.
    QVERIFY2(reason.contains(QLatin1Char('(')), qPrintable(reason)); // the system's reason follows
    // No file was made, so the path stays empty, and the standing file keeps its bytes.
    QVERIFY(writer.path().isEmpty());
    QCOMPARE(contents(standing), QByteArray("a file, not a folder\n"));
}

void TestJournal::fullDiskIsToldOnceAndLeavesWholeLines()
{
#ifdef Q_OS_UNIX
    QTemporaryDir tmp;
    JournalWriter writer(tmp.path(), sessionStart());
    QSignalSpy failed(&writer, &JournalWriter::failed);
    writer.add(makeEntry(kAt, JournalEntry::Kind::Run, "start", 0, {}));
    writer.flush();
    const QString path = writer.path();
    const QByteArray before = contents(path);

    // A file size limit stands in for a full disk: the write is cut short, then refused.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The guard restores the old limit and the default SIGXFSZ action whatever the outcome.
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = rlim_t(before.size() + 20);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);

    for (int i = 1; i < 3; ++i)
        writer.add(makeEntry(kAt + i, JournalEntry::Kind::Run, "stop", i, {}));
    writer.flush();
    // A later flush that is also refused must not report again.
    writer.add(makeEntry(kAt + 3, JournalEntry::Kind::Run, "stop", 3, {}));
    writer.flush();
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed[0][0].toString().startsWith(QDir::toNativeSeparators(path)), qPrintable(failed[0][0].toString()));
    // The file must hold exactly what it held before the limit, so no cut-short line remains.
    QCOMPARE(contents(path), before);
#else
    QSKIP("file size limits are a Unix means");
#endif
}

// Every code the journal writes, through a line of the file and back, names what wrote it: the
// tables the readers use are the writers' own.
void TestJournal::everyCodeReadsBackAsWhatWroteIt()
{
    // Only entries RunLog emits are read back, so the codes come from the writer's tables and not
    // from the test.
    RunLog log;
    std::optional<JournalEntry> written;
    connect(&log, &RunLog::entry, this, [&written](const JournalEntry& entry) { written = entry; });
    // std::exchange takes the last entry and clears it, so a step that emits nothing yields
    // nullopt instead of the previous entry.
    const auto readBack = [&written]() -> std::optional<JournalEntry> {
        if (!written)
            return std::nullopt;
        QByteArray line;
        journal::appendLine(*std::exchange(written, std::nullopt), line);
        // The '\n' appendLine added is removed before parsing.
        line.chop(1);
        return journal::parseLine(line);
    };
    std::optional<JournalEntry> entry;

    // Each table entry's value is written as a code, and lineStateOf must map that code back to
    // the same value.
    for (const auto& code : journal::kLineStates) {
        log.lineChanged({code.value, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("gone"), kAt});
        QVERIFY((entry = readBack()) && entry->kind == JournalEntry::Kind::Link);
        QVERIFY2(journal::lineStateOf(entry->code) == code.value, entry->code.constData());
    }
    for (const auto& code : journal::kRunSteps) {
        log.runStep({code.value, 5, kAt});
        QVERIFY((entry = readBack()) && entry->kind == JournalEntry::Kind::Run);
        QVERIFY2(journal::runStepOf(entry->code) == code.value, entry->code.constData());
    }
    for (const auto& code : journal::kProgramChanges) {
        log.programEvent({code.value, 1, QStringLiteral("0.5,10,,step"), kAt});
        QVERIFY((entry = readBack()) && entry->kind == JournalEntry::Kind::Program);
        QVERIFY2(journal::programChangeOf(entry->code) == code.value, entry->code.constData());
    }
    // Alarm kinds are walked by index from 0 to kKindCount - 1; each code comes from
    // alarmKindName.
    for (std::size_t i = 0; i < alarms::kKindCount; ++i) {
        const auto kind = static_cast<AlarmKind>(i);
        log.alarmEvent({alarms::Change::Raised, journal::alarmKindName(kind), 2.5, QStringLiteral("报警"), kAt});
        QVERIFY((entry = readBack()) && entry->kind == JournalEntry::Kind::Alarm);
        QVERIFY2(journal::alarmKindOf(entry->code) == kind, entry->code.constData());
    }
    for (const auto& code : journal::kQuits) {
        log.quit(code.value, QStringLiteral("泵：停止"), kAt);
        QVERIFY((entry = readBack()) && entry->kind == JournalEntry::Kind::Quit);
        QVERIFY2(journal::quitOf(entry->code) == code.value, entry->code.constData());
    }
    // The refused and not-sent lines share the remote kind, so they are told apart only by their
    // codes.
    log.remoteRefused(QStringLiteral("命令过多"), kAt);
    QVERIFY((entry = readBack()) && entry->code == journal::remoteLineName(journal::RemoteLine::Refused));
    log.remoteNotSent(QStringLiteral("串口未打开，命令未发送"), kAt);
    QVERIFY((entry = readBack()) && entry->code == journal::remoteLineName(journal::RemoteLine::NotSent));
}

void TestJournal::sessionFactsOpenTheJournalAndNameTheDevice()
{
    RunLog log;
    QByteArray written;
    QList<JournalEntry> entries;
    connect(&log, &RunLog::entry, this, [&](const JournalEntry& e) {
        entries.append(e);
        journal::appendLine(e, written);
    });
    // The user, host and version facts are held back and emitted just before the first entry.
    log.openWith({QStringLiteral("lab（Li Lei, room 3）"), QStringLiteral("bench-1"), QStringLiteral("1.2.0")});
    // The first entry brings the session's lines before it, at its own time, and only once.
    log.lineChanged({pump::LineState::Opened, QStringLiteral("/dev/ttyUSB0"), {}, kAt, pump::Cause::PortCommand});
    // The trailing newline in the device text is escaped as \x0A, so the fact stays on one line.
    log.deviceOpened(QStringLiteral("0403:6001 A10K\n"), kAt);
    log.replyApplied(reply("Q00L12.3Y"));
    // A second link event does not repeat the session facts.
    log.lineChanged({pump::LineState::Opened, QStringLiteral("/dev/pts/3"), {}, kAt, pump::Cause::PortCommand});

    const QByteArray t = "2026-12-12T22:05:01.123+08:00,";
    QCOMPARE(written, t + "session,,user,,\"lab（Li Lei, room 3）\"\n"
                      + t + "session,,host,,bench-1\n"
                      + t + "session,,version,,1.2.0\n"
                      + t + "link,,opened,,/dev/ttyUSB0\n"
                      + t + "session,,device,,0403:6001 A10K\\x0A\n"
                      + t + "reply,00,L,12.3,Q00L12.3Y\n"
                      + t + "link,,opened,,/dev/pts/3\n");
    // Splitting leaves an empty piece after the last '\n'; the loop is bounded by entries.size(),
    // so that piece is never parsed.
    const QByteArrayList lines = written.split('\n');
    for (int i = 0; i < entries.size(); ++i) {
        const auto back = journal::parseLine(lines[i]);
        QVERIFY(back);
        QCOMPARE(back->kind, entries[i].kind);
        QCOMPARE(back->code, entries[i].code);
        QCOMPARE(back->text, entries[i].text);
    }
    // Entries 0 to 2 are the session facts and 3 is the first link, so index 4 is the device fact.
    QCOMPARE(journal::sessionFactOf(entries[4].code), journal::SessionFact::Device);
}

void TestJournal::roundTripThroughTheFile()
{
    using Kind = JournalEntry::Kind;
    const QList<JournalEntry> written = {
        makeEntry(kAt, Kind::Link, "opened", {}, QStringLiteral("/dev/ttyUSB0")),
        makeEntry(kAt + 1, Kind::Sent, "L", 12.5, QStringLiteral("Q03L12.5Y"), "03"),
        makeEntry(kAt + 2, Kind::Reply, "N", 1.5, QStringLiteral("Q01N01.5Y"), "01"),
        makeEntry(kAt + 3, Kind::Reply, "N", {}, QStringLiteral("Q,\"N\\x0D.5Y"), ",\""),
        makeEntry(kAt + 4, Kind::Link, "lost", {}, QStringLiteral("/dev/ttyUSB0: 设备已断开或无法读写")),
        makeEntry(kAt + 5, Kind::Remote, "set_pressure", 1.5, QStringLiteral("脚本 \"夜间\", 1")),
        makeEntry(kAt + 1000, Kind::Run, "finished", 600, {}),
    };
    QTemporaryDir tmp;
    QString path;
    {
        JournalWriter writer(tmp.path(), sessionStart());
        for (const JournalEntry& e : written)
            writer.add(e);
        path = writer.path();
    }
    bool ok = false;
    QString error;
    const QList<JournalEntry> read = readAll(path, &ok, &error);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(read.size(), written.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        QCOMPARE(read[i].atMs, written[i].atMs);
        QCOMPARE(read[i].utcOffsetSeconds, written[i].utcOffsetSeconds);
        QCOMPARE(read[i].kind, written[i].kind);
        QCOMPARE(read[i].pump, written[i].pump);
        QCOMPARE(read[i].code, written[i].code);
        QCOMPARE(read[i].value, written[i].value);
        QCOMPARE(read[i].text, written[i].text);
    }
}

void TestJournal::readerSkipsTornAndMalformedLines()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("j.csv"));
    const QByteArray good = "2026-12-12T22:05:01.123+08:00,run,,start,0,\n";
    // Only the first good line and the CRLF line are whole and valid; each other line is skipped
    // without failing the read.
    writeFile(path, header() + good
                        + "2026-12-12T22:05:01.123Z,run,,start,0,\n"          // time in another form
                        + "2026-12-12T22:05:01.123+08:00,poll,,x,,\n"         // no such event
                        + "2026-12-12T22:05:01.123+08:00,run,,start\n"       // too few columns
                        + "2026-12-12T22:05:01.123+08:00,run,,start,0,,\n"    // too many columns
                        + "2026-12-12T22:05:01.123+08:00,run,,start,zero,\n"  // value not a number
                        + "2026-12-12T22:05:01.123+08:00,run,,\"start,0,\n"   // quote never closed
                        + "2026-12-12T22:05:01.123+08:00,run,,st\"art,0,\n"   // stray quote
                        + QByteArray("\0\xff\n", 3)                           // binary noise
                        + "2026-12-12T22:05:02.123+08:00,run,,stop,1,\r\n"    // a CRLF line is whole
                        + good.chopped(8));                                   // torn last line
    bool ok = false;
    const QList<JournalEntry> read = readAll(path, &ok);
    QVERIFY(ok);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].code, QByteArray("start"));
    QCOMPARE(read[1].code, QByteArray("stop"));
    // The CRLF line's time is one second after kAt.
    QCOMPARE(read[1].atMs, kAt + 1000);
}

void TestJournal::readerRefusesWhatIsNotAJournal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isJournal");
    QTest::newRow("other header") << QByteArray("time,event,value\n1,2,3\n") << false;
    QTest::newRow("record file") << QByteArray("01.5 01.6 01.7 01.8 01.9\n") << false;
    // 2 MiB with no line end is refused instead of being read in search of a header.
    QTest::newRow("no line end at all") << QByteArray(2 << 20, 'x') << false;
    // An empty file is accepted, because a writer makes the file at its first entry and only
    // writes it at a flush.
    QTest::newRow("empty: made, not yet written") << QByteArray() << true;
    QTest::newRow("header only") << header() << true;
    // The first nine bytes of the header, without a line end, are taken as a header still being
    // written.
    QTest::newRow("torn header") << header().left(9) << true;
}

void TestJournal::readerRefusesWhatIsNotAJournal()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isJournal);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("j.csv"));
    writeFile(path, bytes);
    bool ok = false;
    QString error;
    // None of these bytes hold an entry, whether or not the file counts as a journal.
    QVERIFY(readAll(path, &ok, &error).isEmpty());
    QCOMPARE(ok, isJournal);
    if (!isJournal) {
        // The refusal names the file in native form and the header a journal must start with.
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(QLatin1String(journal::kHeader)),
                 qPrintable(error));
    }

    // A missing file is refused with the system's reason.
    QVERIFY(!journal::read(tmp.filePath(QStringLiteral("none.csv")), [](const JournalEntry&) {}, &error));
    QVERIFY2(error.contains(QStringLiteral("none.csv")), qPrintable(error));
    error.clear();
    // A folder in place of a file is refused too, and the error starts with its native path.
    QVERIFY(!journal::read(tmp.path(), [](const JournalEntry&) {}, &error));
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(tmp.path())), qPrintable(error));
}

// The child of killedWriterLeavesWholeLines: an entry every 5 ms until it is killed.
static int writeUntilKilled(int argc, char** argv, const QString& folder)
{
    // main passes argc as 1, so QCoreApplication sees only the program name and not the test flag.
    QCoreApplication app(argc, argv);
    JournalWriter writer(folder, sessionStart());
    QTimer tick;
    int count = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The text holds a literal backslash, a quote and a comma, so every line needs quoting;
        // the value equals the running count.
        writer.add(makeEntry(kAt + count, JournalEntry::Kind::Reply, "N", count, QStringLiteral("Q00N\\x0D\"1,5Y"), "00"));
        ++count;
    });
    tick.start(5);
    return app.exec();
}

void TestJournal::killedWriterLeavesWholeLines()
{
    QTemporaryDir tmp;
    QProcess child;
    // The child is this same executable; main sees the flag and runs writeUntilKilled with the
    // folder.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-journal-until-killed"), tmp.path()});
    QVERIFY(child.waitForStarted());
    // No other file is in the folder, so the child's journal carries the plain name fileNameFor
    // gives.
    const QString path = QDir(tmp.path()).filePath(JournalWriter::fileNameFor(sessionStart()));
    // Two flushes at least, so the kill lands while lines are still being buffered.
    QTRY_VERIFY_WITH_TIMEOUT(contents(path).count('\n') > 1 + 300, 10000);
    child.kill();
    QVERIFY(child.waitForFinished());

    const QByteArray bytes = contents(path);
    // The file ends on a line end, so the kill left no torn line.
    QVERIFY(bytes.endsWith('\n'));
    const QList<JournalEntry> read = readAll(path);
    // Every line after the header parses, one entry per line.
    QCOMPARE(read.size(), bytes.count('\n') - 1);
    for (qsizetype i = 0; i < read.size(); ++i)
        QCOMPARE(read[i].value, std::optional<double>(double(i)));
}

void TestJournal::latestJournalIsTheNewestInTheRunsFolder()
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // The guard restores XDG_DATA_HOME, which runsFolder reads to find its base.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", saved); });
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString runs = journal::runsFolder();
    QCOMPARE(runs, data.filePath(QStringLiteral("duravel-panel/runs")));
    // With no runs folder there is no latest journal, and an empty string is returned.
    QCOMPARE(journal::latestJournal(), QString());

    QVERIFY(QDir().mkpath(runs));
    const QDateTime now = QDateTime::currentDateTime();
    // Ages are in seconds before now. The newest journal by modification time wins, not the
    // largest name, and notes.txt, though newest, is not taken.
    for (const auto& [name, age] : {std::pair{"2026-12-12T09-00-00.csv", 30}, {"2026-12-12T10-00-00.csv", 10},
                                    {"2026-12-12T11-00-00.csv", 20}, {"notes.txt", 0}}) {
        QFile file(QDir(runs).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
    }
    QCOMPARE(journal::latestJournal(), QDir(runs).filePath(QStringLiteral("2026-12-12T10-00-00.csv")));
}

void TestJournal::runAndStopFramesReachTheFileAtOnce()
{
    QTemporaryDir tmp;
    JournalWriter writer(tmp.path(), sessionStart());
    writer.add(makeEntry(kAt, JournalEntry::Kind::Link, "opened", {}, QStringLiteral("/dev/ttyS0")));
    // A link entry is only buffered, so the file stays empty until a flush.
    QCOMPARE(contents(writer.path()), QByteArray());
    // The next start judges from them whether the pump may still run: no second's wait.
    writer.add(makeEntry(kAt + 5, JournalEntry::Kind::Sent, "R", {}, QStringLiteral("Q00R0000Y"), "00"));
    // The R frame forces a write at once, together with the link line before it.
    QVERIFY(contents(writer.path()).endsWith("sent,00,R,,Q00R0000Y\n"));
    writer.add(makeEntry(kAt + 9, JournalEntry::Kind::Sent, "L", 5, QStringLiteral("Q00L05.0Y"), "00"));
    writer.add(makeEntry(kAt + 10, JournalEntry::Kind::Sent, "S", {}, QStringLiteral("Q00S0000Y"), "00"));
    // The L frame waits in the buffer until the S frame forces both out.
    QVERIFY(contents(writer.path()).endsWith("sent,00,L,5,Q00L05.0Y\n2026-12-12T22:05:01.133+08:00,sent,00,S,,Q00S0000Y\n"));
}

void TestJournal::previousSessionThatMayHaveLeftThePumpRunning_data()
{
    QTest::addColumn<QStringList>("lines"); // "kind code [text]"
    QTest::addColumn<QString>("judged");    // "", "unfinished" or "quit running"

    QTest::newRow("never ran") << QStringList{"link opened"} << "";
    QTest::newRow("killed while running") << QStringList{"link opened", "sent R", "reply N"} << "unfinished";
    // A stop sent after the run means the pump was stopped, so the session counts as finished.
    QTest::newRow("killed after a stop") << QStringList{"link opened", "sent R", "sent S", "reply N"} << "";
    // A program that started and paused but never finished stays unfinished, even after a stop.
    QTest::newRow("killed in a paused program")
        << QStringList{"sent R", "program start m.csv", "program pause", "sent S"} << "unfinished";
    QTest::newRow("program over") << QStringList{"program start m.csv", "sent R", "program finished", "sent S"} << "";
    QTest::newRow("killed in a paused timed run") << QStringList{"run start", "sent R", "run pause", "sent S"}
                                                  << "unfinished";
    // A stop_pending alarm that was raised and never cleared marks the session unfinished, even
    // with S sent before it.
    QTest::newRow("killed with a stop kept") << QStringList{"sent S", "alarm stop_pending", "link lost"} << "unfinished";
    QTest::newRow("kept stop written at last")
        << QStringList{"alarm stop_pending", "alarm_cleared stop_pending", "sent S"} << "";
    // A quit whose text reports the pump running or unknown is judged "quit running"; one
    // reporting it stopped, or never commanded, is not.
    QTest::newRow("quit with the pump running") << QStringList{"sent R", "quit close 泵：运行"} << "quit running";
    QTest::newRow("quit with the pump unknown") << QStringList{"sent R", "quit SIGTERM 泵：未知，停止命令未发送"}
                                                << "quit running";
    QTest::newRow("quit with the pump stopped") << QStringList{"sent R", "sent S", "quit exit 泵：停止"} << "";
    QTest::newRow("quit never commanded") << QStringList{"quit exit 泵：—"} << "";
}

void TestJournal::previousSessionThatMayHaveLeftThePumpRunning()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, judged);
    // Maps the first word of each row to its entry kind; an unknown word would give the default
    // Kind.
    static const QMap<QString, JournalEntry::Kind> kinds{
        {"link", JournalEntry::Kind::Link},   {"sent", JournalEntry::Kind::Sent},
        {"reply", JournalEntry::Kind::Reply}, {"program", JournalEntry::Kind::Program},
        {"run", JournalEntry::Kind::Run},     {"alarm", JournalEntry::Kind::Alarm},
        {"alarm_cleared", JournalEntry::Kind::AlarmCleared}, {"quit", JournalEntry::Kind::Quit},
    };
    QTemporaryDir tmp;
    QByteArray text = header();
    qint64 at = kAt;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // Each line is 1000 ms after the one before and has no value; only parts[2] is kept, so a
        // text here must hold no space.
        journal::appendLine(makeEntry(at += 1000, kinds[parts[0]], parts[1].toLatin1(), {}, parts.value(2)), text);
    }
    // This is the only journal in the folder, so it is the one judged.
    writeFile(tmp.filePath(QStringLiteral("2026-12-12T14-05-01.csv")), text);

    const std::optional<journal::UnfinishedRun> run = journal::unfinishedRun(tmp.path());
    // nullopt gives "", a run that quit while running gives "quit running", and any other run
    // gives "unfinished".
    QCOMPARE(run ? (run->quitWhileRunning ? QStringLiteral("quit running") : QStringLiteral("unfinished")) : QString(), judged);
    if (run) // the last line's time as the journal wrote it: local, eight hours east
        QCOMPARE(run->lastLineAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 QDateTime::fromMSecsSinceEpoch(at, QTimeZone(8 * 3600)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void TestJournal::previousSessionIsTheNewestNoRunningPanelHolds()
{
    QTemporaryDir tmp;
    QByteArray killed = header();
    journal::appendLine(makeEntry(kAt, JournalEntry::Kind::Sent, "R", {}, QStringLiteral("Q00R0000Y"), "00"), killed);
    writeFile(tmp.filePath(QStringLiteral("2026-12-12T14-05-01.csv")), killed);
    // A journal that ends after an R frame is judged unfinished.
    QVERIFY(journal::unfinishedRun(tmp.path()));

    // A newer journal that a panel writes now is not a finished session: the one before it counts.
    JournalWriter running(tmp.path(), sessionStart().addSecs(60));
    running.add(makeEntry(kAt + 60'000, JournalEntry::Kind::Link, "opened", {}, QStringLiteral("/dev/ttyS0")));
    // The running writer keeps a lock file beside its journal, at the path lockPathOf gives.
    QVERIFY(QFileInfo::exists(journal::lockPathOf(running.path())));
    QVERIFY(journal::unfinishedRun(tmp.path()));

    // A lock left by a panel that is gone does not hold its journal: that journal is judged.
    const QString newest = tmp.filePath(QStringLiteral("2026-12-12T14-07-01.csv"));
    writeFile(newest, header() + "2026-12-12T22:07:01.000+08:00,link,,opened,,/dev/ttyS0\n");
    // The lock's last line is this machine's host name.
    writeFile(journal::lockPathOf(newest), "999999\nduravel-panel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // The newest journal only opened a link, and it alone is judged, so nothing is found
    // unfinished even though an older journal was.
    QVERIFY(!journal::unfinishedRun(tmp.path()));
}

int main(int argc, char** argv)
{
    // The zone is set before anything else, so the child process and the tests share it.
    setTimeZone("Asia/Shanghai");
    // The child mode needs exactly the flag and a folder; any other arguments go to QTest.
    if (argc == 3 && qstrcmp(argv[1], "--write-journal-until-killed") == 0)
        return writeUntilKilled(1, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestJournal test;
    // Records this source file's folder, so QTest can find test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_journal.moc"
