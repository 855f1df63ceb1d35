#include "events/frames.h"
#include "history/history_model.h"
#include "history/history_window.h"
#include "panel/main_window.h"
#include "panel/plot_windows.h"
#include "platform/picture_box.h"
#include "platform/settings_file.h"
#include "platform/serial_port.h"
#include "platform/stop_signals.h"
#include "support/fake_dialogs.h"
#include "support/menu_bar.h"
#include "support/pty_pair.h"
#include "support/test_home.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

template <typename T = QWidget>
T* child(QObject& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

// The port command from the menu, answered with the pseudo-terminal's device.
void openPort(MainWindow& window, FakeDialogs& dialogs, const PtyPair& pty)
{
    window.show();
    dialogs.answer(pty.device());
    barEntry(window, "Communication")->trigger();
}

QString caption(QObject& window, const char* name)
{
    return child<QLabel>(window, name)->text();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startsInThePortClosedState();
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void keypadHasSixteenKeysWithThreeZeroes();
    void portCommandFromTheMenuPollsAndShowsReplies();
    void rightButtonPopupOnlyOnTheSurfaceOnceThePortIsOpen();
    void closingTheWindowClosesThePort();
    void statusBarNamesThePumpKeyedSetpointsAddress();
    void stopSignalsAreHeardWhileAModalBoxWaits();
    void badSettingsAreToldInOneBoxAtEveryStart();
    void historyHearsTheSessionFromItsFirstEntry();
    void plotsModuleLoadedOrToldWhyNot();
};

void TestMainWindow::startsInThePortClosedState()
{
    FakeDialogs dialogs;
    MainWindow window(&dialogs);

    QCOMPARE(window.windowTitle(), QStringLiteral("Duravel(KVR6718)V2.0"));
    QCOMPARE(caption(window, "LcurrP"), QStringLiteral("00.0"));
    QCOMPARE(caption(window, "LsetP"), QStringLiteral("02.0"));
    QCOMPARE(caption(window, "LsetF"), QStringLiteral("00.0"));
    QCOMPARE(caption(window, "Lstate"), QStringLiteral("     STOP"));
    QCOMPARE(caption(window, "LSetState"), QString());
    for (const char* name : {"lhour", "lmin", "lsed", "Label1", "Label2", "Label3"})
        QVERIFY2(child(window, name)->isHidden(), name);
    for (const char* name : {"file", "settime", "Pump", "seting"})
        QVERIFY2(!barEntry(window, name)->isEnabled(), name);
    QVERIFY(!child<QMenu>(window, "rightkey")->isEnabled());
    QVERIFY(barEntry(window, "Communication")->isEnabled());
    QVERIFY(barEntry(window, "help")->isEnabled());
    QVERIFY(!findBarEntry(window, "rightkey"));
    auto* Timer1 = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* Timer2 = window.findChild<QTimer*>(QStringLiteral("Timer2"));
    QCOMPARE(Timer1->interval(), 1000);
    QVERIFY(!Timer1->isActive());
    QCOMPARE(Timer2->interval(), 1500);
    QVERIFY(!Timer2->isActive());
    QCOMPARE(window.centralWidget()->size(), QSize(727, 502));
}

void TestMainWindow::controlsSitAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("LcurrP") << "LcurrP" << QRect(528, 40, 41, 25);
    QTest::newRow("LsetP") << "LsetP" << QRect(528, 64, 41, 25);
    QTest::newRow("LsetF") << "LsetF" << QRect(528, 88, 41, 25);
    QTest::newRow("LSetState") << "LSetState" << QRect(448, 112, 81, 25);
    QTest::newRow("Lstate") << "Lstate" << QRect(528, 112, 88, 25);
    QTest::newRow("lsed") << "lsed" << QRect(136, 0, 41, 25);
    QTest::newRow("Cmd1") << "Cmd1" << QRect(491, 144, 41, 25);
    QTest::newRow("Cmd9") << "Cmd9" << QRect(491, 208, 41, 25);
    QTest::newRow("Cmdl") << "Cmdl" << QRect(448, 240, 41, 25);
    QTest::newRow("Cmds") << "Cmds" << QRect(579, 240, 41, 25);
    QTest::newRow("Picture1") << "Picture1" << QRect(40, 312, 665, 145);
}

void TestMainWindow::controlsSitAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    QWidget* control = window.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), window.centralWidget());
    QCOMPARE(control->geometry(), place);
}

