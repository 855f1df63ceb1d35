// The bridge to the lab's broker, piece by piece: the status and event documents, the event
// queue, commands read and checked, the command gate, the refusals for the journal on a driven
// clock, the bridge itself on a scripted broker connection, and the client's module found or told
// missing.

#include "alarms/alarm_list.h"
#include "journal/line_format.h"
#include "program/program_clock.h"
#include "program/program_runner.h"
#include "program/run_exclusion.h"
#include "remote/command_gate.h"
#include "remote/command_inbox.h"
#include "remote/event_queue.h"
#include "remote/mqtt_bridge.h"
#include "remote/mqtt_connector.h"
#include "remote/mqtt_transport.h"
#include "remote/panel_topics.h"
#include "remote/refusal_record.h"
#include "remote/remote_command.h"
#include "remote/remote_commands.h"
#include "remote/status_json.h"
#include "support/event_line.h"
#include "support/journal_file.h"
#include "support/recording_sink.h"
#include "support/scripted_transport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Checks the remote bridge from the outside: small helpers turn payloads into JSON objects or
// verdicts, and each test drives one piece with fixed clocks. BridgeRig wires an MqttBridge to a
// ScriptedTransport and to lambdas standing in for the panel, so a test can deliver a command,
// pump the event loop until the bridge's inbox is empty, and read back what went to each topic.
// Its steady and wall clocks are plain fields that the tests move by hand. That lets the rate gate
// and the once-a-second refusal lines be driven to exact millisecond edges. JournalEntry is
// declared as a metatype so the data-driven event test can carry entries in its rows through
// QFETCH.
Q_DECLARE_METATYPE(JournalEntry)

namespace {

// 2026-12-12 14:05:01.123 UTC.
constexpr qint64 kAt = 1'797'084'301'123;

// Qt gives a null document for JSON it cannot parse, and its object() is then empty, so a typo in
// an expected literal turns into an empty object rather than an error.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}


// What a command refusal says, or "ok" for a command that passed.
QString verdict(const QByteArray& payload)
{
    // A payload is judged in two stages, the same ones the bridge uses: commandObject checks that
    // it parses as one JSON object, then readCommand checks the fields. The first stage that
    // refuses supplies the error text.
    const auto parsed = remote::commandObject(payload);
    if (const auto* refusal = std::get_if<remote::Refusal>(&parsed))
        return refusal->error;
    // Reaching here means the first stage did not refuse, so the variant holds the object and
    // std::get cannot throw.
    const remote::Checked checked = remote::readCommand(std::get<QJsonObject>(parsed));
    if (const auto* refusal = std::get_if<remote::Refusal>(&checked))
        return refusal->error;
    return QStringLiteral("ok");
}

remote::Command commandFrom(const QByteArray& payload)
{
    // Meant only for payloads known to pass both stages; a refusal at either one makes std::get
    // throw std::bad_variant_access and fails the test.
    return std::get<remote::Command>(remote::readCommand(std::get<QJsonObject>(remote::commandObject(payload))));
}

// What a command carried out answers: its error, "kept", or "ok".
QString said(const RemoteCommands::Outcome& outcome)
{
    // An error wins over kept, so a command that was both kept and failed reads as its error.
    return outcome.error.value_or(outcome.kept ? QStringLiteral("kept") : QStringLiteral("ok"));
}

// The bridge on a scripted connection, with a panel that records what it is asked to do and what
// it tells the journal.
struct BridgeRig {
    // The bridge gets the transport, the panel name used in every topic, whether remote control is
    // on, the panel's two callbacks, and the steady and wall clocks. Every lambda captures this
    // and reads fields declared before bridge. Members are built in declaration order, so those
    // fields exist before the bridge can call back.
    explicit BridgeRig(bool control = true)
        : bridge(transport, QStringLiteral("pump-1"), control,
                 {[this] {
                      // Counts reads, so a test can tell how often the bridge actually fetched the
                      // state rather than how often it was told of a change.
                      ++statusReads;
                      return status;
                  },
                  [this](const remote::Command& command) {
                      carriedOut << command.name;
                      // Moving the steady clock here lets a test make each command take time while
                      // it is being carried out, as the flood test does with a full second each.
                      nowMs += carryOutMs;
                      return remote::Outcome{error};
                  }},
                 {[this] { return nowMs; }, [this] { return wallMs; }})
    {
        // When this signal fires, this command has already been added to accepted. If it has not
        // yet been carried out, carriedOut is one shorter. The flag is overwritten on each accept,
        // so it reflects the latest command only.
        QObject::connect(&bridge, &MqttBridge::accepted, [this](const QByteArray& command, std::optional<double> value,
                                                                const QString& id, qint64) {
            accepted << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(command),
                                                       value ? QString::number(*value) : QStringLiteral("-"), id);
            // The journal hears of a command before it is carried out.
            acceptedBeforeCarriedOut = carriedOut.size() == accepted.size() - 1;
        });
        // Refusals and failed sends are kept as text, in the order the bridge reports them, for
        // comparison with expected lists.
        QObject::connect(&bridge, &MqttBridge::refused, [this](const QString& text, qint64) { refused << text; });
        QObject::connect(&bridge, &MqttBridge::notSent, [this](const QString& error, qint64) { notSent << error; });
    }

    // The command delivered and handled, each in a second of the clock of its own; its reply.
    QJsonObject command(const QByteArray& payload, bool retained = false)
    {
        // Each command moves the wall clock a whole second. Every refusal then falls in a second
        // of its own, and the journal is told each one at once instead of a count.
        wallMs += 1000;
        transport.deliver(QStringLiteral("duravel/pump-1/command"), payload, retained);
        // Commands are queued on delivery and handled later from the event loop, so the reply
        // exists only after this wait.
        handleWaiting();
        const QByteArrayList replies = this->replies();
        // A command that gets no reply, such as one sent after finish, yields an empty object.
        return replies.isEmpty() ? QJsonObject() : object(replies.last());
    }
    void handleWaiting()
    {
        // qWaitFor spins the event loop up to its default timeout. On failure QVERIFY returns from
        // this helper only, which is why it is a void function, and the calling test goes on.
        QVERIFY(QTest::qWaitFor([this] { return bridge.waitingCommands() == 0; }));
    }
    QByteArrayList replies() const { return transport.payloads(QStringLiteral("duravel/pump-1/reply")); }
    QList<QJsonObject> statuses() const
    {
        // Every payload ever published on the status topic, oldest first, as parsed objects.
        QList<QJsonObject> found;
        for (const QByteArray& payload : transport.payloads(QStringLiteral("duravel/pump-1/status")))
            found << object(payload);
        return found;
    }

