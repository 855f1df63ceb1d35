#include "panel/main_window.h"

#include "alarms/alarm_beeper.h"
#include "alarms/alarm_settings.h"
#include "alarms/alarm_settings_dialog.h"
#include "alarms/alarm_status.h"
#include "alarms/alarm_window.h"
#include "alarms/pump_alarms.h"
#include "artwork/artwork.h"
#include "events/pump_run_state.h"
#include "events/pumped_volume.h"
#include "chart/trend_chart.h"
#include "history/history_model.h"
#include "history/history_window.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal/previous_session.h"
#include "journal/run_log.h"
#include "link/command_writer.h"
#include "link/port_connection.h"
#include "link/pump_link.h"
#include "link/stop_keeper.h"
#include "panel/about_window.h"
#include "app/program.h"
#include "program/program_clock.h"
#include "program/program_listener.h"
#include "program/program_runner.h"
#include "program/program_texts.h"
#include "program/program_window.h"
#include "panel/key_button.h"
#include "panel/keypad.h"
#include "panel/menus.h"
#include "panel/operator_messages.h"
#include "panel/port_prompt.h"
#include "panel/quit_trace.h"
#include "panel/run_stop.h"
#include "panel/setpoint_prompts.h"
#include "panel/status_fields.h"
#include "panel/surface.h"
#include "panel/value_labels.h"
#include "platform/picture_box.h"
#include "platform/qt_dialogs.h"
#include "platform/serial_port.h"
#include "platform/settings_file.h"
#include "platform/twips.h"
#include "records/record_file.h"
#include "records/record_viewer.h"
#include "records/test_print.h"
#include "remote/mqtt_client.h"
#include "remote/mqtt_password.h"
#include "remote/mqtt_status_field.h"
#include "remote/network_dialog.h"
#include "remote/panel_topics.h"
#include "remote/mqtt_bridge.h"
#include "remote/remote_commands.h"
#include "remote/status_source.h"
#include "runtimer/run_timer.h"
#include "runtimer/timed_run_restart.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QTimer>

MainWindow::MainWindow(Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_ownDialogs(dialogs ? nullptr : std::make_unique<QtDialogs>(this))
    , m_dialogs(dialogs ? *dialogs : *m_ownDialogs)
    , m_settings(std::make_unique<SettingsFile>(SettingsFile::defaultPath()))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Duravel(KVR6718)V2.0"));
    setWindowIcon(artwork::windowIcon());

    m_surface = new Surface(artwork::background(), this);
    m_surface->setObjectName(QStringLiteral("Form1Surface"));
    m_surface->setFixedSize(twipsToPixels(10905), twipsToPixels(7530));
    setCentralWidget(m_surface);
    m_controls = buildControls(*m_surface);
    m_menus = std::make_unique<Menus>(*this);

    m_runClockTimer = new QTimer(this);
    m_runClockTimer->setObjectName(QStringLiteral("Timer1"));
    m_runClockTimer->setTimerType(Qt::PreciseTimer);
    m_pollTimer = new QTimer(this);
    m_pollTimer->setObjectName(QStringLiteral("Timer2"));
    m_pollTimer->setTimerType(Qt::PreciseTimer);
    m_serialPort = new SerialPort(this);
    m_serialPort->setObjectName(QStringLiteral("MSComm1"));

    startUp();
    makeHandlers();
    // The journal hears every pump event first, so that what the others do about an event (an
    // alarm, a stop frame) is journaled after it.
    wireJournal();
    wireLink();
    wireOperatorCommands();
    wireRunTimer();
    wireRecords();
    wireAlarms();
    wireRemote();
    connect(m_surface, &Surface::rightButtonPressed, this, &MainWindow::popup);
    judgePreviousSession();

    move(twipsToPixels(2025), twipsToPixels(2115));
}

MainWindow::~MainWindow() = default;