void TestMainWindow::keypadHasSixteenKeysWithThreeZeroes()
{
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    const auto keys = window.centralWidget()->findChildren<QAbstractButton*>();
    QCOMPARE(keys.size(), 16);
    QList<int> zeroMembers;
    for (QAbstractButton* key : keys) {
        QVERIFY(key->text().isEmpty());
        if (key->objectName() == QLatin1String("Cmd0"))
            zeroMembers << key->property("index").toInt();
    }
    std::sort(zeroMembers.begin(), zeroMembers.end());
    QCOMPARE(zeroMembers, (QList<int>{0, 1, 13}));
}

void TestMainWindow::portCommandFromTheMenuPollsAndShowsReplies()
{
    PtyPair pty;
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    dialogs.answer(pty.device());
    QElapsedTimer clock;
    clock.start();
    barEntry(window, "Communication")->trigger();

    for (const char* name : {"file", "settime", "Pump", "seting"})
        QVERIFY2(barEntry(window, name)->isEnabled(), name);
    QVERIFY(child<QMenu>(window, "rightkey")->isEnabled());

    // Two polls, each about 1500 ms after the one before; the bounds are wide for busy machines.
    QCOMPARE(pty.readAtLeast(9, 5000), frames::kPoll);
    const qint64 first = clock.restart();
    QCOMPARE(pty.readAtLeast(9, 5000), frames::kPoll);
    const qint64 second = clock.elapsed();
    QVERIFY2(first >= 1400 && first < 3000, qPrintable(QString::number(first)));
    QVERIFY2(second >= 1400 && second < 3000, qPrintable(QString::number(second)));

    pty.write("Q00N01.5YQ00P01.0Y");
    pty.write("Q00L1");
    pty.write("2.3Y");
    QTRY_COMPARE(caption(window, "LsetF"), QStringLiteral("12.3"));
    QCOMPARE(caption(window, "LcurrP"), QStringLiteral("01.5"));
    QCOMPARE(caption(window, "LsetP"), QStringLiteral("01.0"));
}

void TestMainWindow::rightButtonPopupOnlyOnTheSurfaceOnceThePortIsOpen()
{
    PtyPair pty;
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* rightkey = child<QMenu>(window, "rightkey");
    QWidget* surface = window.centralWidget();
    const QPoint empty(300, 200);

    QTest::mousePress(surface, Qt::RightButton, {}, empty);
    QTest::qWait(50);
    QVERIFY(!rightkey->isVisible());

    dialogs.answer(pty.device());
    barEntry(window, "Communication")->trigger();
    QTest::mousePress(surface, Qt::LeftButton, {}, empty);
    QTest::mousePress(child(window, "LcurrP"), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(child(window, "Picture1"), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(child(window, "Cmd5"), Qt::RightButton, {}, QPoint(5, 5));
    QTest::qWait(50);
    QVERIFY(!rightkey->isVisible());

    QTest::mousePress(surface, Qt::RightButton, {}, empty);
    QTRY_VERIFY(rightkey->isVisible());
    QStringList items;
    for (QAction* action : rightkey->actions())
        items << action->objectName() + QLatin1Char('=') + action->text();
    QCOMPARE(items, (QStringList{"rrun=运行", "rstop=停止"}));
    rightkey->close();
}

void TestMainWindow::closingTheWindowClosesThePort()
{
    PtyPair pty;
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    openPort(window, dialogs, pty);
    auto* MSComm1 = window.findChild<SerialPort*>(QStringLiteral("MSComm1"));
    QVERIFY(MSComm1->isOpen());

    QVERIFY(window.close());
    QVERIFY(!MSComm1->isOpen());

    // Closing without ever opening a port does no harm.
    MainWindow unopened(&dialogs);
    unopened.show();
    QVERIFY(unopened.close());
}

void TestMainWindow::statusBarNamesThePumpKeyedSetpointsAddress()
{
    PtyPair pty;
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    openPort(window, dialogs, pty);
    auto* field = child<QLabel>(window, "pumpNumberStatus");
    QVERIFY(field->isHidden());
    for (const auto& [answer, shown] : {std::pair{"7", "泵号 07"}, std::pair{"42", "泵号 42"}, std::pair{"abc", "泵号 42"}}) {
        dialogs.answer(QString::fromLatin1(answer));
        child<QAction>(window, "Pump_NO")->trigger();
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), QString::fromUtf8(shown));
    }
    dialogs.answer(QStringLiteral("0"));
    child<QAction>(window, "Pump_NO")->trigger();
    QVERIFY(field->isHidden());
}