    ScriptedTransport transport;
    RemoteStatus status;
    int statusReads = 0;
    // Empty means carrying out succeeds; a text makes every command carried out fail with it,
    // which the bridge reports as notSent.
    std::optional<QString> error;
    // Steady clock handed to the bridge; the rate gate is driven by this one, as the flood-refusal
    // test shows by moving only this field to open a new window.
    qint64 nowMs = 0;
    qint64 carryOutMs = 0; // how far a command carried out moves the steady clock on
    // Wall clock handed to the bridge; it stamps and groups refusals into seconds.
    qint64 wallMs = kAt;
    QByteArrayList carriedOut;
    QStringList accepted;
    QStringList refused;
    QStringList notSent;
    bool acceptedBeforeCarriedOut = false;
    // Declared last on purpose: its constructor takes references to and lambdas over the members
    // above.
    MqttBridge bridge;
};

} // namespace

// Each private slot is a test case that QtTest runs in declaration order; a slot ending in _data
// supplies the rows for the slot of the same name.
class TestRemote : public QObject {
    Q_OBJECT
private slots:
    void statusDocumentHasEveryFieldWithNumbersOrNull();
    void eventFieldsAreTheJournalColumns_data();
    void eventFieldsAreTheJournalColumns();
    void queueKeepsTheNewestInOrderAndCountsTheDropped();
    void commandsCheckedBeforeAnythingIsDone_data();
    void commandsCheckedBeforeAnythingIsDone();
    void commandValuesReadAsSent();
    void gateRefusesTheTwentyFirstInAnyOneSecond();
    void gateRemembersTheLastThousandReplies();
    void commandsCarriedOutAsTheOperatorsWithoutBoxes();
    void programCommandsFollowTheProgramWindowsRules();
    void bridgeStatusRetainedCoalescedAndAgainOnConnecting();
    void bridgeEventsWaitForTheBrokerAndGoInOrder();
    void bridgeAnswersCommandsAndJournalsBeforeCarryingOut();
    void bridgeRefusesWithoutControlRetainedAndFloods();
    void bridgeAnswersOnAResponseTopicOfItsOwnOnly_data();
    void bridgeAnswersOnAResponseTopicOfItsOwnOnly();
    void bridgeHandlesAFloodInTurnsAndAnswersTheOverflowUnread();
    void refusalsJournaledAtMostOneLineASecond();
    void bridgeGoesOfflineOnceAtFinish();
    void clientModuleLoadedOrToldWhyNot();
};

void TestRemote::statusDocumentHasEveryFieldWithNumbersOrNull()
{
    RemoteStatus status;
    status.version = QStringLiteral("2.1.0");
    status.device = QStringLiteral("/dev/ttyUSB0");
    status.line = QStringLiteral("ok");
    status.pressure = 1.5;
    status.setFlow = 12.5;
    status.setpointsConfirmed = true;
    status.pump = QStringLiteral("run");
    // Step, steps and state of a running program; an empty optional would give program null, as
    // the empty status below shows.
    status.program = RemoteStatus::Program{2, 5, QStringLiteral("held")};
    status.alarms = {{QStringLiteral("high"), QStringLiteral("压力过高"), true, false}};
    status.eventsDropped = 7;
    status.atMs = kAt;
    // The time field is written from atMs in this offset, with milliseconds and a +08:00 suffix,
    // rather than in UTC.
    status.utcOffsetSeconds = 8 * 3600;
    // set_pressure_MPa is null because that setpoint was never given, while every numeric field
    // that was set appears as a JSON number.
    const QJsonObject expected = object(R"({"version":"2.1.0","device":"/dev/ttyUSB0","line":"ok",
        "pressure_MPa":1.5,"set_flow_ml_min":12.5,"set_pressure_MPa":null,"setpoints_confirmed":true,"pump":"run",
        "program":{"step":2,"steps":5,"state":"held"},
        "alarms":[{"kind":"high","message":"压力过高","active":true,"acknowledged":false}],
        "events_dropped":7,"time":"2026-12-12T22:05:01.123+08:00"})");
    // Without this, a broken literal would parse to an empty object and the comparison below would
    // fail with a misleading difference.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(object(remote::statusJson(status)), expected);
    // The last status of a panel that ended on purpose says so.
    QJsonObject quit = expected;
    quit.insert(QStringLiteral("quit"), true);
    // The second argument adds only the quit key; every other field stays as in the normal
    // document.
    QCOMPARE(object(remote::statusJson(status, true)), quit);

    // Before anything is known: nulls, no program, no alarms.
    const QJsonObject empty = object(remote::statusJson(RemoteStatus{}));
    QCOMPARE(empty.value("device"), QJsonValue(QJsonValue::Null));
    QCOMPARE(empty.value("line"), QJsonValue("closed"));
    QCOMPARE(empty.value("pressure_MPa"), QJsonValue(QJsonValue::Null));
    QCOMPARE(empty.value("program"), QJsonValue(QJsonValue::Null));
    QCOMPARE(empty.value("pump"), QJsonValue("unknown"));
    QCOMPARE(empty.value("alarms"), QJsonValue(QJsonArray()));
    // The online marker is a separate one-key document, not a field of the status.
    QCOMPARE(object(paneltopics::online()), object(R"({"online":true})"));
    QCOMPARE(object(paneltopics::offline()), object(R"({"online":false})"));
}

void TestRemote::eventFieldsAreTheJournalColumns_data()
{
    using Kind = JournalEntry::Kind;
    QTest::addColumn<JournalEntry>("entry");
    // Rows span the formatting cases: a plain reply, a double with no short exact form, no value
    // with empty text, text with quotes and commas, non-ASCII text, and control characters JSON
    // must escape.
    QTest::newRow("reply") << makeEntry(kAt, Kind::Reply, "N", 1.5, QStringLiteral("Q01N01.5Y"), "01");
    QTest::newRow("negative, shortest") << makeEntry(kAt, Kind::Reply, "N", -0.30000000000000004, QStringLiteral("Q01N-0.3Y"), "01");
    QTest::newRow("no value, empty text") << makeEntry(kAt, Kind::Run, "start", std::nullopt, QString());
    QTest::newRow("text the file quotes") << makeEntry(kAt, Kind::Link, "lost", std::nullopt, QStringLiteral("/dev/x: \"a\", b"));
    QTest::newRow("remote") << makeEntry(kAt, Kind::Remote, "set_flow", 12.5, QStringLiteral("夜间 03:00"));
    QTest::newRow("JSON's escapes") << makeEntry(kAt, Kind::Remote, "run", std::nullopt, QStringLiteral("a\\b \"c\"\td\x01"));
}

// The event document must carry exactly what the journal file writes. eventLine rebuilds a journal
// line from the event's fields, and it must match the bytes appendLine produced for the same
// entry.
void TestRemote::eventFieldsAreTheJournalColumns()
{
    QFETCH(JournalEntry, entry);
    const QJsonObject event = object(remote::eventJson(entry));
    // Six fields, each a string, so numbers in events are carried as the journal's text, not as
    // JSON numbers.
    QCOMPARE(event.size(), 6);
    for (const QJsonValue& field : event)
        QVERIFY(field.isString());
    QByteArray journal;
    journal::appendLine(entry, journal);
    QCOMPARE(eventLine(event) + '\n', journal);
}

