#include "support/mosquitto_broker.h"

#include "support/fake_dialogs.h"
#include "support/mqtt5_publish.h"
#include "support/test_certificates.h"
#include "support/test_home.h"

#include "panel/main_window.h"
#include "platform/settings_file.h"
#include "remote/command_gate.h"
#include "remote/command_inbox.h"
#include "remote/mqtt_bridge.h"
#include "broker/mqtt_client.h"
#include "broker/mqtt_outbox.h"
#include "remote/mqtt_status_field.h"
#include "remote/panel_topics.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

namespace {

constexpr int kWaitMs = 10'000;

using Heard = MqttMessage;

// A client of the test broker as "panel", with its password in the environment.
MqttClientConfig configOf(const MosquittoBroker& broker, const QString& name)
{
    MqttClientConfig config;
    config.broker = std::get<BrokerUrl>(mqtturl::parse(broker.url(QStringLiteral("panel"))));
    config.name = name;
    config.willPayload = paneltopics::offline();
    config.firstRetryMs = 50;
    return config;
}

std::unique_ptr<MqttClient> clientOf(const MosquittoBroker& broker, const QString& name, QStringList subscriptions = {},
                                     const QString& willTopic = {})
{
    MqttClientConfig config = configOf(broker, name);
    config.subscriptions = std::move(subscriptions);
    config.willTopic = willTopic;
    return std::make_unique<MqttClient>(config);
}

// Everything a client hears.
struct Ear {
    explicit Ear(MqttClient& client)
    {
        QObject::connect(&client, &MqttTransport::messageReceived, &client,
                         [this](const MqttMessage& message) { heard.append(message); });
    }
    bool has(const QString& topic, const QByteArray& payload, bool retained) const
    {
        for (const Heard& h : heard)
            if (h.topic == topic && h.payload == payload && h.retained == retained)
                return true;
        return false;
    }
    QList<Heard> heard;
};

bool connectAndWait(MqttClient& client)
{
    client.start();
    return QTest::qWaitFor([&] { return client.isConnected(); }, kWaitMs);
}

} // namespace

class TestMqttClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void carriesMessagesBothWays();
    void keepsTheRetainFlagAndTheResponseTopic();
    void leavesTheWillWhenGoneWithoutAWord();
    void finishPublishesTheLastWordAndLeaves();
    void showsARefusalAndTriesAgain_data();
    void showsARefusalAndTriesAgain();
    void reconnectsWhenTheBrokerReturnsAndStaysResponsive();
    void messagesTheBrokerNeverAcknowledgedGoOutOnTheNextConnection();
    void floodGetsOneReplyEachAndAtMostTwentyCarriedOut();
    void outboxHandsTheLibraryAFewAtATimeInOrder();
    void tlsTrustsOnlyTheBrokersNameAndAuthority_data();
    void tlsTrustsOnlyTheBrokersNameAndAuthority();
    void windowStartsTheBrokerFromSettingsAndCommandLine();

private:
    std::unique_ptr<MosquittoBroker> m_broker;
};

void TestMqttClient::initTestCase()
{
    m_broker = std::make_unique<MosquittoBroker>();
    QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
}

void TestMqttClient::init()
{
    qputenv("DURAVEL_MQTT_PASSWORD", MosquittoBroker::kPanelPassword);
}

