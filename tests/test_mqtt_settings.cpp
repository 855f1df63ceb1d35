#include "support/fake_dialogs.h"

#include "panel/operator_messages.h"
#include "platform/settings_file.h"
#include "remote/mqtt_settings.h"
#include "remote/mqtt_url.h"
#include "remote/network_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The certificate chooser as the window hands it over, answered from the script.
NetworkDialog::ChooseFile chooserOf(FakeDialogs& dialogs)
{
    return [&dialogs](const QString& title, const QString& current, const QString& filter) {
        return dialogs.openFileName(title, current, filter);
    };
}

} // namespace

Q_DECLARE_METATYPE(BrokerUrl)

class TestMqttSettings : public QObject {
    Q_OBJECT
private slots:
    void readsABrokerUrl_data();
    void readsABrokerUrl();
    void refusesWhatIsNoBrokerUrl_data();
    void refusesWhatIsNoBrokerUrl();
    void namesAPanel_data();
    void namesAPanel();
    void defaultsToTheHostName();
    void keepsTheGroupAndTellsBrokenValuesUntilFixed();
    void letsTheCommandLineOverrideForTheRun();
    void networkDialogKeepsNothingBad();
    void networkDialogAcceptsGoodSettings();
};

void TestMqttSettings::readsABrokerUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<BrokerUrl>("url");

    QTest::newRow("plain, default port") << "mqtt://broker.lab" << BrokerUrl{false, {}, "broker.lab", 1883};
    QTest::newRow("tls, default port") << "mqtts://broker.lab/" << BrokerUrl{true, {}, "broker.lab", 8883};
    QTest::newRow("user and port") << "mqtt://panel@10.0.0.5:1884" << BrokerUrl{false, "panel", "10.0.0.5", 1884};
    QTest::newRow("IPv6 in brackets") << "mqtts://[::1]:8884" << BrokerUrl{true, {}, "::1", 8884};
    QTest::newRow("scheme in capitals") << "MQTT://Broker" << BrokerUrl{false, {}, "Broker", 1883};
    QTest::newRow("user escaped, logged in decoded") << "mqtt://lab%2Fpump%40%E6%B3%B5@broker"
                                                     << BrokerUrl{false, "lab/pump@泵", "broker", 1883};
}

void TestMqttSettings::readsABrokerUrl()
{
    QFETCH(QString, text);
    QFETCH(BrokerUrl, url);
    const auto parsed = mqtturl::parse(text);
    if (const auto* problem = std::get_if<QString>(&parsed))
        QFAIL(qPrintable(*problem));
    QVERIFY(std::get<BrokerUrl>(parsed) == url);
}

void TestMqttSettings::refusesWhatIsNoBrokerUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // a part of it

    QTest::newRow("empty") << "" << "mqtt://";
    QTest::newRow("another scheme") << "http://broker" << "mqtt://";
    QTest::newRow("no host") << "mqtt://" << "主机名";
    QTest::newRow("user without host") << "mqtt://panel@" << "主机名";
    QTest::newRow("password") << "mqtt://panel:hunter2@broker" << "不能写密码";
    QTest::newRow("empty password") << "mqtt://panel:@broker" << "不能写密码";
    QTest::newRow("empty user") << "mqtt://@broker" << "用户名";
    QTest::newRow("path") << "mqtt://broker/topic" << "路径";
    QTest::newRow("query") << "mqtt://broker?x=1" << "路径";
    QTest::newRow("port zero") << "mqtt://broker:0" << "端口";
    QTest::newRow("port too big") << "mqtt://broker:65536" << "端口";
    QTest::newRow("port not a number") << "mqtt://broker:abc" << "端口";
    QTest::newRow("empty port") << "mqtt://broker:" << "端口";
    QTest::newRow("bare IPv6") << "mqtt://::1" << "方括号";
    QTest::newRow("brackets around a name") << "mqtt://[broker]" << "IPv6";
    QTest::newRow("unclosed bracket") << "mqtt://[::1" << "]";
    QTest::newRow("underscore in the host") << "mqtt://my_broker" << "主机名";
    QTest::newRow("blank in the host") << "mqtt://my broker" << "空白";
    QTest::newRow("blanks around") << " mqtt://broker " << "空白";
    QTest::newRow("line end before the port") << "mqtt://host\n:1883" << "空白";
    QTest::newRow("line end in the brackets") << "mqtt://u@[::1\n]:1883" << "空白";
    QTest::newRow("line end at the end") << "mqtt://host\n" << "空白";
    QTest::newRow("a zero-width space in the user") << "mqtt://pa\u200Bnel@host" << "空白";
    QTest::newRow("blank before a password") << "mqtt:// u:hunter2@host" << "空白";
    QTest::newRow("an escaped password") << "mqtt://us%3Ahunter2@host" << "不能写密码";
    QTest::newRow("an escape of one digit") << "mqtt://us%4@host" << "用户名";
    QTest::newRow("an escape not hexadecimal") << "mqtt://us%zz@host" << "用户名";
    QTest::newRow("an escaped line end") << "mqtt://us%0A@host" << "用户名";
    QTest::newRow("an escape that is not UTF-8") << "mqtt://us%E9@host" << "用户名";
    QTest::newRow("a zone in the brackets") << "mqtt://[fe80::1%eth0]" << "IPv6";
}