void TestRemote::queueKeepsTheNewestInOrderAndCountsTheDropped()
{
    EventQueue queue;
    // Values run from 0 to kCapacity+2. The queue keeps the newest kCapacity, so values 0, 1 and 2
    // are dropped and counted.
    for (int i = 0; i < EventQueue::kCapacity + 3; ++i)
        queue.add(makeEntry(kAt, JournalEntry::Kind::Run, "stop", i, QString()));
    QCOMPARE(queue.size(), EventQueue::kCapacity);
    QCOMPARE(queue.dropped(), 3);

    // The broker takes five, then refuses: the sixth stays first in line.
    QList<QString> taken;
    // flush hands payloads one at a time, oldest first, and stops at the first the callback
    // refuses. That payload stays at the head for the next flush rather than being lost.
    queue.flush([&](const QByteArray& payload) {
        if (taken.size() == 5)
            return false;
        // The value field is text, so 3 reads back as "3".
        taken << object(payload).value("value").toString();
        return true;
    });
    // Oldest kept is 3 after three were dropped; the refused sixth, 8, must come first on the next
    // flush.
    QCOMPARE(taken, (QList<QString>{"3", "4", "5", "6", "7"}));
    queue.flush([&](const QByteArray& payload) {
        taken << object(payload).value("value").toString();
        return true;
    });
    QCOMPARE(taken[5], QStringLiteral("8"));
    // Together the two flushes took every kept entry exactly once.
    QCOMPARE(taken.size(), EventQueue::kCapacity);
    QCOMPARE(queue.size(), 0);
}

void TestRemote::commandsCheckedBeforeAnythingIsDone_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("verdict");
    // Boundary rows pass: flow exactly 50, pressure 0 and pump 99 are inside the limits, and a
    // missing id is allowed.
    QTest::newRow("run") << QByteArray(R"({"id":"a","command":"run"})") << "ok";
    QTest::newRow("no id") << QByteArray(R"({"command":"stop"})") << "ok";
    QTest::newRow("flow at its limit") << QByteArray(R"({"command":"set_flow","value":50})") << "ok";
    QTest::newRow("pressure 0, pump 99") << QByteArray(R"({"command":"set_pressure","value":0,"pump":99})") << "ok";
    QTest::newRow("malformed JSON") << QByteArray(R"({"command":"run")") << "命令不是有效的 JSON";
    QTest::newRow("an array") << QByteArray(R"(["run"])") << "命令应为 JSON 对象";
    QTest::newRow("a string") << QByteArray(R"("hello")") << "命令应为 JSON 对象";
    QTest::newRow("a number") << QByteArray("42") << "命令应为 JSON 对象";
    // A valid object followed by more text is refused as invalid JSON rather than read up to the
    // object's end.
    QTest::newRow("an object and more") << QByteArray(R"({"command":"run"} 42)") << "命令不是有效的 JSON";
    // The id alone is 64 KiB of x, so with its framing the payload exceeds the limit and is
    // refused before any field is looked at.
    QTest::newRow("over 64 KiB") << QByteArray(R"({"command":"run","id":")") + QByteArray(64 * 1024, 'x') + "\"}"
                                 << "命令过长：超过 64 KiB";
    QTest::newRow("no command") << QByteArray(R"({"id":"a"})") << "缺少命令名（command）";
    QTest::newRow("unknown command") << QByteArray(R"({"command":"format_disk"})") << "未知命令：format_disk";
    // Just over 50 is refused, as are negative, textual and missing values: the value must be a
    // number within range.
    QTest::newRow("flow over 50") << QByteArray(R"({"command":"set_flow","value":50.01})") << "流量设定错误!";
    QTest::newRow("flow negative") << QByteArray(R"({"command":"set_flow","value":-1})") << "流量设定错误!";
    QTest::newRow("flow as text") << QByteArray(R"({"command":"set_flow","value":"12"})") << "流量设定错误!";
    QTest::newRow("flow missing") << QByteArray(R"({"command":"set_flow"})") << "流量设定错误!";
    QTest::newRow("pressure over 2") << QByteArray(R"({"command":"set_pressure","value":2.5})") << "压力设定错误!";
    QTest::newRow("pump 100") << QByteArray(R"({"command":"set_flow","value":1,"pump":100})") << "泵编号设定错误!";
    // The pump must be an integer from 0 to 99; 100, a fraction and a numeric string are each
    // refused.
    QTest::newRow("pump 1.5") << QByteArray(R"({"command":"set_flow","value":1,"pump":1.5})") << "泵编号设定错误!";
    QTest::newRow("pump as text") << QByteArray(R"({"command":"set_pressure","value":1,"pump":"01"})")
                                  << "泵编号设定错误!";
    QTest::newRow("a key repeated: the last would win") << QByteArray(R"({"command":"stop","command":"run"})")
                                                         << "命令中有重复的键：command";
    QTest::newRow("a key repeated through an escape")
        << QByteArray(R"({"command":"set_flow","value":5,"val\u0075e":50})") << "命令中有重复的键：value";
    QTest::newRow("a key repeated deeper") << QByteArray(R"({"command":"run","x":[{"a":1,"a":2}]})")
                                           << "命令中有重复的键：a";
    // A 60-character key is shown as its first 40 characters and an ellipsis.
    QTest::newRow("a key repeated, shown short")
        << QByteArray(R"({"command":"run",")") + QByteArray(60, 'k') + R"(":1,")" + QByteArray(60, 'k') + R"(":2})"
        << QStringLiteral("命令中有重复的键：") + QString(40, QLatin1Char('k')) + QStringLiteral("…");
    QTest::newRow("a key not taken") << QByteArray(R"({"command":"set_flow","value":5,"pmup":3})")
                                     << "命令中有未知的键：pmup";
    // Keys are checked per command: run accepts no pump key at all.
    QTest::newRow("run takes no pump") << QByteArray(R"({"command":"run","pump":3})") << "命令中有未知的键：pump";
    // 128 characters is the longest id accepted; 129, true and null are refused with the same
    // text.
    QTest::newRow("id of 128 characters") << QByteArray(R"({"command":"run","id":")") + QByteArray(128, 'i') + "\"}"
                                          << "ok";
    QTest::newRow("id of 129 characters") << QByteArray(R"({"command":"run","id":")") + QByteArray(129, 'i') + "\"}"
                                          << "命令编号应为不超过 128 个字符的字符串或数字";
    QTest::newRow("id true") << QByteArray(R"({"command":"run","id":true})")
                             << "命令编号应为不超过 128 个字符的字符串或数字";
    QTest::newRow("id null") << QByteArray(R"({"command":"run","id":null})")
                             << "命令编号应为不超过 128 个字符的字符串或数字";
    // The name is escaped before it is cut: a, \x0A and b make six characters, plus 34 c's gives
    // the 40 shown before the ellipsis.
    QTest::newRow("unknown command, shown short and escaped")
        << QByteArray(R"({"command":"a\nb)") + QByteArray(100, 'c') + "\"}"
        << QStringLiteral("未知命令：a\\x0Ab") + QString(34, QLatin1Char('c')) + QStringLiteral("…");
    // A program step is a four-element array: minutes, flow, pressure limit or null, and step or
    // ramp; errors name the step counting from 1.
    QTest::newRow("program") << QByteArray(R"({"command":"program_start","steps":[[10,5,1.5,"step"],[5,20,null,"ramp"]]})")
                             << "ok";
    QTest::newRow("program without steps") << QByteArray(R"({"command":"program_start"})") << "程序中没有步骤";
    QTest::newRow("step 2 flow too high")
        << QByteArray(R"({"command":"program_start","steps":[[10,5,null,"step"],[5,60,null,"step"]]})")
        << "第 2 步：流量应在 0 到 50 ml/min 之间";
    QTest::newRow("step 1 minutes as text")
        << QByteArray(R"({"command":"program_start","steps":[["10",5,null,"step"]]})")
        << "第 1 步：时长不是数字：\"10\"";
    // 1e-9 minutes is far below a second, so the second step is refused even though it is a
    // positive number.
    QTest::newRow("step 2 under a second")
        << QByteArray(R"({"command":"program_start","steps":[[1,5,null,"step"],[1e-9,5,null,"step"]]})")
        << "第 2 步：时长至少 1 秒";
    QTest::newRow("step 1 minutes missing") << QByteArray(R"({"command":"program_start","steps":[[null,5,null,"step"]]})")
                                            << "第 1 步：缺少时长";
    QTest::newRow("step 1 mode") << QByteArray(R"({"command":"program_start","steps":[[1,5,null,true]]})")
                                 << "第 1 步：方式应为 step 或 ramp：true";
    // A step with one field left out is refused by count before any field is judged.
    QTest::newRow("step 1 three fields") << QByteArray(R"({"command":"program_start","steps":[[1,5,"step"]]})")
                                         << "第 1 步：应有 4 个字段，此行有 3 个";
    QTest::newRow("step not an array") << QByteArray(R"({"command":"program_start","steps":[{"minutes":1}]})")
                                       << "第 1 步：步骤应为数组 [时长, 流量, 压力上限或 null, \"step\" 或 \"ramp\"]";
}