void TestMqttClient::carriesMessagesBothWays()
{
    auto panel = clientOf(*m_broker, QStringLiteral("a"), {paneltopics::command(QStringLiteral("a"))});
    auto script = clientOf(*m_broker, QStringLiteral("script"), {paneltopics::reply(QStringLiteral("a"))});
    Ear panelEar(*panel);
    Ear scriptEar(*script);
    QSignalSpy connected(panel.get(), &MqttTransport::connected);
    QVERIFY(!panel->publish(QStringLiteral("duravel/a/reply"), "early", 1, false));
    QVERIFY(connectAndWait(*panel));
    QVERIFY(connectAndWait(*script));
    QCOMPARE(connected.count(), 1);
    QCOMPARE(panel->state(), MqttClient::State::Connected);

    QVERIFY(script->publish(paneltopics::command(QStringLiteral("a")), "{\"id\":\"1\"}", 1, false));
    QVERIFY(panel->publish(paneltopics::reply(QStringLiteral("a")), "{\"id\":\"1\",\"ok\":true}", 1, false));
    QTRY_VERIFY_WITH_TIMEOUT(panelEar.has(QStringLiteral("duravel/a/command"), "{\"id\":\"1\"}", false), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(scriptEar.has(QStringLiteral("duravel/a/reply"), "{\"id\":\"1\",\"ok\":true}", false), kWaitMs);
}

void TestMqttClient::keepsTheRetainFlagAndTheResponseTopic()
{
    const QString command = paneltopics::command(QStringLiteral("m"));
    const auto publish = [&](const Mqtt5Message& message) {
        return publishMqtt5(m_broker->port(), QStringLiteral("script"), MosquittoBroker::kPanelPassword, message);
    };
    // Left on the broker before the panel comes: never sent to it.
    QCOMPARE(publish({command, "left", true, {}, {}}), QString());
    MqttClientConfig config = configOf(*m_broker, QStringLiteral("m"));
    config.subscriptions = {command};
    config.retainedOnSubscribing = false;
    MqttClient panel(config);
    Ear panelEar(panel);
    auto script = clientOf(*m_broker, QStringLiteral("script"), {QStringLiteral("duravel/m/reply/#")});
    Ear scriptEar(*script);
    QVERIFY(connectAndWait(panel));
    QVERIFY(connectAndWait(*script));

    // Published retained while the panel listens: still flagged so, with what the sender asked.
    QCOMPARE(publish({command, "live", true, QStringLiteral("duravel/m/reply/s1"), QByteArray("c\0-1", 4)}), QString());
    QCOMPARE(publish({command, "plain", false, {}, {}}), QString());
    QTRY_COMPARE_WITH_TIMEOUT(panelEar.heard.size(), 2, kWaitMs);
    QCOMPARE(panelEar.heard[0].payload, QByteArray("live"));
    QVERIFY(panelEar.heard[0].retained);
    QCOMPARE(panelEar.heard[0].responseTopic, QStringLiteral("duravel/m/reply/s1"));
    QCOMPARE(panelEar.heard[0].correlation, QByteArray("c\0-1", 4));
    QCOMPARE(panelEar.heard[1].payload, QByteArray("plain"));
    QVERIFY(!panelEar.heard[1].retained);
    QVERIFY(panelEar.heard[1].responseTopic.isEmpty());

    // The answer carries the Correlation Data back, also after waiting in the outbox.
    QVERIFY(panel.publish(QStringLiteral("duravel/m/reply/s1"), "answer", 1, false, QByteArray("c\0-1", 4)));
    QTRY_COMPARE_WITH_TIMEOUT(scriptEar.heard.size(), 1, kWaitMs);
    QCOMPARE(scriptEar.heard[0].correlation, QByteArray("c\0-1", 4));
    // A topic the library would refuse is refused at once rather than blocking what follows.
    QVERIFY(!panel.publish(QStringLiteral("duravel/m/reply/#"), "wild", 1, false));
    QVERIFY(panel.publish(QStringLiteral("duravel/m/reply/s1"), "after", 1, false));
    QTRY_COMPARE_WITH_TIMEOUT(scriptEar.heard.size(), 2, kWaitMs);
    QVERIFY(scriptEar.heard[1].correlation.isEmpty());
    QTest::qWait(200);
    QCOMPARE(panelEar.heard.size(), 2);
}

void TestMqttClient::leavesTheWillWhenGoneWithoutAWord()
{
    const QString status = paneltopics::status(QStringLiteral("w"));
    auto panel = clientOf(*m_broker, QStringLiteral("w"), {}, status);
    QVERIFY(connectAndWait(*panel));
    QVERIFY(panel->publish(status, "{\"online\":true}", 1, true));

    // A late subscriber finds the retained status, then hears the will when the panel is gone.
    auto late = clientOf(*m_broker, QStringLiteral("late"), {status});
    Ear lateEar(*late);
    QVERIFY(connectAndWait(*late));
    QTRY_VERIFY_WITH_TIMEOUT(lateEar.has(status, "{\"online\":true}", true), kWaitMs);
    panel.reset();
    // Retain As Published: flagged retained even as it is forwarded live.
    QTRY_VERIFY_WITH_TIMEOUT(lateEar.has(status, paneltopics::offline(), true), kWaitMs);

    // And the will stays, retained, for whoever comes later still.
    auto later = clientOf(*m_broker, QStringLiteral("later"), {status});
    Ear laterEar(*later);
    QVERIFY(connectAndWait(*later));
    QTRY_VERIFY_WITH_TIMEOUT(laterEar.has(status, paneltopics::offline(), true), kWaitMs);
}

void TestMqttClient::finishPublishesTheLastWordAndLeaves()
{
    const QString status = paneltopics::status(QStringLiteral("f"));
    const QString online = paneltopics::online(QStringLiteral("f"));
    auto panel = clientOf(*m_broker, QStringLiteral("f"), {}, online);
    QVERIFY(connectAndWait(*panel));
    QSignalSpy disconnected(panel.get(), &MqttTransport::disconnected);
    panel->finish({{status, "{\"quit\":true}"}, {online, "{\"online\":false,\"by\":\"quit\"}"}}, 2000);
    QVERIFY(!panel->isConnected());
    QVERIFY(!panel->publish(status, "after", 1, true));

    // Both retained, and the will not published over the last one.
    auto late = clientOf(*m_broker, QStringLiteral("late"), {status, online});
    Ear lateEar(*late);
    QVERIFY(connectAndWait(*late));
    QTRY_VERIFY_WITH_TIMEOUT(lateEar.has(status, "{\"quit\":true}", true), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(lateEar.has(online, "{\"online\":false,\"by\":\"quit\"}", true), kWaitMs);
    // Nor is it tried again once finished.
    QTest::qWait(200);
    QVERIFY(!panel->isConnected());
    QCOMPARE(disconnected.count(), 0);
}

void TestMqttClient::showsARefusalAndTriesAgain_data()
{
    QTest::addColumn<QString>("broker");    // real, closed (nothing listening), nowhere, mqtt3, silent
    QTest::addColumn<QByteArray>("password"); // null: none in the environment, and no keyring
    QTest::addColumn<QString>("reason");

    QTest::newRow("wrong password") << "real" << QByteArray("wrong") << "用户名或密码错误";
    QTest::newRow("no password anywhere") << "real" << QByteArray() << "用户名或密码错误";
    QTest::newRow("nothing listening") << "closed" << QByteArray("secret") << "代理拒绝连接";
    QTest::newRow("no such host") << "nowhere" << QByteArray("secret") << "找不到代理主机";
    QTest::newRow("a broker of MQTT 3.1.1 only") << "mqtt3" << QByteArray("secret") << "代理不支持 MQTT 5";
    QTest::newRow("a broker that never answers") << "silent" << QByteArray("secret") << "连接超时";
}

void TestMqttClient::showsARefusalAndTriesAgain()
{
    QFETCH(QString, broker);
    QFETCH(QByteArray, password);
    QFETCH(QString, reason);
    if (password.isNull())
        qunsetenv("DURAVEL_MQTT_PASSWORD");
    else
        qputenv("DURAVEL_MQTT_PASSWORD", password);

    // A broker that knows only MQTT 3.1.1 answers an MQTT 5 CONNECT with its own CONNACK:
    // "unacceptable protocol version".
    // A silent one takes the connection and says nothing.
    QTcpServer fake;
    QVERIFY(fake.listen(QHostAddress::LocalHost));
    connect(&fake, &QTcpServer::newConnection, this, [&fake, silent = broker == u"silent"] {
        QTcpSocket* socket = fake.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, silent] {
            socket->readAll();
            if (!silent)
                socket->write(QByteArray("\x20\x02\x00\x01", 4));
        });
    });
    MqttClientConfig config = configOf(*m_broker, QStringLiteral("r"));
    if (broker == u"closed") {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        config.broker.port = probe.serverPort(); // free again once the probe goes
    } else if (broker == u"nowhere") {
        config.broker.host = QStringLiteral("broker.invalid");
    } else if (broker == u"mqtt3" || broker == u"silent") {
        config.broker.port = fake.serverPort();
    }
    MqttClient panel(config);
    MqttStatusField field(panel, true);
    QSignalSpy connecting(&panel, &MqttTransport::connecting);
    QSignalSpy disconnected(&panel, &MqttTransport::disconnected);
    // What the field shows as each failure is told, before the next attempt replaces it.
    QStringList shown;
    connect(&panel, &MqttTransport::disconnected, this, [&] { shown << field.text(); });
    panel.start();
    // The silent broker is given up on after 15 s, and once is enough to tell.
    const int failures = broker == u"silent" ? 1 : 3;
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() >= failures, failures == 1 ? 20'000 : kWaitMs);
    QCOMPARE(disconnected.constLast().constFirst().toString(), reason);
    QTRY_VERIFY_WITH_TIMEOUT(connecting.count() >= failures + 1, kWaitMs);
    QVERIFY(!panel.isConnected());
    // Remote control is not told while the broker cannot reach the panel.
    QCOMPARE(shown.constLast(), QStringLiteral("MQTT 未连接：%1").arg(reason));
}