void MainWindow::startUp()
{
    m_menus->enableLineMenus(false);
    m_runClockTimer->setInterval(1000);
    m_runClockTimer->stop();
    m_pollTimer->setInterval(kPollIntervalMs);
    m_pollTimer->stop();
    for (QLabel* label : std::as_const(m_controls.runClock))
        label->setVisible(false);
}

void MainWindow::makeHandlers()
{
    m_pumpLink = new PumpLink(*m_serialPort, portIdentity, this);
    m_portConnection = new PortConnection(*m_pumpLink, *m_pollTimer, this);
    m_messages = new OperatorMessages(m_dialogs, this);
    m_stopKeeper = new StopKeeper(*m_pumpLink, this);
    m_runState = new PumpRunState(this);
    const auto writer = [this](pump::Origin origin) {
        return std::make_unique<CommandWriter>(*m_pumpLink, *m_stopKeeper, origin);
    };
    m_keypadWriter = writer(pump::Origin::Keypad);
    m_promptWriter = writer(pump::Origin::Prompt);
    m_runStopWriter = writer(pump::Origin::RunStop);
    m_timedRunWriter = writer(pump::Origin::TimedRun);
    m_programWriter = writer(pump::Origin::Program);
    m_autoStopWriter = writer(pump::Origin::AutoStop);
    m_remoteWriter = writer(pump::Origin::Remote);
    m_alarms = new PumpAlarms(this);
    m_programClock = std::make_unique<SteadyClock>();
    m_pumpedVolume = std::make_unique<PumpedVolume>();
    const auto pumpNumber = [this] { return qint64(m_pumpSelection.Set_Pump_NO); };
    m_programRunner = new ProgramRunner(*m_programClock, *m_programWriter, pumpNumber,
                                        [volume = m_pumpedVolume.get()] { return volume->lastReportedFlow(); }, this);
    m_programListener = std::make_unique<ProgramListener>(*m_programRunner);
    m_statusSource = std::make_unique<StatusSource>(QString::fromLatin1(::program::kVersion), *m_alarms,
                                                    *m_programRunner, *m_runState);
    // The run timer is made below: asked through the window when a command comes.
    m_remoteCommands = std::make_unique<RemoteCommands>(*m_remoteWriter, m_alarms->list(), *m_programRunner,
                                                        [this] { return m_runTimer->isOn(); });

    m_keypad = std::make_unique<Keypad>(*m_controls.LsetF, *m_controls.LsetP, *m_controls.LSetState,
                                        m_pumpSelection, *m_keypadWriter, m_dialogs);
    m_valueLabels = std::make_unique<ValueLabels>(
        *m_controls.LcurrP, *m_controls.LsetP, *m_controls.LsetF, [keypad = m_keypad.get()] { return keypad->entry(); },
        [alarms = m_alarms](frames::Code code, const QString& shown) { return alarms->confirmed(code, shown); });
    // The chart's set-up is the last step of start-up; no reply can reach the chart before it.
    m_trendChart = std::make_unique<TrendChart>(*m_controls.Picture1);
    m_trendChart->setUp();
    m_runStop = std::make_unique<RunStop>(*m_controls.Lstate, *m_runStopWriter);
    m_setpointPrompts = std::make_unique<SetpointPrompts>(m_pumpSelection, *m_promptWriter, m_dialogs);
    const QList<QLabel*>& clock = m_controls.runClock;
    m_runTimer = new RunTimer(*m_runClockTimer, {*clock[0], *clock[1], *clock[2], *clock[3], *clock[4], *clock[5]},
                              *m_timedRunWriter, *m_autoStopWriter, m_dialogs, this);
    m_timedRunRestart = std::make_unique<TimedRunRestart>(
        *m_runTimer, *m_timedRunWriter, pumpNumber,
        [alarms = m_alarms](frames::Code code) { return alarms->reportedValue(code); });
    m_recordFile = std::make_unique<RecordFile>(defaultRecordPath(), m_savelist, m_dialogs);
    // Below the surface, which keeps its size and its controls' places.
    m_statusFields = std::make_unique<StatusFields>(*statusBar());
    m_alarmStatus = new AlarmStatus(m_alarms->list(), statusBar());
    statusBar()->addWidget(m_alarmStatus, 1);
    m_beeper = new AlarmBeeper(m_alarms->list(), {}, this);
}