void TestRemote::commandsCheckedBeforeAnythingIsDone()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, verdict);
    // The leading :: reaches the free function, since the fetched QString named verdict hides it
    // here.
    QCOMPARE(::verdict(payload), verdict);
}

void TestRemote::commandValuesReadAsSent()
{
    // An alias that keeps the payload lines short.
    const auto command = commandFrom;
    const remote::Command flow = command(R"({"id":7,"command":"set_flow","value":12.5,"pump":3})");
    QCOMPARE(flow.kind, remote::CommandKind::SetFlow);
    // The id keeps its JSON type: the number 7 stays a number and is not turned into text.
    QCOMPARE(flow.id, QJsonValue(7));
    QCOMPARE(flow.value.value_or(-1), 12.5);
    QCOMPARE(flow.pump, 3);
    // With no pump key the pump is 0.
    QCOMPARE(command(R"({"command":"run"})").pump, 0);
    const remote::Command program =
        command(R"({"command":"program_start","steps":[[0.5,5,1.5,"step"],[2e-2,20,null,"ramp"]]})");
    // Minutes can be fractional, and a null pressure limit becomes an empty optional.
    QCOMPARE(program.program, program::Program({{0.5, 5, 1.5, program::Mode::Step}, {2e-2, 20, {}, program::Mode::Ramp}}));
    // An id that is neither text of at most 128 characters nor a number cannot be read back.
    QCOMPARE(remote::idOf(object(R"({"id":{"a":1}})")), QJsonValue(QJsonValue::Null));
    const QByteArray longId = "{\"id\":\"" + QByteArray(129, 'i') + "\"}";
    QCOMPARE(remote::idOf(object(longId)), QJsonValue(QJsonValue::Null));
}

void TestRemote::gateRefusesTheTwentyFirstInAnyOneSecond()
{
    CommandGate gate;
    // Twenty attempts at 40 ms apart, from 0 to 760 ms, all fit in one second and all pass.
    for (int i = 0; i < CommandGate::kMaxPerSecond; ++i)
        QVERIFY(!gate.floods(i * 40)); // 20 within 760 ms
    QVERIFY(gate.floods(999));   // the 21st within the second
    // The attempt at 0 is exactly 1000 ms old and no longer counts, yet the refused attempt at 999
    // still takes a place, so this one is refused too.
    QVERIFY(gate.floods(1000));  // the first has left the window, but the refused one counts
    // Attempts refused by the gate take places in the window, so a flood keeps itself shut out
    // until earlier attempts age past a second.
    QVERIFY(!gate.floods(1080)); // three have left: 18 in the window, this is the 19th
}

void TestRemote::gateRemembersTheLastThousandReplies()
{
    CommandGate gate;
    // Renders what the gate remembers for an id: "-" for nothing, the first reply for the same
    // command, or that reply marked other: when the digest differs.
    const auto reply = [&](const QJsonValue& id, const QByteArray& digest = "d") {
        const std::optional<CommandGate::Earlier> earlier = gate.replied(id, digest);
        if (!earlier)
            return QByteArray("-");
        return earlier->sameCommand ? earlier->reply : "other:" + earlier->reply;
    };
    gate.remember(QJsonValue("a"), "d", "first");
    // A second remember for an id already held does not replace the first reply.
    gate.remember(QJsonValue("a"), "e", "second");
    QCOMPARE(reply(QJsonValue("a")), QByteArray("first"));
    QCOMPARE(reply(QJsonValue("a"), "e"), QByteArray("other:first"));
    QCOMPARE(reply(QJsonValue(1)), QByteArray("-"));
    // A null id is never found again, so commands without a usable id are never answered from
    // memory.
    gate.remember(QJsonValue(QJsonValue::Null), "d", "none");
    QCOMPARE(reply(QJsonValue(QJsonValue::Null)), QByteArray("-"));
    // The string "7" and the number 7 are different ids.
    gate.remember(QJsonValue(7), "d", "number");
    QCOMPARE(reply(QJsonValue("7")), QByteArray("-"));
    // Held so far are "a" and 7. kRemembered-1 new ids make one more than fit, so the oldest, "a",
    // goes while 7 stays. That also shows the null id and the repeated "a" took no place.
    for (int i = 0; i < CommandGate::kRemembered - 1; ++i)
        gate.remember(QJsonValue(QStringLiteral("n%1").arg(i)), "d", "n");
    QCOMPARE(reply(QJsonValue("a")), QByteArray("-")); // the oldest went
    QCOMPARE(reply(QJsonValue(7)), QByteArray("number"));
}

