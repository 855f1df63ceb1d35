// The panel on a real broker: Debian's mosquitto started here, the real window and its client
// against the simulated pump, and a client of the test's own playing the lab's dashboard and script.

#include "support/mosquitto_broker.h"
#include "support/panel_process.h"
#include "support/pump_sim.h"
#include "support/test_home.h"
#include "support/window_rig.h"

#include "remote/mqtt_client.h"
#include "remote/mqtt_status_field.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

constexpr int kWaitMs = 15'000;

// The lab's side: a client of the broker that keeps the last payload heard on each topic.
struct Lab {
    Lab(const MosquittoBroker& broker, const QString& panel)
        : prefix(QStringLiteral("duravel/%1/").arg(panel))
    {
        MqttClientConfig config;
        config.broker = std::get<BrokerUrl>(mqtturl::parse(broker.url(QStringLiteral("panel"))));
        config.name = QStringLiteral("lab");
        config.subscriptions = {prefix + QStringLiteral("#")};
        config.firstRetryMs = 50;
        client = std::make_unique<MqttClient>(config);
        QObject::connect(client.get(), &MqttTransport::messageReceived, client.get(),
                         [this](const QString& topic, const QByteArray& payload, bool retained) {
                             last[topic.mid(prefix.size())] = QJsonDocument::fromJson(payload).object();
                             if (retained)
                                 retainedHeard[topic.mid(prefix.size())] = QJsonDocument::fromJson(payload).object();
                         });
        client->start();
    }
    QJsonObject status() const { return last.value(QStringLiteral("status")); }
    QJsonObject reply() const { return last.value(QStringLiteral("reply")); }
    bool send(const QByteArray& command)
    {
        return client->publish(prefix + QStringLiteral("command"), command, 1, false);
    }

    QString prefix;
    std::unique_ptr<MqttClient> client;
    QHash<QString, QJsonObject> last;
    QHash<QString, QJsonObject> retainedHeard;
};

} // namespace

class E2eMqtt : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setFlowFromTheLabIsConfirmedInTheRetainedStatus();
    void brokerKilledAndBackFindsThePanelResponsiveAndPublishingAgain();
    void killedPanelLeavesItsWill();
    void panelKilledMidProgramIsToldAtTheNextStart();
    void exampleScriptSetsAFlow();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<MosquittoBroker> m_broker;
};

void E2eMqtt::init()
{
    m_home = std::make_unique<TestHome>();
    m_broker = std::make_unique<MosquittoBroker>();
    QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
    qputenv("DURAVEL_MQTT_PASSWORD", MosquittoBroker::kPanelPassword);
}

void E2eMqtt::cleanup()
{
    qunsetenv("DURAVEL_MQTT_PASSWORD");
    m_broker.reset();
    m_home.reset();
}