void TestMqttClient::reconnectsWhenTheBrokerReturnsAndStaysResponsive()
{
    auto panel = clientOf(*m_broker, QStringLiteral("b"), {paneltopics::command(QStringLiteral("b"))});
    MqttStatusField field(*panel, false);
    QVERIFY(connectAndWait(*panel));
    QCOMPARE(field.text(), QStringLiteral("MQTT 已连接"));
    QSignalSpy connected(panel.get(), &MqttTransport::connected);

    // The event loop keeps its pace while the broker is away: a timer goes on firing.
    QTimer beat;
    int beats = 0;
    connect(&beat, &QTimer::timeout, this, [&beats] { ++beats; });
    beat.start(20);
    m_broker->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isConnected(), kWaitMs);
    QVERIFY(!panel->publish(QStringLiteral("duravel/b/events"), "{}", 1, false));
    QTRY_VERIFY_WITH_TIMEOUT(field.text().startsWith(QStringLiteral("MQTT 未连接：")), kWaitMs);
    const int beatsBefore = beats;
    QTest::qWait(1000); // several attempts meet the stopped broker
    QVERIFY(beats > beatsBefore + 10);

    QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
    QTRY_VERIFY_WITH_TIMEOUT(panel->isConnected(), 35'000);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(field.text(), QStringLiteral("MQTT 已连接"));

    // Subscribed again on the new connection.
    auto script = clientOf(*m_broker, QStringLiteral("s"));
    Ear ear(*panel);
    QVERIFY(connectAndWait(*script));
    QVERIFY(script->publish(paneltopics::command(QStringLiteral("b")), "again", 1, false));
    QTRY_VERIFY_WITH_TIMEOUT(ear.has(QStringLiteral("duravel/b/command"), "again", false), kWaitMs);
}