void TestRemote::commandsCarriedOutAsTheOperatorsWithoutBoxes()
{
    RecordingSink sink;
    AlarmList alarms;
    SteadyClock clock;
    RecordingSink programSink;
    // The program runner has its own sink, so program frames stay apart from the direct commands'
    // sink, as the program test checks.
    ProgramRunner programs(clock, programSink, [] { return qint64(0); }, [] { return std::optional<double>(); });
    // The exclusion's callback answers false, so nothing here is ever shut out by it.
    const RunExclusion exclusion(programs, [] { return false; });
    RemoteCommands commands(sink, alarms, programs, exclusion);

    // Setpoints to the pump the command names; run and stop are the fixed frames.
    QCOMPARE(said(commands.carryOut(commandFrom(R"({"command":"set_flow","value":12.5,"pump":3})"))), QStringLiteral("ok"));
    QCOMPARE(said(commands.carryOut(commandFrom(R"({"command":"set_pressure","value":1.5})"))), QStringLiteral("ok"));
    QCOMPARE(said(commands.carryOut(commandFrom(R"({"command":"run"})"))), QStringLiteral("ok"));
    QCOMPARE(said(commands.carryOut(commandFrom(R"({"command":"stop"})"))), QStringLiteral("ok"));
    // The command's pump number shows as two digits in the setpoint frame, and 00 when the command
    // names none; run and stop need no pump.
    QCOMPARE(sink.frames, (QByteArrayList{"Q03L12.5Y", "Q00P01.5Y", frames::kRun, frames::kStop}));

    sink.open = false;
    // A closed sink makes the command fail with an error rather than be kept.
    QCOMPARE(said(commands.carryOut(commandFrom(R"({"command":"run"})"))), QStringLiteral("串口未打开，命令未发送"));

    alarms.raise(AlarmKind::High, QStringLiteral("压力过高"), 1.9, kAt);
    QCOMPARE(said(commands.carryOut(commandFrom(R"({"command":"ack_alarms"})"))), QStringLiteral("ok"));
    // ack_alarms acknowledges the raised alarm in the shared list.
    QVERIFY(alarms.all().first().acknowledged);
}

void TestRemote::programCommandsFollowTheProgramWindowsRules()
{
    RecordingSink sink;
    AlarmList alarms;
    SteadyClock clock;
    RecordingSink programSink;
    ProgramRunner programs(clock, programSink, [] { return qint64(0); }, [] { return std::optional<double>(); });
    QList<program::Event> happened;
    // Program events are captured so the test can check the stop was attributed to the remote
    // side.
    connect(&programs, &ProgramRunner::happened, this, [&](const program::Event& event) { happened << event; });
    bool timedRunOn = true;
    const RunExclusion exclusion(programs, [&] { return timedRunOn; });
    RemoteCommands commands(sink, alarms, programs, exclusion);
    const remote::Command start = commandFrom(R"({"command":"program_start","steps":[[10,5,1.5,"step"]]})");
    const remote::Command stop = commandFrom(R"({"command":"program_stop"})");

    // The exclusion is checked first: with it on, start is refused before the sink is looked at,
    // and stop with no program running is refused.
    QCOMPARE(said(commands.carryOut(start)), QStringLiteral("定时运行中，不能开始程序"));
    QCOMPARE(said(commands.carryOut(stop)), QStringLiteral("没有运行中的程序"));
    timedRunOn = false;
    programSink.open = false;
    // Once the exclusion is off, a closed program sink makes start fail rather than begin a
    // program.
    QCOMPARE(said(commands.carryOut(start)), QStringLiteral("串口未打开，命令未发送"));
    programSink.open = true;
    QCOMPARE(said(commands.carryOut(start)), QStringLiteral("ok"));
    // Starting sends the first step's setpoints and then run, all on the program sink.
    QCOMPARE(programSink.frames, (QByteArrayList{"Q00P01.5Y", "Q00L05.0Y", frames::kRun}));
    QCOMPARE(said(commands.carryOut(start)), QStringLiteral("程序运行中，不能再开始程序"));
    QCOMPARE(said(commands.carryOut(stop)), QStringLiteral("ok"));
    QVERIFY(!programs.isRunning());
    QCOMPARE(programSink.frames.last(), frames::kStop);
    QCOMPARE(happened.last().change, program::Change::Stop);
    QCOMPARE(happened.last().text, QStringLiteral("remote"));
    // Nothing went to the direct sink: program commands use only the runner.
    QVERIFY(sink.frames.isEmpty());
}

void TestRemote::bridgeStatusRetainedCoalescedAndAgainOnConnecting()
{
    BridgeRig rig;
    // Connecting publishes at once, with no event loop needed, so the count is exact right after.
    rig.transport.connectNow();
    // Online first, on its own topic, then the state: both retained.
    QCOMPARE(rig.transport.published.size(), 2);
    const ScriptedTransport::Published online = rig.transport.published[0];
    QCOMPARE(online.topic, QStringLiteral("duravel/pump-1/online"));
    QCOMPARE(object(online.payload), object(R"({"online":true})"));
    QCOMPARE(online.qos, 1);
    QVERIFY(online.retain);
    const ScriptedTransport::Published first = rig.transport.published[1];
    QCOMPARE(first.topic, QStringLiteral("duravel/pump-1/status"));
    QCOMPARE(first.qos, 1);
    QVERIFY(first.retain);
    // The status document itself never carries the online flag.
    QVERIFY(!object(first.payload).contains("online"));

    // Changes within the gap after a status wait, and go out as one: the last state.
    for (int i = 1; i <= 50; ++i) {
        rig.status.pressure = i / 100.0;
        rig.bridge.statusChanged();
    }
    QCOMPARE(rig.statuses().size(), 1);
    QTRY_COMPARE(rig.statuses().size(), 2);
    QCOMPARE(rig.statuses().last().value("pressure_MPa"), QJsonValue(0.5));
    // Two reads in all, one per status published: changes in the gap do not read the state.
    QCOMPARE(rig.statusReads, 2);
    // The gap passes with no further change, so nothing more is sent.
    QTest::qWait(300);
    QCOMPARE(rig.statuses().size(), 2);
    // A change that changes nothing (a poll's reply with the same pressure) is no news.
    rig.bridge.statusChanged();
    QTest::qWait(200);
    QCOMPARE(rig.statuses().size(), 2);

    // Published again on each connection, with the events lost to the queue.
    rig.transport.drop();
    // While the transport is down, kCapacity+2 entries overflow the event queue by two.
    for (int i = 0; i < EventQueue::kCapacity + 2; ++i)
        rig.bridge.journalEntry(makeEntry(kAt, JournalEntry::Kind::Run, "stop", i, QString()));
    rig.transport.connectNow();
    // Reconnecting publishes the status again at once, now counting the two events lost.
    QCOMPARE(rig.statuses().size(), 3);
    QCOMPARE(rig.statuses().last().value("events_dropped"), QJsonValue(2));
}