void TestMqttSettings::refusesWhatIsNoBrokerUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const auto parsed = mqtturl::parse(text);
    QVERIFY(std::holds_alternative<QString>(parsed));
    const QString problem = std::get<QString>(parsed);
    QVERIFY2(problem.contains(message), qPrintable(problem));
    QVERIFY(!problem.contains(QLatin1String("hunter2")));
}

void TestMqttSettings::namesAPanel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("letters, digits, - and _") << "Pump-3_b" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a topic level") << "a/b" << false;
    QTest::newRow("a wildcard") << "a+" << false;
    QTest::newRow("a blank") << "a b" << false;
    QTest::newRow("not ASCII") << "泵" << false;
    QTest::newRow("a final line end") << "ab\n" << false;
    QTest::newRow("a zero-width space") << "a\u200Bb" << false;
    QTest::newRow("64 characters") << QString(64, QLatin1Char('n')) << true;
    QTest::newRow("65 characters") << QString(65, QLatin1Char('n')) << false;
    QTest::newRow("70,000 characters") << QString(70'000, QLatin1Char('n')) << false;
}

void TestMqttSettings::namesAPanel()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(mqtturl::nameProblem(name).isEmpty(), valid);
}

void TestMqttSettings::defaultsToTheHostName()
{
    QCOMPARE(mqtturl::defaultName(QStringLiteral("lab-pc_2.chem.example.org")), QStringLiteral("lab-pc_2"));
    QCOMPARE(mqtturl::defaultName(QStringLiteral("泵 room")), QStringLiteral("--room"));
    QVERIFY(mqtturl::nameProblem(mqtturl::defaultName(QString())).isEmpty());
}

void TestMqttSettings::keepsTheGroupAndTellsBrokenValuesUntilFixed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panel.conf"));
    {
        SettingsFile file(path);
        QCOMPARE(mqttsettings::load(file).settings, MqttSettings{});
        const MqttSettings kept{QStringLiteral("mqtts://panel@broker.lab"), QStringLiteral("pump-1"),
                                QStringLiteral("/etc/lab-ca.pem"), true};
        QVERIFY(!mqttsettings::save(kept, file));
        QCOMPARE(mqttsettings::load(file).settings, kept);
        QVERIFY(mqttsettings::load(file).problems.isEmpty());
        file.setValue(QStringLiteral("mqtt/url"), QStringLiteral("mqtt://panel:hunter2@broker.lab"));
        file.setValue(QStringLiteral("mqtt/name"), QStringLiteral("a b") + QString(100, QLatin1Char('c')));
        file.setValue(QStringLiteral("mqtt/control"), QStringLiteral("yes"));
    }
    // Told at every start until fixed: the file keeps what the person wrote, the box never
    // repeats the URL, which may hold a password.
    for (int start = 0; start < 2; ++start) {
        SettingsFile file(path);
        const mqttsettings::Loaded loaded = mqttsettings::load(file);
        QCOMPARE(loaded.settings, (MqttSettings{{}, {}, QStringLiteral("/etc/lab-ca.pem"), false}));
        QCOMPARE(loaded.problems,
                 (QStringList{QStringLiteral("url：MQTT 地址中不能写密码；密码请在“联网…”中输入，或放在环境变量 "
                                             "DURAVEL_MQTT_PASSWORD 中，使用默认值 无（不连接代理）"),
                              QStringLiteral("name=a b") + QString(37, QLatin1Char('c'))
                                  + QStringLiteral("…：面板名称中不能有空白或控制字符，使用默认值 主机名 %1")
                                        .arg(mqttsettings::effectiveName({})),
                              QStringLiteral("control=yes：应为 true 或 false，使用默认值 false")}));
        QVERIFY(!loaded.problems.join(QString()).contains(QStringLiteral("hunter2")));
    }
    QFile text(path);
    QVERIFY(text.open(QIODevice::ReadOnly));
    QVERIFY(text.readAll().contains("hunter2"));
}