void E2eMqtt::setFlowFromTheLabIsConfirmedInTheRetainedStatus()
{
    WindowRig rig;
    QVERIFY(rig.connect({"--address", "3"}));
    rig.window.startRemote({m_broker->url(QStringLiteral("panel")), QStringLiteral("lab-1"), {}, true});
    QTRY_COMPARE_WITH_TIMEOUT(rig.window.findChild<MqttStatusField*>(QStringLiteral("mqttStatus"))->text(),
                              QStringLiteral("MQTT 已连接 远程"), kWaitMs);

    // A dashboard that comes later still finds the panel's state, retained and current.
    Lab lab(*m_broker, QStringLiteral("lab-1"));
    QTRY_VERIFY_WITH_TIMEOUT(lab.retainedHeard.contains(QStringLiteral("status")), kWaitMs);
    QCOMPARE(lab.retainedHeard.value(QStringLiteral("status")).value("online"), QJsonValue(true));
    QTRY_COMPARE_WITH_TIMEOUT(lab.status().value("line"), QJsonValue("ok"), kWaitMs);

    // Both set values, for the status to call them confirmed once the pump has echoed them.
    QVERIFY(lab.send(R"({"id":"pressure-1","command":"set_pressure","value":1.5,"pump":3})"));
    QVERIFY(lab.send(R"({"id":"flow-1","command":"set_flow","value":12.5,"pump":3})"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.reply(), QJsonDocument::fromJson(R"({"id":"flow-1","ok":true})").object(), kWaitMs);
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

void E2eMqtt::brokerKilledAndBackFindsThePanelResponsiveAndPublishingAgain()
{
    WindowRig rig;
    QVERIFY(rig.connect({}));
    rig.window.startRemote({m_broker->url(QStringLiteral("panel")), QStringLiteral("lab-2"), {}, false});
    auto* field = rig.window.findChild<MqttStatusField*>(QStringLiteral("mqttStatus"));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("MQTT 已连接"), kWaitMs);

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
    QTRY_VERIFY_WITH_TIMEOUT(lab.retainedHeard.value(QStringLiteral("status")).value("online") == QJsonValue(true), kWaitMs);

    // Remote control is off: a command is refused and nothing is written.
    QVERIFY(lab.send(R"({"id":"r","command":"run"})"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.reply().value("error"), QJsonValue("远程控制未开启"), kWaitMs);
    QCOMPARE(rig.commandsReceived(), QByteArrayList{});
}

void E2eMqtt::killedPanelLeavesItsWill()
{
    PumpSim sim;
    const QString device = sim.start({});
    QVERIFY(!device.isEmpty());
    QProcess panel;
    QVERIFY(startPanel(panel, {QStringLiteral("--port"), device, QStringLiteral("--mqtt"),
                           m_broker->url(QStringLiteral("panel")), QStringLiteral("--mqtt-name"),
                           QStringLiteral("lab-3")}));
    Lab lab(*m_broker, QStringLiteral("lab-3"));
    QTRY_COMPARE_WITH_TIMEOUT(lab.status().value("line"), QJsonValue("ok"), kWaitMs);

    ::kill(static_cast<pid_t>(panel.processId()), SIGKILL);
    QVERIFY(panel.waitForFinished(PumpSim::kTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(lab.status(), QJsonDocument::fromJson(R"({"online":false})").object(), kWaitMs);
    // And for whoever looks later, retained.
    Lab late(*m_broker, QStringLiteral("lab-3"));
    QTRY_COMPARE_WITH_TIMEOUT(late.retainedHeard.value(QStringLiteral("status")),
                              QJsonDocument::fromJson(R"({"online":false})").object(), kWaitMs);
}

void E2eMqtt::panelKilledMidProgramIsToldAtTheNextStart()
{
    const QString log = m_home->dir.filePath(QStringLiteral("sim.log"));
    PumpSim sim;
    const QString device = sim.start({"--log", log});
    QVERIFY(!device.isEmpty());
    QProcess panel;
    QVERIFY(startPanel(panel, {QStringLiteral("--port"), device, QStringLiteral("--mqtt"),
                           m_broker->url(QStringLiteral("panel")), QStringLiteral("--mqtt-name"),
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

void E2eMqtt::exampleScriptSetsAFlow()
{
    WindowRig rig;
    QVERIFY(rig.connect({}));
    rig.window.startRemote({m_broker->url(QStringLiteral("panel")), QStringLiteral("lab-4"), {}, true});
    // Debian's Python, where python3-paho-mqtt is installed.
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(DURAVEL_SOURCE_DIR "/examples/mqtt_set_flow.py"), QStringLiteral("--host"),
                  QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(m_broker->port()),
                  QStringLiteral("--user"), QStringLiteral("panel"), QStringLiteral("--panel"), QStringLiteral("lab-4"),
                  QStringLiteral("--flow"), QStringLiteral("7.5")});
    QVERIFY(script.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(script.state(), QProcess::NotRunning, 40'000);
    QVERIFY2(script.exitCode() == 0, script.readAll().constData());
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.commandsReceived(), QByteArrayList{"Q00L07.5Y"});
}

QTEST_MAIN(E2eMqtt)
#include "e2e_mqtt.moc"