void TestRemote::bridgeEventsWaitForTheBrokerAndGoInOrder()
{
    BridgeRig rig;
    // Collects the code of every event published. A single event with the wrong QoS or with retain
    // turns the result into a marker list, so the comparison fails visibly.
    const auto codes = [&rig] {
        QStringList sent;
        for (const ScriptedTransport::Published& p : std::as_const(rig.transport.published)) {
            if (p.topic != QStringLiteral("duravel/pump-1/events"))
                continue;
            if (p.qos != 1 || p.retain)
                return QStringList{QStringLiteral("not QoS 1 or retained")};
            sent << object(p.payload).value("code").toString();
        }
        return sent;
    };
    rig.bridge.journalEntry(makeEntry(kAt, JournalEntry::Kind::Run, "start", 0, QString()));
    rig.bridge.journalEntry(makeEntry(kAt, JournalEntry::Kind::Run, "pause", 5, QString()));
    // Without a broker, entries only queue.
    QVERIFY(rig.transport.published.isEmpty());
    rig.transport.connectNow();
    QCOMPARE(codes(), (QStringList{"start", "pause"}));

    // Once on the broker, entries are gathered for a moment and go together.
    rig.bridge.journalEntry(makeEntry(kAt, JournalEntry::Kind::Run, "continue", 5, QString()));
    rig.bridge.journalEntry(makeEntry(kAt, JournalEntry::Kind::Run, "pause", 7, QString()));
    // After connecting, new entries are held back for the event gap and have not gone yet.
    QCOMPARE(codes(), (QStringList{"start", "pause"}));
    // The timeout of five gaps leaves room for the gathering delay plus event-loop slack.
    QTRY_COMPARE_WITH_TIMEOUT(codes(), (QStringList{"start", "pause", "continue", "pause"}), 5 * MqttBridge::kEventGapMs);

    // Those still gathered when the panel ends go before its last word.
    rig.bridge.journalEntry(makeEntry(kAt, JournalEntry::Kind::Run, "end", 9, QString()));
    // finish publishes what is still gathered before the final status and offline message.
    rig.bridge.finish();
    QCOMPARE(codes(), (QStringList{"start", "pause", "continue", "pause", "end"}));
}