void TestMqttSettings::letsTheCommandLineOverrideForTheRun()
{
    const MqttSettings stored{QStringLiteral("mqtt://broker"), QStringLiteral("pump-1"), QStringLiteral("ca.pem"), false};
    QCOMPARE(mqttsettings::withOverrides(stored, {}), stored);
    const MqttOverrides overrides{QStringLiteral("mqtt://other"), std::nullopt, QStringLiteral(""), true};
    QCOMPARE(mqttsettings::withOverrides(stored, overrides),
             (MqttSettings{QStringLiteral("mqtt://other"), QStringLiteral("pump-1"), QString(), true}));
    QCOMPARE(mqttsettings::effectiveName(stored), QStringLiteral("pump-1"));
    QVERIFY(mqtturl::nameProblem(mqttsettings::effectiveName({})).isEmpty());
}

void TestMqttSettings::networkDialogKeepsNothingBad()
{
    FakeDialogs dialogs;
    NetworkDialog dialog(MqttSettings{}, false, chooserOf(dialogs));
    OperatorMessages messages(dialogs);
    connect(&dialog, &NetworkDialog::refused, &messages, &OperatorMessages::badNetworkEntry);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    const struct {
        const char* url;
        const char* name;
        const char* password;
        const char* message;
    } cases[] = {
        {"mqtt://panel:hunter2@broker", "", "", "不能写密码"},
        {"mqtt://broker", "a/b", "", "面板名称无效"},
        {"mqtt://broker", "", "secret", "用户名"},
    };
    for (const auto& c : cases) {
        dialog.findChild<QLineEdit*>(QStringLiteral("url"))->setText(QString::fromUtf8(c.url));
        dialog.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QString::fromUtf8(c.name));
        dialog.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QString::fromUtf8(c.password));
        dialogs.messages.clear();
        dialog.accept();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.constFirst().text.contains(QString::fromUtf8(c.message)),
                 qPrintable(dialogs.messages.constFirst().text));
        QVERIFY(!dialogs.messages.constFirst().text.contains(QLatin1String("hunter2")));
        QCOMPARE(dialogs.messages.constFirst().title, QStringLiteral("联网"));
    }
    QCOMPARE(accepted.count(), 0);
}

void TestMqttSettings::networkDialogAcceptsGoodSettings()
{
    FakeDialogs dialogs;
    const MqttSettings stored{QStringLiteral("mqtt://broker"), {}, {}, false};
    NetworkDialog dialog(stored, true, chooserOf(dialogs));
    QCOMPARE(dialog.objectName(), QStringLiteral("networkDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("联网"));
    QCOMPARE(dialog.settings(), stored);
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("password"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    dialogs.answerFile(QStringLiteral("/etc/lab/ca.pem"));
    dialog.findChild<QPushButton*>(QStringLiteral("chooseCaFile"))->click();
    dialog.findChild<QLineEdit*>(QStringLiteral("url"))->setText(QStringLiteral("mqtts://panel@broker.lab"));
    dialog.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("pump-2"));
    dialog.findChild<QCheckBox*>(QStringLiteral("control"))->setChecked(true);
    password->setText(QStringLiteral("secret"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.accept();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(dialog.settings(), (MqttSettings{QStringLiteral("mqtts://panel@broker.lab"), QStringLiteral("pump-2"),
                                              QStringLiteral("/etc/lab/ca.pem"), true}));
    QCOMPARE(dialog.password(), QStringLiteral("secret"));
}

QTEST_MAIN(TestMqttSettings)
#include "test_mqtt_settings.moc"