void MainWindow::wireLink()
{
    PumpLink* link = m_pumpLink;
    // Listeners hear a reply in this order: the labels change before the chart takes its
    // sample, and the record list takes the value the label shows.
    // The alarms judge a reply first, so that the labels show it confirmed at once.
    // The timed run's restart after the program's: they never run together.
    connect(link, &PumpLink::replyApplied, this, [this](const pump::Reply& reply) {
        m_alarms->replyApplied(reply);
        m_valueLabels->replyApplied(reply);
        m_savelist.replyApplied(reply);
        m_trendChart->replyApplied(reply);
        m_pumpedVolume->replyApplied(reply);
        m_programListener->replyApplied(reply);
        m_timedRunRestart->replyApplied(reply);
        m_statusSource->replyApplied(reply);
    });
    // The run state first: whoever shows the pump's state hears it settled.
    connect(link, &PumpLink::lineChanged, this, [this](const pump::LineEvent& event) {
        m_runState->lineChanged(event);
        m_valueLabels->lineChanged(event);
        // Switched on by the first port opened, and never off again.
        if (event.state == pump::LineState::Opened)
            m_menus->enableLineMenus(true);
        m_messages->lineChanged(event);
        m_statusFields->lineChanged(event);
        m_alarms->lineChanged(event);
        m_pumpedVolume->lineChanged(event);
        m_programListener->lineChanged(event);
        m_timedRunRestart->lineChanged(event);
        judgeRunAfterReturn(event);
        m_statusSource->lineChanged(event);
    });
    connect(link, &PumpLink::frameWritten, this, [this](const pump::Written& written) {
        m_runState->frameWritten(written);
        m_alarms->frameWritten(written);
        m_pumpedVolume->frameWritten(written);
        m_programListener->frameWritten(written);
    });
    connect(m_runState, &PumpRunState::changed, this, [this](pump::RunState state, qint64 atMs) {
        m_statusFields->runStateChanged(state);
        m_alarms->runStateChanged(state, atMs);
    });
    connect(m_alarms, &PumpAlarms::confirmationChanged, this, [this] { m_valueLabels->refresh(); });
    // In the tick, before its poll frame: the third poll after a setpoint finds it unconfirmed.
    connect(m_portConnection, &PortConnection::pollDue, this,
            [this] { m_alarms->pollDue(QDateTime::currentMSecsSinceEpoch()); });
    connect(m_stopKeeper, &StopKeeper::pendingChanged, m_alarms, &PumpAlarms::stopPending);
    connect(m_stopKeeper, &StopKeeper::keptWhileLost, m_messages, &OperatorMessages::stopKept);
    connect(m_alarms, &PumpAlarms::stopWanted, this, [this] { m_autoStopWriter->send(frames::kStop); });
    connect(link, &PumpLink::writeRefused, m_messages, &OperatorMessages::writeRefused);
    connect(link, &PumpLink::otherDeviceAtPath, m_messages, &OperatorMessages::otherDeviceAtPath);
    connect(m_portConnection, &PortConnection::refused, m_messages, &OperatorMessages::portRefused);
    connect(m_menus->item("Communication"), &QAction::triggered, this, [this] {
        if (const std::optional<QString> answer = askForPort(m_dialogs))
            openPort(*answer);
    });
    connect(m_pollTimer, &QTimer::timeout, m_portConnection, &PortConnection::pollTick);
    // Last of the line's listeners: everyone has heard the line is open again, and the journal
    // has its line, before a kept stop goes out as the first frame.
    connect(link, &PumpLink::lineChanged, m_stopKeeper, &StopKeeper::lineChanged);
}