void TestMqttClient::messagesTheBrokerNeverAcknowledgedGoOutOnTheNextConnection()
{
    MqttClientConfig config = configOf(*m_broker, QStringLiteral("e"));
    config.firstRetryMs = 1000; // the listener below is subscribed before the panel is back
    MqttClient panel(config);
    QVERIFY(connectAndWait(panel));

    // Handed over while the broker hangs, then the broker dies: nothing was acknowledged.
    m_broker->freeze();
    QVERIFY(panel.publish(QStringLiteral("duravel/e/events"), "first", 1, false));
    QVERIFY(panel.publish(QStringLiteral("duravel/e/events"), "second", 1, false));
    QTest::qWait(100);
    m_broker->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!panel.isConnected(), kWaitMs);

    QVERIFY2(m_broker->start(), qPrintable(m_broker->log()));
    auto listener = clientOf(*m_broker, QStringLiteral("l"), {QStringLiteral("duravel/e/events")});
    Ear ear(*listener);
    QVERIFY(connectAndWait(*listener));
    QTRY_VERIFY_WITH_TIMEOUT(panel.isConnected(), 35'000);
    QTRY_COMPARE_WITH_TIMEOUT(ear.heard.size(), 2, kWaitMs);
    QCOMPARE(ear.heard[0].payload, QByteArray("first"));
    QCOMPARE(ear.heard[1].payload, QByteArray("second"));
    QTest::qWait(200);
    QCOMPARE(ear.heard.size(), 2); // once each
}

