// The panel on a real broker: Debian's mosquitto started here with the lab's documented
// permissions, the real window and its client against the simulated pump, each panel logged in
// by its name, and clients of the test's own playing the lab's script.

#include "support/mosquitto_broker.h"
#include "support/mqtt5_publish.h"
#include "support/panel_process.h"
#include "support/pump_sim.h"
#include "support/test_home.h"
#include "support/test_paths.h"
#include "support/window_rig.h"

#include "broker/mqtt_client.h"
#include "remote/mqtt_status_field.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

constexpr int kWaitMs = 15'000;

// The panels these tests start, each logged in by its name as the documented permissions want.
const QStringList kPanels{"lab-1", "lab-2", "lab-3", "lab-4", "lab-5", "lab-6"};

// The lab's script: a client of the broker that keeps everything heard under one panel's topics,
// and the last payload on each.
struct Lab {
    Lab(const MosquittoBroker& broker, const QString& panel)
        : prefix(QStringLiteral("duravel/%1/").arg(panel))
        , port(broker.port())
    {
        MqttClientConfig config;
        config.broker = std::get<BrokerUrl>(mqtturl::parse(broker.url(QStringLiteral("script"))));
        config.name = QStringLiteral("lab");
        config.subscriptions = {prefix + QStringLiteral("#")};
        config.firstRetryMs = 50;
        client = std::make_unique<MqttClient>(config);
        QObject::connect(client.get(), &MqttTransport::messageReceived, client.get(), [this](const MqttMessage& message) {
            const QString leaf = message.topic.mid(prefix.size());
            const QJsonObject payload = QJsonDocument::fromJson(message.payload).object();
            heard.append(message);
            last[leaf] = payload;
            if (message.retained)
                retainedHeard[leaf] = payload;
        });
        client->start();
    }
    QJsonObject status() const { return last.value(QStringLiteral("status")); }
    QJsonObject reply() const { return last.value(QStringLiteral("reply")); }
    bool send(const QByteArray& command)
    {
        return client->publish(prefix + QStringLiteral("command"), command, 1, false);
    }
    // A command as an MQTT 5 script may send it: retained, or asking for its reply elsewhere.
    QString sendMqtt5(const QByteArray& command, bool retain, const QString& responseTopic = {},
                      const QByteArray& correlation = {}) const
    {
        return publishMqtt5(port, QStringLiteral("script"), MosquittoBroker::kPanelPassword,
                            {prefix + QStringLiteral("command"), command, retain, responseTopic, correlation});
    }
    // The messages heard on the topic under the panel's.
    QList<MqttMessage> on(const QString& leaf) const
    {
        QList<MqttMessage> found;
        for (const MqttMessage& message : heard)
            if (message.topic == prefix + leaf)
                found << message;
        return found;
    }

    QString prefix;
    quint16 port;
    std::unique_ptr<MqttClient> client;
    QList<MqttMessage> heard;
    QHash<QString, QJsonObject> last;
    QHash<QString, QJsonObject> retainedHeard;
};

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class E2eMqtt : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setFlowFromTheLabIsConfirmedInTheRetainedStatus();
    void retainedCommandsAreNeverCarriedOutAndRepliesGoWhereAsked();
    void brokerKilledAndBackFindsThePanelResponsiveAndPublishingAgain();
    void availabilityBesideTheLastStatusAfterAKillAndAQuit();
    void panelKilledMidProgramIsToldAtTheNextStart();
    void exampleScriptSetsAFlow();

private:
    // The real window's panel on the broker as name, the lab's script listening to it.
    void startOnBroker(WindowRig& rig, const QString& name, bool control);
    // The example script's exit code and what it printed.
    std::pair<int, QString> runExample(const QString& panel, const QString& flow, quint16 port);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<MosquittoBroker> m_broker;
};

void E2eMqtt::init()
{
    m_home = std::make_unique<TestHome>();
    m_broker = std::make_unique<MosquittoBroker>(kPanels);
    QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
    qputenv("DURAVEL_MQTT_PASSWORD", MosquittoBroker::kPanelPassword);
}

void E2eMqtt::cleanup()
{
    qunsetenv("DURAVEL_MQTT_PASSWORD");
    m_broker.reset();
    m_home.reset();
}