void MainWindow::judgeRunAfterReturn(const pump::LineEvent& event)
{
    const bool answersAgain = event.state == pump::LineState::Opened || event.state == pump::LineState::Back
                              || event.state == pump::LineState::Fresh;
    if (!answersAgain || m_runState->state() != pump::RunState::Unknown)
        return;
    // A kept stop, a program or a timed run about to say it: no need to ask the operator. The last
    // session's alarm asks already.
    if (m_stopKeeper->pending() || m_programRunner->willRunAgain() || m_timedRunRestart->willRunAgain()
        || m_alarms->unfinishedStands())
        return;
    m_alarms->runUnknownOnReturn(event.atMs);
}

void MainWindow::judgePreviousSession()
{
    const std::optional<journal::UnfinishedRun> previous = journal::unfinishedRun(journal::runsFolder());
    if (!previous)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString lastLine = previous->lastLineAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_alarms->unfinished(alarms::unfinishedMessage(previous->quitWhileRunning, lastLine), now);
    m_runState->assumeUnknown(now);
}

void MainWindow::wireOperatorCommands()
{
    RunStop* runStop = m_runStop.get();
    connect(m_menus->item("run"), &QAction::triggered, this, [runStop] { runStop->run(); });
    connect(m_menus->item("stop"), &QAction::triggered, this, [runStop] { runStop->stop(); });
    connect(m_menus->item("rrun"), &QAction::triggered, this, [runStop] { runStop->run(); });
    connect(m_menus->item("rstop"), &QAction::triggered, this, [runStop] { runStop->stop(); });
    connect(m_controls.Cmdr, &KeyButton::clicked, this, [runStop] { runStop->runKey(); });
    connect(m_controls.Cmds, &KeyButton::clicked, this, [runStop] { runStop->stopKey(); });

    Keypad* keypad = m_keypad.get();
    // An entry owns its label while open; once it closes the label shows whether the pump has
    // the value on it.
    ValueLabels* labels = m_valueLabels.get();
    connect(m_controls.Cmdl, &KeyButton::clicked, this, [keypad] { keypad->keyL(); });
    connect(m_controls.Cmdp, &KeyButton::clicked, this, [keypad] { keypad->keyP(); });
    for (const Controls::DigitKey& key : std::as_const(m_controls.digitKeys))
        connect(key.key, &KeyButton::clicked, this, [keypad, labels, digit = key.digit] {
            keypad->digit(digit);
            labels->refresh();
        });

    SetpointPrompts* prompts = m_setpointPrompts.get();
    connect(m_menus->item("liquid"), &QAction::triggered, this, [prompts] { prompts->flow(); });
    connect(m_menus->item("pressure"), &QAction::triggered, this, [prompts] { prompts->pressure(); });
    connect(m_menus->item("Pump_NO"), &QAction::triggered, this, [this, prompts] {
        prompts->pumpNumber();
        m_statusFields->pumpNumberChanged(m_pumpSelection.Set_Pump_NO);
    });
}

void MainWindow::wireRunTimer()
{
    connect(m_menus->item("stset"), &QAction::triggered, m_runTimer, &RunTimer::set);
    connect(m_menus->item("ststart"), &QAction::triggered, this, [this] {
        if (!refusedWhileProgramRuns())
            m_runTimer->start();
    });
    connect(m_menus->item("stzanting"), &QAction::triggered, m_runTimer, &RunTimer::pause);
    connect(m_menus->item("stcontiune"), &QAction::triggered, this, [this] {
        if (!refusedWhileProgramRuns())
            m_runTimer->resume();
    });
    connect(m_menus->item("program"), &QAction::triggered, this, &MainWindow::showProgram);
    connect(m_menus->item("stend"), &QAction::triggered, m_runTimer, &RunTimer::end);
    connect(m_runClockTimer, &QTimer::timeout, m_runTimer, &RunTimer::tick);
}