void TestMqttClient::floodGetsOneReplyEachAndAtMostTwentyCarriedOut()
{
    const QString name = QStringLiteral("flood");
    auto panel = clientOf(*m_broker, name, {paneltopics::command(name)});
    qint64 steadyMs = 0; // stands still: the whole flood arrives within one second
    int carriedOut = 0;
    MqttBridge bridge(*panel, name, true,
                      {[] { return RemoteStatus(); },
                       [&](const remote::Command&) {
                           ++carriedOut;
                           return remote::Outcome();
                       }},
                      {[&] { return steadyMs; }, {}});
    // Heard after the bridge has taken each message in.
    qsizetype mostWaiting = 0;
    connect(panel.get(), &MqttTransport::messageReceived, this,
            [&] { mostWaiting = std::max(mostWaiting, bridge.waitingCommands()); });
    auto script = clientOf(*m_broker, QStringLiteral("script"), {paneltopics::reply(name)});
    Ear ear(*script);
    QVERIFY(connectAndWait(*panel));
    QVERIFY(connectAndWait(*script));

    // Near the largest a command may be: the panel reads them faster than it can judge them, and
    // a backlog builds.
    const QByteArray padding(60'000, ' ');
    const int sent = 1000;
    for (int i = 0; i < sent; ++i)
        QVERIFY(script->publish(paneltopics::command(name),
                                QByteArray(R"({"command":"run","id":)") + QByteArray::number(i) + padding + '}', 1, false));
    QTRY_COMPARE_WITH_TIMEOUT(ear.heard.size(), sent, 60'000);
    QTest::qWait(200);
    QCOMPARE(ear.heard.size(), sent);

    // One reply a command: its id kept, or null when it was answered unread.
    QSet<int> ids;
    int unread = 0;
    int done = 0;
    for (const Heard& reply : std::as_const(ear.heard)) {
        const QJsonObject answer = QJsonDocument::fromJson(reply.payload).object();
        done += answer.value("ok").toBool();
        if (!answer.value("ok").toBool())
            QCOMPARE(answer.value("error"), QJsonValue("命令过多：每秒最多 20 条"));
        if (answer.value("id").isNull())
            ++unread;
        else
            ids.insert(answer.value("id").toInt());
    }
    QCOMPARE(ids.size() + unread, sent);
    QCOMPARE(done, CommandGate::kMaxPerSecond);
    QCOMPARE(carriedOut, CommandGate::kMaxPerSecond);
    QVERIFY2(mostWaiting <= CommandInbox::kMaxWaiting, qPrintable(QString::number(mostWaiting)));

    // A second later the gate lets a command through again.
    steadyMs += 1000;
    QVERIFY(script->publish(paneltopics::command(name), R"({"command":"run","id":"after"})", 1, false));
    QTRY_VERIFY_WITH_TIMEOUT(ear.has(paneltopics::reply(name), R"({"id":"after","ok":true})", false), kWaitMs);
    QCOMPARE(carriedOut, CommandGate::kMaxPerSecond + 1);
}

void TestMqttClient::outboxHandsTheLibraryAFewAtATimeInOrder()
{
    MqttOutbox outbox;
    QByteArrayList handed;
    int lastMid = 0;
    bool takes = true;
    const MqttOutbox::Hand hand = [&](const QString&, const QByteArray& payload, const QByteArray&) -> std::optional<int> {
        if (!takes)
            return std::nullopt;
        handed << payload;
        return ++lastMid;
    };
    const auto numbers = [](int from, int to) {
        QByteArrayList list;
        for (int i = from; i <= to; ++i)
            list << QByteArray::number(i);
        return list;
    };
    for (int i = 0; i < 25; ++i) {
        outbox.add(QStringLiteral("duravel/o/reply"), QByteArray::number(i));
        outbox.handOver(hand);
    }
    QCOMPARE(handed, numbers(0, MqttOutbox::kHandedOver - 1));
    QCOMPARE(outbox.waiting(), 5);

    // Each acknowledgement lets the next one go.
    outbox.acknowledged(1);
    outbox.acknowledged(2);
    outbox.handOver(hand);
    QCOMPARE(handed.mid(20), numbers(20, 21));
    // A library that will not take one keeps it and those behind it waiting.
    takes = false;
    outbox.acknowledged(3);
    outbox.handOver(hand);
    QCOMPARE(outbox.waiting(), 3);

    // After a loss, what was never acknowledged goes first, then what waited.
    takes = true;
    outbox.connectionLost();
    handed.clear();
    outbox.handOver(hand);
    QCOMPARE(handed, numbers(3, 22));
    QCOMPARE(outbox.waiting(), 2);
}

void TestMqttClient::tlsTrustsOnlyTheBrokersNameAndAuthority_data()
{
    QTest::addColumn<QString>("trusted");   // the authority the panel is given
    QTest::addColumn<QString>("certified"); // the one name in the broker's certificate, signed by "lab"
    QTest::addColumn<QString>("host");      // as the panel's URL names the broker
    QTest::addColumn<QString>("refusal");   // empty: the connection is made

    QTest::newRow("its name, its authority") << "lab" << "localhost" << "localhost" << QString();
    QTest::newRow("another authority") << "stranger" << "localhost" << "localhost"
                                       << "self-signed certificate in certificate chain";
    QTest::newRow("another name") << "lab" << "elsewhere" << "localhost" << "hostname mismatch";
    QTest::newRow("an address the certificate does not name") << "lab" << "localhost" << "127.0.0.1"
                                                               << "IP address mismatch";
}

void TestMqttClient::tlsTrustsOnlyTheBrokersNameAndAuthority()
{
    QFETCH(QString, trusted);
    QFETCH(QString, certified);
    QFETCH(QString, host);
    QFETCH(QString, refusal);
    QTemporaryDir certificates;
    const QString folder = certificates.path();
    for (const QString& problem : {testcerts::makeAuthority(folder, QStringLiteral("lab")),
                                   testcerts::makeAuthority(folder, QStringLiteral("stranger")),
                                   testcerts::makeServer(folder, QStringLiteral("broker"), QStringLiteral("lab"), certified)})
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    MosquittoBroker broker(BrokerTlsFiles{certificates.filePath(QStringLiteral("lab.crt")),
                                          certificates.filePath(QStringLiteral("broker.crt")),
                                          certificates.filePath(QStringLiteral("broker.key"))});
    QVERIFY2(broker.start(), qPrintable(broker.log()));

    const QString topic = paneltopics::command(QStringLiteral("t"));
    MqttClientConfig config = configOf(broker, QStringLiteral("t"));
    QVERIFY(config.broker.tls);
    config.broker.host = host;
    config.caFile = certificates.filePath(trusted + QStringLiteral(".crt"));
    config.subscriptions = {topic};
    auto panel = std::make_unique<MqttClient>(config);
    Ear ear(*panel);
    QSignalSpy connecting(panel.get(), &MqttTransport::connecting);
    QSignalSpy connected(panel.get(), &MqttTransport::connected);
    QSignalSpy disconnected(panel.get(), &MqttTransport::disconnected);
    panel->start();
    if (refusal.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(panel->isConnected(), kWaitMs);
        QVERIFY(panel->publish(topic, "over TLS", 1, false));
        QTRY_VERIFY_WITH_TIMEOUT(ear.has(topic, "over TLS", false), kWaitMs);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() >= 2, kWaitMs);
    QCOMPARE(disconnected.constLast().constFirst().toString(), QStringLiteral("证书校验失败：%1").arg(refusal));
    QVERIFY(connecting.count() >= 2);
    QCOMPARE(connected.count(), 0);
    QVERIFY(!panel->isConnected());
}

void TestMqttClient::windowStartsTheBrokerFromSettingsAndCommandLine()
{
    TestHome home;
    const QString url = m_broker->url(QStringLiteral("panel"));
    SettingsFile(SettingsFile::defaultPath()).setValue(QStringLiteral("mqtt/url"), url);
    const auto stored = [] {
        SettingsFile file(SettingsFile::defaultPath());
        return mqttsettings::load(file).settings;
    };
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    QSignalSpy started(&window, &MainWindow::remoteStarted);
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("mqttStatus")));

    window.startRemote({std::nullopt, QStringLiteral("cli"), std::nullopt, true});
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.constLast().at(1).toString(), QStringLiteral("cli"));
    QCOMPARE(started.constLast().at(2).toBool(), true);
    QVERIFY(window.remoteTransport());
    QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QLabel*>(QStringLiteral("mqttStatus"))->text(),
                              QStringLiteral("MQTT 已连接 远程"), kWaitMs);
    // The command line's choices stay out of the file.
    QCOMPARE(stored(),
             (MqttSettings{url, {}, {}, false}));

    // The network dialog's OK keeps its settings and starts again with them alone.
    window.findChild<QAction*>(QStringLiteral("network"))->trigger();
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("networkDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("url"))->text(), url);
    dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("dialog"));
    dialog->accept();
    QCOMPARE(started.count(), 2);
    QCOMPARE(started.constLast().at(1).toString(), QStringLiteral("dialog"));
    QCOMPARE(started.constLast().at(2).toBool(), false);
    QCOMPARE(window.findChildren<QLabel*>(QStringLiteral("mqttStatus")).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QLabel*>(QStringLiteral("mqttStatus"))->text(),
                              QStringLiteral("MQTT 已连接"), kWaitMs);
    QCOMPARE(stored(),
             (MqttSettings{url, QStringLiteral("dialog"), {}, false}));

    // Emptied, the URL takes the panel off the broker.
    window.findChild<QAction*>(QStringLiteral("network"))->trigger();
    dialog = window.findChild<QDialog*>(QStringLiteral("networkDialog"));
    dialog->findChild<QLineEdit*>(QStringLiteral("url"))->clear();
    dialog->accept();
    QVERIFY(!window.remoteTransport());
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("mqttStatus")));
}

QTEST_MAIN(TestMqttClient)
#include "test_mqtt_client.moc"
