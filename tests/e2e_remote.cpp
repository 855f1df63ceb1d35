// The panel on the lab's broker end to end, the broker played by a scripted connection: the real
// window against the simulated pump, commands in, status and events out.

#include "events/frames.h"
#include "support/event_line.h"
#include "support/journal_file.h"
#include "support/scripted_transport.h"
#include "support/test_home.h"
#include "support/window_rig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>

namespace {

const QString kCommand = QStringLiteral("duravel/lab-3/command");

QList<QJsonObject> objects(const QByteArrayList& payloads)
{
    QList<QJsonObject> found;
    for (const QByteArray& payload : payloads)
        found << QJsonDocument::fromJson(payload).object();
    return found;
}

QList<QJsonObject> statuses(const ScriptedTransport& transport)
{
    return objects(transport.payloads(QStringLiteral("duravel/lab-3/status")));
}

QList<QJsonObject> replies(const ScriptedTransport& transport)
{
    return objects(transport.payloads(QStringLiteral("duravel/lab-3/reply")));
}

} // namespace

class E2eRemote : public QObject {
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }
    void setFlowReachesThePumpAndTheNextStatusConfirmsIt();
    void refusedCommandsWriteNothing();
    void eventsAreTheJournalsLinesInOrder();

private:
    std::unique_ptr<TestHome> m_home;
};

void E2eRemote::setFlowReachesThePumpAndTheNextStatusConfirmsIt()
{
    ScriptedTransport transport; // outlives the window
    WindowRig rig;
    rig.window.connectBridge(transport, QStringLiteral("lab-3"), true);
    transport.connectNow();
    QCOMPARE(statuses(transport).last().value("line"), QJsonValue("closed"));
    QVERIFY(rig.connect({"--address", "3"}));
    QTRY_COMPARE(statuses(transport).last().value("line"), QJsonValue("ok"));
    QTRY_VERIFY(statuses(transport).last().value("pressure_MPa").isDouble());

    transport.deliver(kCommand, R"({"id":"p","command":"set_pressure","value":1.5})");
    transport.deliver(kCommand, R"({"id":"f","command":"set_flow","value":12.5,"pump":3})");
    transport.deliver(kCommand, R"({"id":"r","command":"run"})");
    QTRY_COMPARE(replies(transport), objects({R"({"id":"p","ok":true})", R"({"id":"f","ok":true})", R"({"id":"r","ok":true})"}));
    QTRY_COMPARE(rig.commandsReceived(), (QByteArrayList{"Q00P01.5Y", "Q03L12.5Y", frames::kRun}));

    // The pump echoed both: the status that follows says so, and the pump runs.
    QTRY_COMPARE(statuses(transport).last().value("setpoints_confirmed"), QJsonValue(true));
    const QJsonObject status = statuses(transport).last();
    QCOMPARE(status.value("set_flow_ml_min"), QJsonValue(12.5));
    QCOMPARE(status.value("set_pressure_MPa"), QJsonValue(1.5));
    QCOMPARE(status.value("pump"), QJsonValue("run"));
    QCOMPARE(rig.label("LsetF").text(), QStringLiteral("12.5"));
    QVERIFY(rig.dialogs.messages.isEmpty());

    // The pump gone: the status follows (nobody knows whether it still runs), a run is told it was
    // not sent and a stop that it is kept for the line's return, in their replies alone.
    rig.sim.stop(SIGTERM);
    QTRY_COMPARE(statuses(transport).last().value("line"), QJsonValue("lost"));
    QCOMPARE(statuses(transport).last().value("pump"), QJsonValue("unknown"));
    // The loss itself is told once, in a box queued behind the line's event.
    QTRY_COMPARE(rig.dialogs.messages.size(), qsizetype(1));
    transport.deliver(kCommand, R"({"id":"r2","command":"run"})");
    QTRY_COMPARE(replies(transport).last(),
                 QJsonDocument::fromJson(R"({"id":"r2","ok":false,"error":"串口未打开，命令未发送"})").object());
    transport.deliver(kCommand, R"({"id":"s","command":"stop"})");
    QTRY_COMPARE(replies(transport).last(), QJsonDocument::fromJson(R"({"id":"s","ok":true,"kept":true})").object());
    QTest::qWait(200);
    QCOMPARE(rig.dialogs.messages.size(), qsizetype(1));
    // The run that went nowhere is in the journal, and right after it why.
    const auto afterRun = [this] {
        const QByteArrayList lines = journalLines(m_home->data());
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].endsWith(",remote,,run,,r2"))
                return lines[i + 1];
        return QByteArray();
    };
    QTRY_VERIFY(afterRun().endsWith(",remote,,not_sent,,串口未打开，命令未发送"));
}