void MainWindow::wireRecords()
{
    connect(m_menus->item("save"), &QAction::triggered, this, [this] { m_recordFile->save(); });
    connect(m_menus->item("print"), &QAction::triggered, this, &MainWindow::print);
    connect(m_menus->item("viewRecords"), &QAction::triggered, this, &MainWindow::showRecordViewer);
    connect(m_menus->item("history"), &QAction::triggered, this, &MainWindow::showHistory);
    connect(m_menus->item("about"), &QAction::triggered, this,
            [this] { AboutWindow::showFor(this, AboutFacts::ofThisProgram()); });
    // Exit ends the program at once, without the close step; the journal says so.
    connect(m_menus->item("end"), &QAction::triggered, this, [this] {
        m_quitTrace->quit(QByteArrayLiteral("exit"));
        QCoreApplication::exit(0);
    });
}

void MainWindow::wireJournal()
{
    m_runLog = new RunLog(this);
    m_journalWriter = new JournalWriter(journal::runsFolder(), QDateTime::currentDateTime(), this);
    connect(m_pumpLink, &PumpLink::replyApplied, m_runLog, &RunLog::replyApplied);
    connect(m_pumpLink, &PumpLink::frameWritten, m_runLog, &RunLog::frameWritten);
    connect(m_pumpLink, &PumpLink::lineChanged, m_runLog, &RunLog::lineChanged);
    connect(m_runTimer, &RunTimer::stepped, m_runLog, &RunLog::runStep);
    connect(&m_alarms->list(), &AlarmList::journalEvent, m_runLog, &RunLog::alarmEvent);
    connect(m_programRunner, &ProgramRunner::happened, m_runLog, &RunLog::programEvent);
    connect(m_runLog, &RunLog::entry, m_journalWriter, &JournalWriter::add);
    m_history = new HistoryModel(this);
    connect(m_runLog, &RunLog::entry, m_history, &HistoryModel::add);
    connect(m_journalWriter, &JournalWriter::failed, m_messages, &OperatorMessages::journalFailed);
    m_quitTrace = std::make_unique<QuitTrace>(*m_runLog, *m_journalWriter, *m_runState, *m_stopKeeper);
}

void MainWindow::openPort(const QString& answer)
{
    m_portConnection->open(answer);
}

void MainWindow::connectBridge(MqttTransport& transport, const QString& name, bool control)
{
    delete std::exchange(m_bridge, nullptr);
    m_bridge = new MqttBridge(
        transport, name, control,
        {[source = m_statusSource.get()] { return source->status(); },
         [commands = m_remoteCommands.get()](const remote::Command& command) { return commands->carryOut(command); }},
        {}, this);
    MqttBridge* bridge = m_bridge;
    // Connected after wireLink's listeners: the status source has heard the event first.
    connect(m_pumpLink, &PumpLink::replyApplied, bridge, &MqttBridge::statusChanged);
    connect(m_pumpLink, &PumpLink::lineChanged, bridge, &MqttBridge::statusChanged);
    connect(m_pumpLink, &PumpLink::frameWritten, bridge, &MqttBridge::statusChanged);
    connect(&m_alarms->list(), &AlarmList::changed, bridge, &MqttBridge::statusChanged);
    connect(m_alarms, &PumpAlarms::confirmationChanged, bridge, &MqttBridge::statusChanged);
    connect(m_programRunner, &ProgramRunner::stateChanged, bridge, &MqttBridge::statusChanged);
    // Each accepted command is in the journal before its frames, and so is every refusal (one line a
    // second at most); every entry goes out as an event.
    connect(bridge, &MqttBridge::accepted, m_runLog, &RunLog::remoteCommand);
    connect(bridge, &MqttBridge::refused, m_runLog, &RunLog::remoteRefused);
    connect(bridge, &MqttBridge::notSent, m_runLog, &RunLog::remoteNotSent);
    connect(m_runLog, &RunLog::entry, bridge, &MqttBridge::journalEntry);
    // 退出 ends the program without the close step: the status goes offline either way.
    connect(qApp, &QCoreApplication::aboutToQuit, bridge, &MqttBridge::finish);
    bridge->statusChanged();
}