void TestRemote::bridgeAnswersCommandsAndJournalsBeforeCarryingOut()
{
    BridgeRig rig;
    rig.transport.connectNow();
    QCOMPARE(rig.command(R"({"id":"n1","command":"set_flow","value":12.5})"), object(R"({"id":"n1","ok":true})"));
    QCOMPARE(rig.accepted, QStringList{"set_flow 12.5 n1"});
    QVERIFY(rig.acceptedBeforeCarriedOut);
    // A reply is QoS 1 and not retained, so a client subscribing later does not see old answers.
    const ScriptedTransport::Published reply = rig.transport.published.last();
    QCOMPARE(reply.qos, 1);
    QVERIFY(!reply.retain);

    // The same id again: the first reply, nothing done again, even once the line is down.
    rig.error = QStringLiteral("串口未打开，命令未发送");
    // The remembered reply for the same id and command is sent again. The error now set is never
    // reached, since nothing is carried out.
    QCOMPARE(rig.command(R"({"id":"n1","command":"set_flow","value":12.5})"), object(R"({"id":"n1","ok":true})"));
    QCOMPARE(rig.carriedOut, QByteArrayList{"set_flow"});
    // A failure while carrying out is reported in the reply; the journal still heard of the
    // command first, as accepted shows.
    QCOMPARE(rig.command(R"({"id":2,"command":"run"})"),
             object(R"({"id":2,"ok":false,"error":"串口未打开，命令未发送"})"));
    QCOMPARE(rig.accepted.last(), QStringLiteral("run - 2"));
    // A failure is not remembered: once the line is back the same id is carried out.
    rig.error.reset();
    QCOMPARE(rig.command(R"({"id":2,"command":"run"})"), object(R"({"id":2,"ok":true})"));
    // The second success of id 2 is answered from memory, so run appears only twice in carriedOut:
    // once for the failure and once for the success.
    QCOMPARE(rig.command(R"({"id":2,"command":"run"})"), object(R"({"id":2,"ok":true})"));
    // Set again, but the next command is refused before carrying out, so the error is never used
    // and the line after clears it.
    rig.error = QStringLiteral("串口未打开，命令未发送");

    // A refusal is not remembered: the corrected command with the same id is carried out.
    QCOMPARE(rig.command(R"({"id":"n3","command":"set_pressure","value":3})"),
             object(R"({"id":"n3","ok":false,"error":"压力设定错误!"})"));
    rig.error.reset();
    QCOMPARE(rig.command(R"({"id":"n3","command":"set_pressure","value":1})"), object(R"({"id":"n3","ok":true})"));
    // An unparsable payload yields a reply with a null id.
    QCOMPARE(rig.command("{oops"), object(R"({"id":null,"ok":false,"error":"命令不是有效的 JSON"})"));
    QCOMPARE(rig.carriedOut, (QByteArrayList{"set_flow", "run", "run", "set_pressure"}));

    // A refusal names the id when it can be read without doubt, and never one that is too long.
    QCOMPARE(rig.command(R"({"id":"d","command":"run","command":"stop"})"),
             object(R"({"id":"d","ok":false,"error":"命令中有重复的键：command"})"));
    // With the id key itself repeated, no id can be read without doubt, so the reply names none.
    QCOMPARE(rig.command(R"({"id":"d","id":"e","command":"run"})"),
             object(R"({"id":null,"ok":false,"error":"命令中有重复的键：id"})"));
    // 60,000 characters stays under the 64 KiB limit, so the id check, not the size check, refuses
    // it.
    const QByteArray tooLongId = "{\"command\":\"run\",\"id\":\"" + QByteArray(60'000, 'i') + "\"}";
    QCOMPARE(rig.command(tooLongId),
             object(R"({"id":null,"ok":false,"error":"命令编号应为不超过 128 个字符的字符串或数字"})"));
    // Only commands actually carried out were accepted: the ones at 519, 530, 535 and 543;
    // remembered replies and refusals do not count.
    QCOMPARE(rig.accepted.size(), 4);
    // The journal is told each refusal (each in a second of its own here) and the command accepted
    // that wrote nothing.
    QCOMPARE(rig.refused, (QStringList{"压力设定错误!", "命令不是有效的 JSON", "命令中有重复的键：command",
                                       "命令中有重复的键：id", "命令编号应为不超过 128 个字符的字符串或数字"}));
    QCOMPARE(rig.notSent, QStringList{"串口未打开，命令未发送"});

    // An id carried out comes back with another command: refused, nothing done; the same command
    // in another key order is the first one's reply again.
    const QByteArrayList before = rig.carriedOut;
    // An id remembered from a success, sent with a different command, is refused rather than
    // answered with the old reply.
    QCOMPARE(rig.command(R"({"id":"n1","command":"set_flow","value":20})"),
             object(R"({"id":"n1","ok":false,"error":"命令编号重复：n1"})"));
    // The digest ignores key order, so this matches the first n1 command and its reply is
    // repeated.
    QCOMPARE(rig.command(R"({"value":12.5,"command":"set_flow","id":"n1"})"), object(R"({"id":"n1","ok":true})"));
    const QByteArray longId = QByteArray(100, 'i');
    QCOMPARE(rig.command(R"({"id":")" + longId + R"(","command":"run"})").value("ok"), QJsonValue(true));
    // The id in the refusal text is cut to 40 characters and an ellipsis.
    QCOMPARE(rig.command(R"({"id":")" + longId + R"(","command":"stop"})").value("error"),
             QJsonValue(QStringLiteral("命令编号重复：") + QString(40, QLatin1Char('i')) + QStringLiteral("…")));
    QCOMPARE(rig.carriedOut, before + QByteArrayList{"run"});

    // Other topics are not commands.
    const qsizetype published = rig.transport.published.size();
    // Only the panel's own command topic is read; another panel's topic queues nothing and gets no
    // answer.
    rig.transport.deliver(QStringLiteral("duravel/pump-2/command"), R"({"command":"run"})");
    QCOMPARE(rig.bridge.waitingCommands(), 0);
    QCOMPARE(rig.transport.published.size(), published);
}

void TestRemote::bridgeRefusesWithoutControlRetainedAndFloods()
{
    {
        BridgeRig rig(false);
        rig.transport.connectNow();
        QCOMPARE(rig.command(R"({"id":"x","command":"stop"})"),
                 object(R"({"id":"x","ok":false,"error":"远程控制未开启"})"));
        QVERIFY(rig.carriedOut.isEmpty());
        // With control off, the command is refused before the journal hears of it as accepted.
        QVERIFY(rig.accepted.isEmpty());
        QCOMPARE(rig.refused, QStringList{"远程控制未开启"});
    }
    BridgeRig rig;
    rig.transport.connectNow();
    // A retained command is refused, and it takes a place in the rate window. Only kMaxPerSecond-1
    // more pass before the next is refused, though each command moves the wall clock a second.
    QCOMPARE(rig.command(R"({"id":"r","command":"run"})", true),
             object(R"({"id":"r","ok":false,"error":"不接受保留的命令消息"})"));
    for (int i = 0; i < CommandGate::kMaxPerSecond - 1; ++i)
        QCOMPARE(rig.command(R"({"command":"run"})").value("ok"), QJsonValue(true));
    QCOMPARE(rig.command(R"({"id":"f","command":"run"})"),
             object(R"({"id":"f","ok":false,"error":"命令过多：每秒最多 20 条"})"));
    QCOMPARE(rig.carriedOut.size(), CommandGate::kMaxPerSecond - 1);
    // Only the steady clock moves here, and the window opens again: the rate gate runs on the
    // steady clock.
    rig.nowMs = 1000;
    QCOMPARE(rig.command(R"({"command":"run"})").value("ok"), QJsonValue(true));
}

void TestRemote::bridgeAnswersOnAResponseTopicOfItsOwnOnly_data()
{
    QTest::addColumn<QString>("responseTopic");
    QTest::addColumn<bool>("answeredThere");
    // A response topic is used only when strictly below this panel's reply/ with something after
    // it and no wildcard.
    QTest::newRow("under reply/") << "duravel/pump-1/reply/script-7" << true;
    QTest::newRow("deeper under reply/") << "duravel/pump-1/reply/a/b" << true;
    QTest::newRow("reply itself") << "duravel/pump-1/reply" << false;
    QTest::newRow("reply/ with nothing after") << "duravel/pump-1/reply/" << false;
    QTest::newRow("the panel's status") << "duravel/pump-1/status" << false;
    QTest::newRow("another panel's reply/") << "duravel/pump-2/reply/x" << false;
    QTest::newRow("a look-alike") << "duravel/pump-1/replyx/y" << false;
    QTest::newRow("a wildcard") << "duravel/pump-1/reply/#" << false;
}

void TestRemote::bridgeAnswersOnAResponseTopicOfItsOwnOnly()
{
    QFETCH(QString, responseTopic);
    QFETCH(bool, answeredThere);
    BridgeRig rig;
    rig.transport.connectNow();
    // The length argument keeps the embedded NUL, so the bytes must pass through unchanged.
    const QByteArray correlation("c\0\xff", 3);
    // Delivered with the retained flag off, a response topic and correlation data.
    rig.transport.deliver({QStringLiteral("duravel/pump-1/command"), R"({"id":"a","command":"run"})", false,
                           responseTopic, correlation});
    rig.handleWaiting();
    QList<ScriptedTransport::Published> replies;
    for (const ScriptedTransport::Published& p : std::as_const(rig.transport.published))
        if (p.topic != QStringLiteral("duravel/pump-1/status") && p.topic != QStringLiteral("duravel/pump-1/online"))
            replies << p;
    // Always on reply, without the Correlation Data.
    QCOMPARE(replies.size(), answeredThere ? 2 : 1);
    QCOMPARE(replies.last().topic, QStringLiteral("duravel/pump-1/reply"));
    QCOMPARE(object(replies.last().payload), object(R"({"id":"a","ok":true})"));
    QVERIFY(replies.last().correlation.isEmpty());
    if (answeredThere) {
        QCOMPARE(replies[0].topic, responseTopic);
        QCOMPARE(replies[0].payload, replies.last().payload);
        QCOMPARE(replies[0].correlation, correlation);
        QCOMPARE(replies[0].qos, 1);
        QVERIFY(!replies[0].retain);
    }
}

void TestRemote::bridgeHandlesAFloodInTurnsAndAnswersTheOverflowUnread()
{
    BridgeRig rig;
    rig.transport.connectNow();
    // Rounds kAt down to a whole second and adds 990 ms, so adding 10 ms later starts a new wall
    // second and closes the current one.
    rig.wallMs = kAt / 1000 * 1000 + 990;
    // More arrive in one turn than may wait: those beyond are answered at once, unread; the rest
    // wait for the turns that follow.
    const int overflow = 50;
    const int sent = int(CommandInbox::kMaxWaiting) + overflow;
    // Delivering without handling puts every command into one turn of the event loop.
    for (int i = 0; i < sent; ++i)
        rig.transport.deliver(QStringLiteral("duravel/pump-1/command"),
                              QStringLiteral(R"({"id":%1,"command":"run"})").arg(i).toUtf8());
    // The inbox holds kMaxWaiting. Those beyond are answered at once with a null id, since they
    // are never parsed.
    QCOMPARE(rig.bridge.waitingCommands(), CommandInbox::kMaxWaiting);
    QVERIFY(rig.carriedOut.isEmpty());
    const QJsonObject unread = object(R"({"id":null,"ok":false,"error":"命令过多：每秒最多 20 条"})");
    QCOMPARE(rig.replies().size(), overflow);
    for (const QByteArray& reply : rig.replies())
        QCOMPARE(object(reply), unread);

    // Judged by when they came, not when their turn came: though each command carried out takes a
    // second, only the first twenty of the second they arrived in are.
    rig.carryOutMs = 1000;
    // Each command carried out moves the steady clock a full second. Only the first twenty still
    // pass, so the gate judged them by the time they arrived.
    rig.handleWaiting();
    QCOMPARE(rig.carriedOut.size(), CommandGate::kMaxPerSecond);
    const QByteArrayList replies = rig.replies();
    QCOMPARE(replies.size(), sent);
    // Replies for the waiting commands follow the overflow replies in arrival order, so reply
    // overflow+i carries id i.
    for (int i = 0; i < CommandInbox::kMaxWaiting; ++i) {
        const QJsonObject reply = object(replies[overflow + i]);
        QCOMPARE(reply.value("id"), QJsonValue(i));
        QCOMPARE(reply.value("ok"), QJsonValue(i < CommandGate::kMaxPerSecond));
    }

    // The journal: the first refusal of the second with its reason, the others as one line once
    // the second is over.
    QCOMPARE(rig.refused, QStringList{"命令过多：每秒最多 20 条"});
    rig.wallMs += 10;
    QTRY_COMPARE(rig.refused.size(), 2);
    // Refused in all were the overflow plus the waiting commands beyond twenty, sent-20. The first
    // was told with its reason, leaving sent-21 for the count.
    QCOMPARE(rig.refused.last(), QStringLiteral("另有 %1 条命令被拒绝").arg(sent - CommandGate::kMaxPerSecond - 1));
}

void TestRemote::refusalsJournaledAtMostOneLineASecond()
{
    using Line = QPair<QString, qint64>;
    qint64 wall = 5'200;
    // The record reads only this wall clock; the test sets it by hand between calls.
    RefusalRecord record([&] { return wall; });
    QList<Line> lines;
    connect(&record, &RefusalRecord::line, this, [&](const QString& text, qint64 atMs) { lines.append({text, atMs}); });

    record.refused(QStringLiteral("远程控制未开启"));
    // The first refusal of a second is told at once, stamped with the clock's time.
    QCOMPARE(lines, (QList<Line>{{"远程控制未开启", 5'200}}));
    wall = 5'600;
    record.refused(QStringLiteral("a"));
    wall = 5'990;
    record.refused(QStringLiteral("b"));
    // The clock, not the timer, ends the second.
    QTest::qWait(50);
    QCOMPARE(lines.size(), 1);
    wall = 6'000;
    QTRY_COMPARE(lines.size(), 2);
    // The count line is stamped with the time the clock showed when the second was seen to be
    // over.
    QCOMPARE(lines[1], Line("另有 2 条命令被拒绝", 6'000));

    // A new second tells its first at once; a count still untold when the next second's first comes
    // goes before it.
    wall = 6'500;
    record.refused(QStringLiteral("c"));
    wall = 6'700;
    record.refused(QStringLiteral("d"));
    wall = 7'100;
    record.refused(QStringLiteral("e"));
    // At 7,100 the untold count for second six comes before e, and both carry 7,100.
    QCOMPARE(lines.mid(2), (QList<Line>{{"c", 6'500}, {"另有 1 条命令被拒绝", 7'100}, {"e", 7'100}}));
    // A second whose one refusal was told has nothing more to tell.
    wall = 8'000;
    QTest::qWait(50);
    // Second seven held only e, already told, so no count line follows.
    QCOMPARE(lines.size(), 5);
}

void TestRemote::bridgeGoesOfflineOnceAtFinish()
{
    BridgeRig rig;
    rig.transport.connectNow();
    rig.status.pump = QStringLiteral("run");
    rig.status.setFlow = 15;
    // Finishing hands the final status and offline message to the transport's finish path; they do
    // not appear as normal publishes.
    rig.bridge.finish();
    rig.transport.up = true;
    // A second finish adds nothing, even with the transport up again.
    rig.bridge.finish();
    // The state it left the pump in, marked as a quit's, then offline beside it.
    QCOMPARE(rig.transport.finished.size(), 2);
    QCOMPARE(rig.transport.finished[0].topic, QStringLiteral("duravel/pump-1/status"));
    const QJsonObject last = object(rig.transport.finished[0].payload);
    QCOMPARE(last.value("quit"), QJsonValue(true));
    QCOMPARE(last.value("pump"), QJsonValue("run"));
    QCOMPARE(last.value("set_flow_ml_min"), QJsonValue(15));
    QCOMPARE(rig.transport.finished[1].topic, QStringLiteral("duravel/pump-1/online"));
    QCOMPARE(object(rig.transport.finished[1].payload), object(R"({"online":false})"));
    // The bridge passes its own finish timeout to the transport.
    QCOMPARE(rig.transport.finishTimeoutMs, MqttBridge::kFinishTimeoutMs);
    // Nothing after it: no status, no command carried out.
    rig.transport.up = true;
    rig.bridge.statusChanged();
    rig.command(R"({"command":"run"})");
    // Statuses stays at one, the one from connecting: after finish no change is published and no
    // command is read or answered.
    QCOMPARE(rig.statuses().size(), 1);
    QVERIFY(rig.carriedOut.isEmpty());
    QCOMPARE(rig.transport.finished.size(), 2);
}

void TestRemote::clientModuleLoadedOrToldWhyNot()
{
#if DURAVEL_MQTT_MODULE
    QTemporaryDir empty;
    // An empty directory has no module, so loading reports it missing by name.
    const auto missing = mqttconnector::loadFrom(empty.path());
    QVERIFY(std::holds_alternative<QString>(missing));
    QVERIFY2(std::get<QString>(missing).startsWith(QStringLiteral("找不到 MQTT 模块 ")), qPrintable(std::get<QString>(missing)));

    QTemporaryDir broken;
    // A file with the module's name but no library inside gets a different message: found but
    // unable to load.
    QFile notAModule(broken.filePath(QStringLiteral("duravel-mqtt.so")));
    QVERIFY(notAModule.open(QIODevice::WriteOnly));
    notAModule.write("not a library");
    notAModule.close();
    const auto unloadable = mqttconnector::loadFrom(broken.path());
    QVERIFY(std::holds_alternative<QString>(unloadable));
    QVERIFY(std::get<QString>(unloadable).startsWith(QStringLiteral("MQTT 模块无法载入：")));

    // The module the build put beside the programs, as the panel loads it: this process exports the
    // transport's class to it as the panel does.
    const auto found = mqttconnector::loadFrom(QCoreApplication::applicationDirPath());
    QVERIFY2(std::holds_alternative<MqttConnector*>(found),
             qPrintable(std::holds_alternative<QString>(found) ? std::get<QString>(found) : QString()));
    MqttClientConfig config;
    // Port 1 on the loopback address; the client is only created, never started, so no connection
    // is attempted.
    config.broker = BrokerUrl{false, {}, QStringLiteral("127.0.0.1"), 1};
    config.name = QStringLiteral("pump-1");
    QObject owner;
    MqttTransport* client = std::get<MqttConnector*>(found)->client(config, &owner);
    QVERIFY(client);
    QCOMPARE(client->parent(), &owner);
    QVERIFY(!client->isConnected());
    // publish fails while the client has not been started, instead of queuing the message.
    QVERIFY(!client->publish(QStringLiteral("duravel/pump-1/status"), "{}", 1, true)); // not started
#else
    // In builds with the client linked in there is no module to load, so the test is skipped.
    QSKIP("the client is linked into the program");
#endif
}

// Builds the test executable's main, which creates the application object and runs every test
// slot.
QTEST_MAIN(TestRemote)
#include "test_remote.moc"
