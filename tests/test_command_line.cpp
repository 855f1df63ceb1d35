#include "app/command_line.h"
#include "app/display_check.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

namespace {

QStringList withProgram(const QStringList& arguments)
{
    return QStringList{QStringLiteral("/usr/bin/duravel-panel")} + arguments;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void asksForWhatItNames_data();
    void asksForWhatItNames();
    void takesTheBrokerForThisRun_data();
    void takesTheBrokerForThisRun();
    void endsBeforeAnyWindow_data();
    void endsBeforeAnyWindow();
    void takesAReportsJournalAndSpan();
    void findsADisplayOnlyWhereOneIsNamed_data();
    void findsADisplayOnlyWhereOneIsNamed();
};

void TestCommandLine::asksForWhatItNames_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("port"); // null: none
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("historyFile"); // null: none
    QTest::addColumn<QString>("platform");    // null: none

    QTest::newRow("nothing") << QStringList{} << QString() << false << QString() << QString();
    QTest::newRow("port number") << QStringList{"--port", "3"} << "3" << false << QString() << QString();
    QTest::newRow("port device after =") << QStringList{"--port=/dev/ttyUSB0"} << "/dev/ttyUSB0" << false
                                         << QString() << QString();
    QTest::newRow("port as the prompt takes it") << QStringList{"--port", " 2.5 "} << " 2.5 " << false << QString()
                                                 << QString();
    QTest::newRow("history alone") << QStringList{"--history"} << QString() << true << QString() << QString();
    QTest::newRow("history of a file") << QStringList{"--history", "run.csv"} << QString() << true << "run.csv"
                                       << QString();
    QTest::newRow("file before the switch") << QStringList{"run.csv", "--history"} << QString() << true << "run.csv"
                                            << QString();
    QTest::newRow("toolkit platform") << QStringList{"-platform", "offscreen"} << QString() << false << QString()
                                      << "offscreen";
    QTest::newRow("toolkit options beside ours") << QStringList{"-style=fusion", "-reverse", "--port", "1"} << "1"
                                                 << false << QString() << QString();
}

void TestCommandLine::asksForWhatItNames()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, port);
    QFETCH(bool, history);
    QFETCH(QString, historyFile);
    QFETCH(QString, platform);

    const auto parsed = parseCommandLine(withProgram(arguments));
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        QFAIL(qPrintable(exit->text));
    const CommandLine& line = std::get<CommandLine>(parsed);
    QCOMPARE(line.port.value_or(QString()), port);
    QCOMPARE(line.port.has_value(), !port.isNull());
    QCOMPARE(line.history, history);
    QCOMPARE(line.historyFile.value_or(QString()), historyFile);
    QCOMPARE(line.historyFile.has_value(), !historyFile.isNull());
    QCOMPARE(line.platform.value_or(QString()), platform);
}

void TestCommandLine::takesTheBrokerForThisRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("url");  // null: none
    QTest::addColumn<QString>("name"); // null: none
    QTest::addColumn<QString>("ca");   // null: none
    QTest::addColumn<bool>("control");

    QTest::newRow("none") << QStringList{"--port", "1"} << QString() << QString() << QString() << false;
    QTest::newRow("all") << QStringList{"--mqtt", "mqtts://panel@broker.lab", "--mqtt-name", "pump-1", "--mqtt-ca",
                                        "/etc/lab-ca.pem", "--mqtt-control"}
                         << "mqtts://panel@broker.lab" << "pump-1" << "/etc/lab-ca.pem" << true;
    QTest::newRow("name alone, over the file's URL") << QStringList{"--mqtt-name=lab_2"} << QString() << "lab_2"
                                                     << QString() << false;
}

void TestCommandLine::takesTheBrokerForThisRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, ca);
    QFETCH(bool, control);

    const auto parsed = parseCommandLine(withProgram(arguments));
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        QFAIL(qPrintable(exit->text));
    const CommandLine& line = std::get<CommandLine>(parsed);
    QCOMPARE(line.mqttUrl.has_value(), !url.isNull());
    QCOMPARE(line.mqttUrl.value_or(QString()), url);
    QCOMPARE(line.mqttName.has_value(), !name.isNull());
    QCOMPARE(line.mqttName.value_or(QString()), name);
    QCOMPARE(line.mqttCaFile.has_value(), !ca.isNull());
    QCOMPARE(line.mqttCaFile.value_or(QString()), ca);
    QCOMPARE(line.mqttControl, control);
}