void MainWindow::print()
{
    // The print support loads with the first printer: made on first use, not at start-up.
    if (!m_testPrint) {
        m_printer = std::make_unique<QPrinter>();
        m_testPrint = std::make_unique<TestPrint>(*m_printer, m_dialogs);
    }
    m_testPrint->print();
}

void MainWindow::showRecordViewer()
{
    if (!m_recordViewer) {
        m_recordViewer = new RecordViewer(defaultRecordPath(), m_dialogs, this);
        connect(m_recordViewer, &RecordViewer::showMainWindow, this, &QWidget::show);
    }
    m_recordViewer->show();
    m_recordViewer->raise();
}

void MainWindow::wireAlarms()
{
    const alarmsettings::Loaded loaded = alarmsettings::load(*m_settings);
    for (const QString& problem : loaded.problems)
        m_messages->badAlarmSetting(problem);
    applyAlarmSettings(loaded.settings);
    connect(m_alarmStatus, &AlarmStatus::clicked, this, &MainWindow::showAlarms);
    connect(&m_alarms->list(), &AlarmList::raised, this,
            [this](const Alarm& alarm) { m_programListener->alarmRaised(alarm); });
    connect(m_menus->item("alarmList"), &QAction::triggered, this, &MainWindow::showAlarms);
    connect(m_menus->item("alarmSettings"), &QAction::triggered, this, &MainWindow::editAlarmSettings);
}

void MainWindow::showAlarms()
{
    if (!m_alarmWindow)
        m_alarmWindow = new AlarmWindow(m_alarms->list(), [] { return QDateTime::currentMSecsSinceEpoch(); }, this);
    m_alarmWindow->present();
}

void MainWindow::editAlarmSettings()
{
    // Window-modal but not waiting here: the line and its alarms go on while it is open.
    auto* dialog = new AlarmSettingsDialog(m_alarms->settings(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const std::optional<AlarmSettings> settings = dialog->settings();
        if (!settings)
            return;
        applyAlarmSettings(*settings);
        if (const std::optional<QString> failure = alarmsettings::save(*settings, *m_settings))
            m_messages->alarmSettingsNotSaved(*failure);
    });
    dialog->open();
}

bool MainWindow::refusedWhileProgramRuns()
{
    // A timed run and a program would both drive the pump: neither starts while the other runs.
    if (!m_programRunner->isRunning())
        return false;
    m_dialogs.message(program::texts::programRuns(), program::texts::title());
    return true;
}

void MainWindow::applyAlarmSettings(const AlarmSettings& settings)
{
    m_alarms->setSettings(settings);
    m_beeper->setSound(settings.sound);
}

void MainWindow::showProgram()
{
    if (!m_programWindow)
        m_programWindow = new ProgramWindow(*m_programRunner, *m_pumpedVolume, m_dialogs,
                                            [timer = m_runTimer] { return timer->isOn(); }, this);
    m_programWindow->present();
}

void MainWindow::showHistory()
{
    if (!m_historyWindow) {
        m_historyWindow = new HistoryWindow(m_history, m_dialogs, *m_settings, this);
        m_historyWindow->setLiveJournal(m_journalWriter);
    }
    m_historyWindow->present();
}

void MainWindow::wireRemote()
{
    connect(m_menus->item("network"), &QAction::triggered, this, &MainWindow::editNetwork);
}