void E2eMqtt::startOnBroker(WindowRig& rig, const QString& name, bool control)
{
    rig.window.startRemote({m_broker->url(name), name, {}, control});
    QTRY_COMPARE_WITH_TIMEOUT(rig.window.findChild<MqttStatusField*>(QStringLiteral("mqttStatus"))->text(),
                              control ? QStringLiteral("MQTT 已连接 远程") : QStringLiteral("MQTT 已连接"), kWaitMs);
}

void E2eMqtt::setFlowFromTheLabIsConfirmedInTheRetainedStatus()
{
    WindowRig rig;
    QVERIFY(rig.connect({"--address", "3"}));
    startOnBroker(rig, QStringLiteral("lab-1"), true);

    // A dashboard that comes later still finds the panel's state, retained, and that it is online.
    Lab lab(*m_broker, QStringLiteral("lab-1"));
    QTRY_VERIFY_WITH_TIMEOUT(lab.retainedHeard.contains(QStringLiteral("status")), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(lab.retainedHeard.value(QStringLiteral("online")), object(R"({"online":true})"), kWaitMs);
    QVERIFY(!lab.retainedHeard.value(QStringLiteral("status")).contains("online"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.status().value("line"), QJsonValue("ok"), kWaitMs);

    // Both set values, for the status to call them confirmed once the pump has echoed them.
    QVERIFY(lab.send(R"({"id":"pressure-1","command":"set_pressure","value":1.5,"pump":3})"));
    QVERIFY(lab.send(R"({"id":"flow-1","command":"set_flow","value":12.5,"pump":3})"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.reply(), object(R"({"id":"flow-1","ok":true})"), kWaitMs);
    QTRY_COMPARE(rig.commandsReceived(), (QByteArrayList{"Q03P01.5Y", "Q03L12.5Y"}));
    QTRY_VERIFY2_WITH_TIMEOUT(lab.status().value("setpoints_confirmed") == QJsonValue(true),
                              QJsonDocument(lab.status()).toJson().constData(), kWaitMs);
    QCOMPARE(lab.status().value("set_flow_ml_min"), QJsonValue(12.5));
    QCOMPARE(lab.status().value("set_pressure_MPa"), QJsonValue(1.5));

    // Out of range: refused with the prompt's words, nothing written.
    QVERIFY(lab.send(R"({"id":"flow-2","command":"set_flow","value":50.1})"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.reply().value("id"), QJsonValue("flow-2"), kWaitMs);
    QCOMPARE(lab.reply().value("error"), QJsonValue("流量设定错误!"));
    QTest::qWait(300);
    QCOMPARE(rig.commandsReceived(), (QByteArrayList{"Q03P01.5Y", "Q03L12.5Y"}));
    QVERIFY(rig.dialogs.messages.isEmpty());
}

void E2eMqtt::retainedCommandsAreNeverCarriedOutAndRepliesGoWhereAsked()
{
    const QString name = QStringLiteral("lab-6");
    Lab lab(*m_broker, name);
    // Left on the broker before the panel starts: the panel never hears it.
    QCOMPARE(lab.sendMqtt5(R"({"id":"left","command":"set_flow","value":15})", true), QString());
    WindowRig rig;
    QVERIFY(rig.connect({}));
    startOnBroker(rig, name, true);

    // Published retained while the panel listens: refused.
    QCOMPARE(lab.sendMqtt5(R"({"id":"live","command":"set_flow","value":15})", true), QString());
    QTRY_COMPARE_WITH_TIMEOUT(lab.reply(), object(R"({"id":"live","ok":false,"error":"不接受保留的命令消息"})"), kWaitMs);

    // A Response Topic of the panel's own: the reply there too, with the Correlation Data.
    const QString own = QStringLiteral("duravel/lab-6/reply/script-1");
    QCOMPARE(lab.sendMqtt5(R"({"id":"asked","command":"set_flow","value":16})", false, own, "corr-1"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(lab.reply().value("id"), QJsonValue("asked"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(lab.on(QStringLiteral("reply/script-1")).size(), 1, kWaitMs);
    const MqttMessage there = lab.on(QStringLiteral("reply/script-1")).constFirst();
    QCOMPARE(QJsonDocument::fromJson(there.payload).object(), object(R"({"id":"asked","ok":true})"));
    QCOMPARE(there.correlation, QByteArray("corr-1"));

    // Anywhere else, even a topic the panel may write: the reply on reply alone.
    QCOMPARE(lab.sendMqtt5(R"({"id":"elsewhere","command":"run"})", false, QStringLiteral("duravel/lab-6/events"),
                           "corr-2"),
             QString());
    QTRY_COMPARE_WITH_TIMEOUT(lab.reply(), object(R"({"id":"elsewhere","ok":true})"), kWaitMs);
    QTest::qWait(300);
    for (const MqttMessage& event : lab.on(QStringLiteral("events")))
        QVERIFY2(!event.payload.contains("\"ok\""), event.payload.constData());
    QCOMPARE(lab.on(QStringLiteral("reply/script-1")).size(), 1);

    // Only the commands sent live and not retained reached the pump.
    QCOMPARE(rig.commandsReceived(), (QByteArrayList{"Q00L16.0Y", "Q00R0000Y"}));
    for (const MqttMessage& reply : lab.on(QStringLiteral("reply")))
        QVERIFY(!reply.payload.contains("left"));
}

void E2eMqtt::brokerKilledAndBackFindsThePanelResponsiveAndPublishingAgain()
{
    WindowRig rig;
    QVERIFY(rig.connect({}));
    startOnBroker(rig, QStringLiteral("lab-2"), false);
    auto* field = rig.window.findChild<MqttStatusField*>(QStringLiteral("mqttStatus"));

    m_broker->stop();
    QTRY_VERIFY_WITH_TIMEOUT(field->text().startsWith(QStringLiteral("MQTT 未连接：")), kWaitMs);
    // The window goes on meanwhile: replies keep arriving and a timer keeps its pace.
    rig.recordReplies();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QTest::qWait(3000);
    QVERIFY2(ticks >= 30, qPrintable(QStringLiteral("%1 ticks in 3 s").arg(ticks)));
    QVERIFY(!rig.applied.isEmpty());

    // The broker back (it kept nothing): the panel reconnects by itself and its state is there again.
    QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("MQTT 已连接"), 35'000);
    Lab lab(*m_broker, QStringLiteral("lab-2"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.retainedHeard.value(QStringLiteral("online")), object(R"({"online":true})"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(lab.retainedHeard.contains(QStringLiteral("status")), kWaitMs);

    // Remote control is off: a command is refused and nothing is written.
    QVERIFY(lab.send(R"({"id":"r","command":"run"})"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.reply().value("error"), QJsonValue("远程控制未开启"), kWaitMs);
    QCOMPARE(rig.commandsReceived(), QByteArrayList{});
}

void E2eMqtt::availabilityBesideTheLastStatusAfterAKillAndAQuit()
{
    const QString name = QStringLiteral("lab-3");
    PumpSim sim;
    const QString device = sim.start({});
    QVERIFY(!device.isEmpty());
    const QStringList arguments{QStringLiteral("--port"), device, QStringLiteral("--mqtt"), m_broker->url(name),
                                QStringLiteral("--mqtt-name"), name, QStringLiteral("--mqtt-control")};
    Lab lab(*m_broker, name);
    for (const int signal : {SIGKILL, SIGTERM}) {
        QProcess panel;
        QVERIFY(startPanel(panel, arguments));
        QTRY_COMPARE_WITH_TIMEOUT(lab.last.value(QStringLiteral("online")), object(R"({"online":true})"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lab.status().value("line"), QJsonValue("ok"), kWaitMs);
        QVERIFY(lab.send(R"({"command":"set_flow","value":15})"));
        QVERIFY(lab.send(R"({"command":"run"})"));
        QTRY_COMPARE_WITH_TIMEOUT(lab.status().value("set_flow_ml_min"), QJsonValue(15), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lab.status().value("pump"), QJsonValue("run"), kWaitMs);

        ::kill(static_cast<pid_t>(panel.processId()), signal);
        QVERIFY(panel.waitForFinished(PumpSim::kTimeoutMs));
        QTRY_COMPARE_WITH_TIMEOUT(lab.last.value(QStringLiteral("online")), object(R"({"online":false})"), kWaitMs);

        // Whoever looks later finds the panel offline and what it last told, still retained.
        Lab late(*m_broker, name);
        QTRY_COMPARE_WITH_TIMEOUT(late.retainedHeard.value(QStringLiteral("online")), object(R"({"online":false})"),
                                  kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(late.retainedHeard.contains(QStringLiteral("status")), kWaitMs);
        const QJsonObject status = late.retainedHeard.value(QStringLiteral("status"));
        QCOMPARE(status.value("pump"), QJsonValue("run"));
        QCOMPARE(status.value("set_flow_ml_min"), QJsonValue(15));
        QVERIFY(!status.contains("online"));
        // Only a clean quit says it was one.
        QCOMPARE(status.value("quit"), signal == SIGKILL ? QJsonValue(QJsonValue::Undefined) : QJsonValue(true));
        lab.last.clear();
    }
}
void E2eMqtt::panelKilledMidProgramIsToldAtTheNextStart()
{
    const QString log = m_home->dir.filePath(QStringLiteral("sim.log"));
    PumpSim sim;
    const QString device = sim.start({"--log", log});
    QVERIFY(!device.isEmpty());
    QProcess panel;
    QVERIFY(startPanel(panel, {QStringLiteral("--port"), device, QStringLiteral("--mqtt"),
                           m_broker->url(QStringLiteral("lab-5")), QStringLiteral("--mqtt-name"),
                           QStringLiteral("lab-5"), QStringLiteral("--mqtt-control")}));
    Lab lab(*m_broker, QStringLiteral("lab-5"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.status().value("line"), QJsonValue("ok"), kWaitMs);
    QVERIFY(lab.send(R"({"id":"p","command":"program_start","steps":[[10,12.5,null,"step"],[10,5,null,"ramp"]]})"));
    QTRY_VERIFY_WITH_TIMEOUT(PumpSim::commandsReceived(log).size() >= 2, kWaitMs);
    // Killed in the middle of the program, the pump running on.
    ::kill(static_cast<pid_t>(panel.processId()), SIGKILL);
    QVERIFY(panel.waitForFinished(PumpSim::kTimeoutMs));

    WindowRig next;
    QVERIFY(next.label("alarmStatus").text().startsWith(QStringLiteral("上次运行未正常结束（")));
    QCOMPARE(next.label("pumpStatus").text(), QStringLiteral("泵：未知"));
}

std::pair<int, QString> E2eMqtt::runExample(const QString& panel, const QString& flow, quint16 port)
{
    // Debian's Python, where python3-paho-mqtt is installed.
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("/usr/bin/python3"),
                 {testpaths::sourceDir() + QStringLiteral("/examples/mqtt_set_flow.py"), QStringLiteral("--host"),
                  QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(port), QStringLiteral("--user"),
                  QStringLiteral("script"), QStringLiteral("--panel"), panel, QStringLiteral("--flow"), flow,
                  QStringLiteral("--timeout"), QStringLiteral("20")});
    if (!script.waitForStarted() || !QTest::qWaitFor([&] { return script.state() == QProcess::NotRunning; }, 40'000))
        return {-1, QStringLiteral("did not run to its end")};
    const QString output = QString::fromUtf8(script.readAll());
    return {script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1, output};
}

void E2eMqtt::exampleScriptSetsAFlow()
{
    WindowRig rig;
    QVERIFY(rig.connect({}));
    const QString name = QStringLiteral("lab-4");
    startOnBroker(rig, name, true);

    // The pump's echo compared as a number, a whole one and a fraction.
    for (const char* flow : {"20", "7.5"}) {
        const auto [code, output] = runExample(name, QString::fromLatin1(flow), m_broker->port());
        QVERIFY2(code == 0, qPrintable(output));
    }
    QCOMPARE(rig.commandsReceived(), (QByteArrayList{"Q00L20.0Y", "Q00L07.5Y"}));

    // Refused by the panel: 1, nothing written.
    const auto [refusedCode, refusedOutput] = runExample(name, QStringLiteral("50.5"), m_broker->port());
    QVERIFY2(refusedCode == 1, qPrintable(refusedOutput));
    QVERIFY2(refusedOutput.contains(QStringLiteral("流量设定错误!")), qPrintable(refusedOutput));
    QCOMPARE(rig.commandsReceived().size(), 2);

    // Nothing listening: 3, naming where and why.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closed = probe.serverPort();
    probe.close();
    const auto [unreachableCode, unreachableOutput] = runExample(name, QStringLiteral("5"), closed);
    QVERIFY2(unreachableCode == 3, qPrintable(unreachableOutput));
    QVERIFY2(unreachableOutput.contains(QStringLiteral("127.0.0.1:%1").arg(closed)), qPrintable(unreachableOutput));
}

QTEST_MAIN(E2eMqtt)
#include "e2e_mqtt.moc"