void TestCommandLine::endsBeforeAnyWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("pattern"); // what the text must hold

    const QString usage = QStringLiteral("Usage: duravel-panel \\[options\\] \\[FILE\\]");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "^" + usage + ".*--port <N\\|DEVICE>.*--history";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "^" + usage;
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "^duravel-panel \\d+\\.\\d+\\.\\d+\\n$";
    QTest::newRow("help before a toolkit option") << QStringList{"-platform", "xcb", "--help"} << 0 << "^" + usage;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2
                                    << "^duravel-panel: Unknown option 'bogus'.*" + usage;
    QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << "Unknown option 'x'.*" + usage;
    QTest::newRow("port without a value") << QStringList{"--port"} << 2 << "Missing value after '--port'.*" + usage;
    QTest::newRow("empty port") << QStringList{"--port", " "} << 2 << "--port needs a port number or a device";
    QTest::newRow("port and history") << QStringList{"--port", "1", "--history"} << 2
                                      << "--port and --history exclude each other";
    QTest::newRow("file without history") << QStringList{"run.csv"} << 2 << "A FILE is shown with --history";
    QTest::newRow("two files") << QStringList{"--history", "a.csv", "b.csv"} << 2 << "One FILE at most";
    QTest::newRow("help lists the broker's options")
        << QStringList{"--help"} << 0 << "--mqtt <URL>.*--mqtt-name <NAME>.*--mqtt-ca <FILE>.*--mqtt-control";
    QTest::newRow("bad broker URL") << QStringList{"--mqtt", "http://broker"} << 2
                                    << "^duravel-panel: --mqtt: MQTT 地址须以 mqtt:// 或 mqtts:// 开头.*" + usage;
    QTest::newRow("password in the URL, not repeated")
        << QStringList{"--mqtt", "mqtt://panel:hunter2@broker"} << 2 << "^(?!.*hunter2).*--mqtt: MQTT 地址中不能写密码";
    QTest::newRow("bad panel name") << QStringList{"--mqtt", "mqtt://broker", "--mqtt-name", "a/b"} << 2
                                    << "--mqtt-name: 面板名称无效";
    QTest::newRow("panel name with a final line end") << QStringList{"--mqtt", "mqtt://broker", "--mqtt-name", "ab\n"}
                                                      << 2 << "--mqtt-name: 面板名称中不能有空白或控制字符";
    QTest::newRow("panel name too long") << QStringList{"--mqtt", "mqtt://broker", "--mqtt-name", QString(70'000, QLatin1Char('n'))}
                                         << 2 << "--mqtt-name: 面板名称最多 64 个字符";
    QTest::newRow("broker URL with a line end") << QStringList{"--mqtt", "mqtt://host\n:1883"} << 2
                                                << "--mqtt: MQTT 地址中不能有空白或控制字符";
    QTest::newRow("broker with the history alone") << QStringList{"--history", "--mqtt-control"} << 2
                                                   << "--history shows a journal alone";
    QTest::newRow("help lists the report's options")
        << QStringList{"--help"} << 0 << "--report <JOURNAL>.*--output <FILE>.*--from <TIME>.*--to <TIME>";
    QTest::newRow("report without a journal") << QStringList{"--report"} << 2 << "Missing value after '--report'";
    QTest::newRow("a TIME that is not one") << QStringList{"--report", "r.csv", "--from", "2026-13-01T00:00:00"} << 2
                                            << "^duravel-panel: --from: 2026-13-01T00:00:00 is not a time.*" + usage;
    QTest::newRow("a TIME without seconds") << QStringList{"--report", "r.csv", "--to", "2026-12-12T14:05"} << 2
                                            << "--to: 2026-12-12T14:05 is not a time";
    QTest::newRow("span backwards") << QStringList{"--report", "r.csv", "--from", "2026-12-12T14:05:02", "--to",
                                                   "2026-12-12T14:05:01"} << 2 << "--from is after --to";
    QTest::newRow("output alone") << QStringList{"--output", "r.pdf"} << 2 << "--output, --from and --to go with --report";
    QTest::newRow("report with the history") << QStringList{"--report", "r.csv", "--history"} << 2
                                             << "--report makes a report alone";
}

void TestCommandLine::takesAReportsJournalAndSpan()
{
    const auto parsed = parseCommandLine(withProgram({"--report", "r.csv", "--output", "o.pdf", "--from",
                                                      "2026-12-12T14:05:01.123+08:00", "--to", "2026-12-12T14:05:01"}));
    QVERIFY(std::holds_alternative<CommandLine>(parsed));
    const CommandLine& line = std::get<CommandLine>(parsed);
    QCOMPARE(line.report, QStringLiteral("r.csv"));
    QCOMPARE(line.reportOutput, QStringLiteral("o.pdf"));
    // The journal's own form keeps its offset; the short one is local time.
    QCOMPARE(line.reportFromMs, QDateTime(QDate(2026, 12, 12), QTime(6, 5, 1, 123), QTimeZone::utc()).toMSecsSinceEpoch());
    QCOMPARE(line.reportToMs, QDateTime(QDate(2026, 12, 12), QTime(14, 5, 1)).toMSecsSinceEpoch());
}

void TestCommandLine::endsBeforeAnyWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, pattern);

    const auto parsed = parseCommandLine(withProgram(arguments));
    QVERIFY(std::holds_alternative<CommandLineExit>(parsed));
    const CommandLineExit& exit = std::get<CommandLineExit>(parsed);
    QCOMPARE(exit.status, status);
    const QRegularExpression expected(pattern, QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(expected.match(exit.text).hasMatch(), qPrintable(exit.text));
}

void TestCommandLine::findsADisplayOnlyWhereOneIsNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=value
    QTest::addColumn<bool>("display");

    QTest::newRow("nothing") << QStringList{} << QStringList{"HOME=/root"} << false;
    QTest::newRow("empty DISPLAY") << QStringList{} << QStringList{"DISPLAY="} << false;
    QTest::newRow("X") << QStringList{} << QStringList{"DISPLAY=:0"} << true;
    QTest::newRow("Wayland") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << true;
    QTest::newRow("platform by variable") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
    QTest::newRow("platform by argument") << QStringList{"-platform", "offscreen"} << QStringList{} << true;
    QTest::newRow("empty platform argument") << QStringList{"-platform", ""} << QStringList{} << false;
    QTest::newRow("X display by argument") << QStringList{"-display", ":1"} << QStringList{} << true;
}

void TestCommandLine::findsADisplayOnlyWhereOneIsNamed()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QSKIP("always a display here");
#else
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, display);

    QProcessEnvironment named;
    for (const QString& variable : environment)
        named.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    const auto parsed = parseCommandLine(withProgram(arguments));
    QVERIFY(std::holds_alternative<CommandLine>(parsed));
    QCOMPARE(hasDisplay(std::get<CommandLine>(parsed), named), display);
#endif
}

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