void TestMainWindow::stopSignalsAreHeardWhileAModalBoxWaits()
{
    StopSignals stopSignals;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("通信错误"), QStringLiteral("…"), QMessageBox::Ok);
    QByteArray heard;
    QObject::connect(&stopSignals, &StopSignals::received, &box, [&](const QByteArray& name) {
        heard = name;
        box.done(0);
    });
    QTimer::singleShot(50, [] { std::raise(SIGTERM); });
    box.exec();
    QCOMPARE(heard, QByteArray("SIGTERM"));
}

void TestMainWindow::badSettingsAreToldInOneBoxAtEveryStart()
{
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", configHome);
        qputenv("XDG_DATA_HOME", dataHome);
    });
    TestHome home;
    const QString path = SettingsFile::defaultPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray contents = "; the lab's panel\n[alarms]\nlow_mpa=abc\nhigh_percent=300\n\n"
                                "[mqtt]\nurl=mqtt://op:secret@broker.lab\n\n[folders]\nlast=runs\n\n"
                                "[report]\nafter_program=maybe\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    // The next start tells them again: the file is left as the person wrote it.
    for (int start = 1; start <= 2; ++start) {
        FakeDialogs dialogs;
        MainWindow window(&dialogs);
        window.startRemote({});
        QVERIFY(dialogs.messages.isEmpty()); // once every reader has had its say
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("设置"));
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("设置文件中有无效的值，改正之前每次启动都会提示：\n"
                                "high_percent=300：应为 0（关闭）或 50 到 100 的整数，使用默认值 90\n"
                                "low_mpa=abc：不是数字，使用默认值 0（关闭）\n"
                                "last=runs：不是绝对路径，使用默认值 无（从文档文件夹开始）\n"
                                "after_program=maybe：应为 true 或 false，使用默认值 true\n"
                                "url：MQTT 地址中不能写密码；密码请在“联网…”中输入，或放在环境变量 "
                                "DURAVEL_MQTT_PASSWORD 中，使用默认值 无（不连接代理）"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
}

// The plots' module is loaded after the window's first paint or for the first window that wants
// it; the entries the journal took before it reach the history all the same.
void TestMainWindow::historyHearsTheSessionFromItsFirstEntry()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    // Never painted: the line's opening is journaled while the module is not loaded yet.
    PtyPair pty;
    dialogs.answer(pty.device());
    barEntry(window, "Communication")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return caption(window, "lineStatus").endsWith(QStringLiteral("已连接")); }, 5000));
    const qint64 opened = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(!window.findChild<HistoryWindow*>());

    window.findChild<QAction*>(QStringLiteral("history"))->trigger();
    auto* history = window.findChild<HistoryWindow*>(QStringLiteral("historyWindow"));
    QVERIFY(history);
    const HistoryModel& model = *history->shownModel();
    QVERIFY(model.firstMs());
    QVERIFY(*model.firstMs() >= before);
    QVERIFY(*model.firstMs() <= opened);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestMainWindow::plotsModuleLoadedOrToldWhyNot()
{
#if DURAVEL_PLOTS_MODULE
    QTemporaryDir empty;
    const auto missing = plotmodule::loadFrom(empty.path());
    QVERIFY(std::holds_alternative<QString>(missing));
    QVERIFY2(std::get<QString>(missing).startsWith(QStringLiteral("找不到曲线与打印模块 ")),
             qPrintable(std::get<QString>(missing)));

    QTemporaryDir broken;
    QFile notAModule(broken.filePath(QStringLiteral("duravel-plots.so")));
    QVERIFY(notAModule.open(QIODevice::WriteOnly));
    notAModule.write("not a library");
    notAModule.close();
    const auto unloadable = plotmodule::loadFrom(broken.path());
    QVERIFY(std::holds_alternative<QString>(unloadable));
    QVERIFY(std::get<QString>(unloadable).startsWith(QStringLiteral("曲线与打印模块无法载入：")));

    // The module the build put beside the programs, every symbol bound as the panel loads it.
    const auto found = plotmodule::loadFrom(QCoreApplication::applicationDirPath());
    QVERIFY2(std::holds_alternative<PlotModule*>(found),
             qPrintable(std::holds_alternative<QString>(found) ? std::get<QString>(found) : QString()));
#else
    QSKIP("the plots are linked into the program");
#endif
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