void MainWindow::startRemote(const MqttOverrides& overrides)
{
    const mqttsettings::Loaded loaded = mqttsettings::load(*m_settings);
    for (const QString& problem : loaded.problems)
        m_messages->badNetworkSetting(problem);
    m_remoteOverrides = overrides;
    applyRemote(mqttsettings::withOverrides(loaded.settings, overrides));
}

MqttTransport* MainWindow::remoteTransport()
{
    return m_mqtt;
}

void MainWindow::applyRemote(const MqttSettings& effective)
{
    // The old connection goes without a word: the broker publishes its will at once, and
    // nothing here waits for it. Its bridge goes before it.
    delete std::exchange(m_bridge, nullptr);
    delete std::exchange(m_mqtt, nullptr);
    delete std::exchange(m_mqttStatus, nullptr);
    const auto url = mqtturl::parse(effective.url);
    if (effective.url.isEmpty() || !std::holds_alternative<BrokerUrl>(url))
        return;
    const QString name = mqttsettings::effectiveName(effective);
    MqttClientConfig config;
    config.broker = std::get<BrokerUrl>(url);
    config.name = name;
    config.caFile = effective.caFile;
    config.willTopic = paneltopics::status(name);
    config.willPayload = paneltopics::offline();
    config.subscriptions = {paneltopics::command(name)};
    m_mqtt = new MqttClient(config, this);
    m_mqttStatus = new MqttStatusField(*m_mqtt, effective.control, statusBar());
    statusBar()->addWidget(m_mqttStatus);
    connectBridge(*m_mqtt, name, effective.control);
    emit remoteStarted(*m_mqtt, name, effective.control);
    m_mqtt->start();
}

void MainWindow::editNetwork()
{
    // Window-modal but not waiting here: the line, its alarms and the broker go on meanwhile.
    const auto chooseFile = [dialogs = &m_dialogs](const QString& current) {
        return dialogs->openFileName(QStringLiteral("CA 证书"), current, QStringLiteral("证书 (*.pem *.crt);;所有文件 (*)"));
    };
    auto* dialog = new NetworkDialog(mqttsettings::load(*m_settings).settings, m_remoteOverrides.any(), chooseFile, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &NetworkDialog::refused, m_messages, &OperatorMessages::badNetworkEntry);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const MqttSettings chosen = dialog->settings();
        if (const std::optional<QString> failure = mqttsettings::save(chosen, *m_settings))
            m_messages->networkSettingsNotSaved(failure.value());
        // The operator's latest word replaces the command line's for the rest of the run.
        m_remoteOverrides = {};
        const QString password = dialog->password();
        const auto url = mqtturl::parse(chosen.url);
        if (password.isEmpty() || !std::holds_alternative<BrokerUrl>(url)) {
            applyRemote(chosen);
            return;
        }
        // The new client reads the keyring, so it starts once the password is there.
        auto* keyring = new MqttPassword(this);
        connect(keyring, &MqttPassword::written, this, [this, keyring, chosen](const std::optional<QString>& failure) {
            keyring->deleteLater();
            if (failure)
                m_messages->passwordNotKept(*failure);
            applyRemote(chosen);
        });
        const BrokerUrl& broker = std::get<BrokerUrl>(url);
        keyring->write(broker.user, broker.host, password);
    });
    dialog->open();
}

void MainWindow::popup(const QPoint& globalPosition)
{
    // A disabled menu cannot be opened: before the port is open the press does nothing.
    QMenu* rightkey = m_menus->menu("rightkey");
    if (rightkey->isEnabled())
        rightkey->popup(globalPosition);
}

void MainWindow::closeStep()
{
    m_portConnection->closeStep();
    if (m_bridge)
        m_bridge->finish();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    closeStep();
    m_quitTrace->quit(QByteArrayLiteral("close"));
    event->accept();
}

void MainWindow::endBySignal(const QByteArray& name)
{
    closeStep();
    m_quitTrace->quit(name);
    QCoreApplication::exit(0);
}