void E2eRemote::refusedCommandsWriteNothing()
{
    {
        ScriptedTransport transport;
        WindowRig rig;
        rig.window.connectBridge(transport, QStringLiteral("lab-3"), false);
        transport.connectNow();
        QVERIFY(rig.connect({}));
        transport.deliver(kCommand, R"({"id":1,"command":"run"})");
        QTRY_COMPARE(replies(transport).size(), 1);
        QCOMPARE(replies(transport).last().value("error"), QJsonValue("远程控制未开启"));
        QTest::qWait(500);
        QVERIFY(rig.commandsReceived().isEmpty());
    }
    // A home of its own for the panel below, whose journal is read.
    m_home.reset();
    m_home = std::make_unique<TestHome>();
    ScriptedTransport transport;
    WindowRig rig;
    rig.window.connectBridge(transport, QStringLiteral("lab-3"), true);
    transport.connectNow();
    QVERIFY(rig.connect({}));
    const QByteArrayList refused = {
        "{\"command\":\"run\"",
        R"({"command":"set_flow","value":51})",
        R"({"command":"set_pressure","value":"1"})",
        R"({"command":"jump"})",
    };
    for (const QByteArray& payload : refused)
        transport.deliver(kCommand, payload);
    // A flood: fifteen more in the same second make twenty; the twenty-first is one too many.
    for (int i = 0; i < 16; ++i)
        transport.deliver(kCommand, R"({"command":"ack_alarms"})");
    transport.deliver(kCommand, R"({"id":"21st","command":"run"})");
    QTRY_COMPARE(replies(transport).size(), 21);
    const QList<QJsonObject> answers = replies(transport);
    QStringList errors;
    for (const QJsonObject& answer : answers)
        if (!answer.value("ok").toBool())
            errors << answer.value("error").toString();
    QCOMPARE(errors, (QStringList{"命令不是有效的 JSON", "流量设定错误!", "压力设定错误!", "未知命令：jump",
                                  "命令过多：每秒最多 20 条"}));
    QTest::qWait(500);
    QVERIFY(rig.commandsReceived().isEmpty());
    QVERIFY(rig.dialogs.messages.isEmpty());

    // Each refusal is in the journal: the first of a second with its reason, the others of that
    // second counted on one line when it ends.
    const auto refusedLines = [this] {
        QList<JournalEntry> found;
        for (const JournalEntry& entry : only(readJournal(m_home->data()), JournalEntry::Kind::Remote))
            if (entry.code == "refused")
                found << entry;
        return found;
    };
    const auto toldOf = [](const QList<JournalEntry>& lines) {
        int told = 0;
        for (const JournalEntry& line : lines) {
            const QRegularExpressionMatch others =
                QRegularExpression(QStringLiteral("^另有 (\\d+) 条命令被拒绝$")).match(line.text);
            told += others.hasMatch() ? others.captured(1).toInt() : 1;
        }
        return told;
    };
    QTRY_COMPARE(toldOf(refusedLines()), int(errors.size()));
    QCOMPARE(refusedLines().first().text, QStringLiteral("命令不是有效的 JSON"));
}

void E2eRemote::eventsAreTheJournalsLinesInOrder()
{
    QByteArrayList events;
    {
        ScriptedTransport transport;
        WindowRig rig;
        rig.window.connectBridge(transport, QStringLiteral("lab-3"), true);
        transport.connectNow();
        QVERIFY(rig.connect({}));
        QTRY_VERIFY(statuses(transport).last().value("pressure_MPa").isDouble());
        transport.deliver(kCommand, R"({"id":"night, \"late\"","command":"set_flow","value":7})");
        QTRY_COMPARE(statuses(transport).last().value("set_flow_ml_min"), QJsonValue(7));
        rig.window.close();
        for (const QJsonObject& event : objects(transport.payloads(QStringLiteral("duravel/lab-3/events"))))
            events << eventLine(event);
        // Closed, the panel leaves its last state marked as a quit's, then goes offline.
        QCOMPARE(transport.finished.size(), 2);
        const QJsonObject last = QJsonDocument::fromJson(transport.finished[0].payload).object();
        QCOMPARE(last.value("quit"), QJsonValue(true));
        QCOMPARE(last.value("set_flow_ml_min"), QJsonValue(7));
        QCOMPARE(transport.finished[1].topic, QStringLiteral("duravel/lab-3/online"));
    }
    // Every event is the journal's line; the journal may go on after the panel went offline.
    const QByteArrayList lines = journalLines(m_home->data());
    QVERIFY(events.size() >= 5);
    QCOMPARE(events, lines.mid(0, events.size()));
    // The command is in the journal before its frame.
    qsizetype command = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(",remote,,set_flow,7,"))
            command = i;
    QVERIFY(command >= 0);
    QVERIFY(lines[command].endsWith(",\"night, \"\"late\"\"\""));
    QVERIFY(lines.value(command + 1).endsWith(",sent,00,L,7,Q00L07.0Y"));
}

QTEST_MAIN(E2eRemote)
#include "e2e_remote.moc"
