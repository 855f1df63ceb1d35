/*
 * Builds the panel's main window and ties every part together: the surface and its controls, the
 * menus, the two timers and the serial port, then each handler given only the references it uses.
 * The constructor runs in a fixed order: startUp puts timers and menus in their idle state,
 * makeHandlers creates the handlers with later-made ones reached through lambdas, and the wire
 * steps connect signals from the pump link, menus, alarms and remote session to those handlers.
 * The close path (closeStep then the journal's quit line) is shared by a window close and a caught
 * signal, while the Exit menu skips it.
 */
#include "panel/main_window.h"

#include "alarms/alarm_controls.h"
#include "alarms/alarm_status.h"
#include "alarms/pump_alarms.h"
#include "app/program.h"
#include "artwork/artwork.h"
#include "chart/trend_chart.h"
#include "events/pump_run_state.h"
#include "events/pumped_volume.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "link/command_writers.h"
#include "link/event_router.h"
#include "link/port_connection.h"
#include "link/pump_link.h"
#include "link/stop_keeper.h"
#include "panel/about_window.h"
#include "panel/keypad.h"
#include "panel/menus.h"
#include "panel/operator_commands.h"
#include "panel/operator_messages.h"
#include "panel/plot_windows.h"
#include "panel/port_prompt.h"
#include "panel/pump_listeners.h"
#include "panel/run_record.h"
#include "panel/run_state_judge.h"
#include "panel/run_stop.h"
#include "panel/setpoint_prompts.h"
#include "panel/side_windows.h"
#include "panel/status_fields.h"
#include "panel/surface.h"
#include "panel/value_labels.h"
#include "platform/qt_dialogs.h"
#include "platform/serial_port.h"
#include "platform/settings_file.h"
#include "platform/twips.h"
#include "program/program_clock.h"
#include "program/program_listener.h"
#include "program/program_runner.h"
#include "program/run_exclusion.h"
#include "records/record_file.h"
#include "remote/remote_commands.h"
#include "remote/remote_session.h"
#include "remote/status_source.h"
#include "runtimer/run_timer.h"
#include "runtimer/timed_run_restart.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

// m_ownDialogs is declared before m_dialogs, so it is already made when m_dialogs binds to it;
// with a caller's dialogs it stays empty and is never read.
MainWindow::MainWindow(Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_ownDialogs(dialogs ? nullptr : std::make_unique<QtDialogs>(this, &plotmodule::choosePrinter))
    , m_dialogs(dialogs ? *dialogs : *m_ownDialogs)
    , m_settings(std::make_unique<SettingsFile>(SettingsFile::defaultPath()))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Duravel(KVR6718)V2.0"));
    setWindowIcon(artwork::windowIcon());

    m_surface = new Surface(artwork::background(), this);
    m_surface->setObjectName(QStringLiteral("Form1Surface"));
    // The size is fixed so the surface never stretches and the controls' twip places stay over the
    // artwork.
    m_surface->setFixedSize(twipsToPixels(10905), twipsToPixels(7530));
    setCentralWidget(m_surface);
    // Controls need the surface to exist as their parent; the menus come after so the bar sits
    // above a surface of known size.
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

    // Must follow the menus and timers above, which it disables and stops, and precede
    // makeHandlers, so no poll or clock tick can fire before a handler exists.
    startUp();
    makeHandlers();
    // The journal hears every pump event in the first phase.
    wireJournal();
    // Needs m_record, made by wireJournal just above, and the program runner and pumped volume
    // from makeHandlers.
    m_sideWindows = std::make_unique<SideWindows>(
        SideWindows::Shown{*m_programRunner, *m_pumpedVolume, *m_runExclusion, *m_record, *m_settings},
        m_dialogs, this);
    wireLink();
    wireOperatorCommands();
    wireRecords();
    wireAlarms();
    wireRemote();
    connect(m_surface, &Surface::rightButtonPressed, this, &MainWindow::popup);
    // Runs last, after every wire step, so anything it reports about the previous session reaches
    // handlers already connected.
    m_runStateJudge->judgePreviousSession(journal::runsFolder());

    move(twipsToPixels(2025), twipsToPixels(2115));
}

// Defined here rather than in the header so that each unique_ptr member's class is complete where
// it is destroyed.
MainWindow::~MainWindow() = default;

void MainWindow::startUp()
{
    m_menus->enableLineMenus(false);
    // The run clock ticks once a second; the poll interval comes from kPollIntervalMs. Both stay
    // stopped until something starts them.
    m_runClockTimer->setInterval(1000);
    m_runClockTimer->stop();
    m_pollTimer->setInterval(kPollIntervalMs);
    m_pollTimer->stop();
    // The hour, minute and second labels and their captions stay hidden until a timed run shows
    // them.
    for (QLabel* label : std::as_const(m_controls.runClock))
        label->setVisible(false);
}

void MainWindow::makeHandlers()
{
    // The link, connection, router and stop keeper are QObject children of the window and are
    // deleted with it; the handlers held in unique_ptr members are destroyed by the members
    // instead.
    m_pumpLink = new PumpLink(*m_serialPort, portIdentity, this);
    m_portConnection = new PortConnection(*m_pumpLink, *m_pollTimer, this);
    m_messages = new OperatorMessages(m_dialogs, this);
    m_router = new EventRouter(*m_pumpLink, this);
    m_stopKeeper = new StopKeeper(*m_router, this);
    m_runState = new PumpRunState(this);
    // CommandWriters takes the stop keeper so that the writers it hands out reach the line through
    // it.
    m_writers = std::make_unique<CommandWriters>(*m_router, *m_stopKeeper);
    m_alarms = new PumpAlarms(this);
    m_programClock = std::make_unique<SteadyClock>();
    m_pumpedVolume = std::make_unique<PumpedVolume>();
    // Read at each call, so a pump number changed later through the menu is the one a program or a
    // timed restart uses.
    const auto pumpNumber = [this] { return qint64(m_pumpSelection.Set_Pump_NO); };
    m_programRunner = new ProgramRunner(*m_programClock, m_writers->program, pumpNumber,
                                        [volume = m_pumpedVolume.get()] { return volume->lastReportedFlow(); }, this);
    m_programListener = std::make_unique<ProgramListener>(*m_programRunner);
    m_statusSource = std::make_unique<StatusSource>(QString::fromLatin1(::program::kVersion), *m_alarms,
                                                    *m_programRunner, *m_runState);
    // The run timer is made below: asked through the window when a command comes.
    m_runExclusion = std::make_unique<RunExclusion>(*m_programRunner, [this] { return m_runTimer->isOn(); });
    m_remoteCommands = std::make_unique<RemoteCommands>(m_writers->remote, m_alarms->list(), *m_programRunner,
                                                        *m_runExclusion);

    m_keypad = std::make_unique<Keypad>(*m_controls.LsetF, *m_controls.LsetP, *m_controls.LSetState,
                                        m_pumpSelection, m_writers->keypad, m_dialogs);
    // The value labels ask the keypad which entry is open and the alarms whether a shown value is
    // confirmed, each through a lambda holding a plain pointer to an object the window outlives.
    m_valueLabels = std::make_unique<ValueLabels>(
        *m_controls.LcurrP, *m_controls.LsetP, *m_controls.LsetF, [keypad = m_keypad.get()] { return keypad->entry(); },
        [alarms = m_alarms](frames::Code code, const QString& shown) { return alarms->confirmed(code, shown); });
    // The chart's set-up is the last step of start-up; no reply can reach the chart before it.
    m_trendChart = std::make_unique<TrendChart>(*m_controls.Picture1);
    m_trendChart->setUp();
    m_runStop = std::make_unique<RunStop>(*m_controls.Lstate, m_writers->runStop);
    m_setpointPrompts = std::make_unique<SetpointPrompts>(m_pumpSelection, m_writers->prompt, m_dialogs);
    const QList<QLabel*>& clock = m_controls.runClock;
    // The six labels go in runClock's order: hour, minute, second values, then their three
    // captions.
    m_runTimer = new RunTimer(*m_runClockTimer, {*clock[0], *clock[1], *clock[2], *clock[3], *clock[4], *clock[5]},
                              m_writers->timedRun, m_writers->autoStop, m_dialogs, this);
    m_timedRunRestart = std::make_unique<TimedRunRestart>(
        *m_runTimer, m_writers->timedRun, pumpNumber,
        [alarms = m_alarms](frames::Code code) { return alarms->reportedValue(code); });
    m_recordFile = std::make_unique<RecordFile>(defaultRecordPath(), m_savelist, m_dialogs);
    // Below the surface, which keeps its size and its controls' places.
    m_statusFields = std::make_unique<StatusFields>(*statusBar());
    m_alarmStatus = new AlarmStatus(m_alarms->list(), statusBar());
    statusBar()->addWidget(m_alarmStatus, 1);
    m_alarmControls = new AlarmControls(*m_alarms, *m_settings, this);
    // The judge is told whether the pump is meant to start again: a stop waiting to be sent, a
    // program that will run again, or a timed run that will restart.
    m_runStateJudge = std::make_unique<RunStateJudge>(*m_runState, *m_alarms, [this] {
        return m_stopKeeper->pending() || m_programRunner->willRunAgain() || m_timedRunRestart->willRunAgain();
    });
}

void MainWindow::wireLink()
{
    // Each handler named here is hooked to the router's pump events by listenToPump.
    listenToPump(*m_router, {*m_runState, *m_alarms, *m_valueLabels, m_savelist, *m_trendChart, *m_menus, *m_messages,
                             *m_statusFields, *m_pumpedVolume, *m_programListener, *m_timedRunRestart, *m_runStateJudge,
                             *m_stopKeeper, *m_statusSource});
    // A change of run state reaches the status fields first, then the alarms with the moment it
    // happened in milliseconds.
    connect(m_runState, &PumpRunState::changed, this, [this](pump::RunState state, qint64 atMs) {
        m_statusFields->runStateChanged(state);
        m_alarms->runStateChanged(state, atMs);
    });
    // When an alarm's confirmation flips, the labels redraw so a value is shown as confirmed or
    // not.
    connect(m_alarms, &PumpAlarms::confirmationChanged, this, [this] { m_valueLabels->refresh(); });
    // In the tick, before its poll frame: the third poll after a setpoint finds it unconfirmed.
    connect(m_portConnection, &PortConnection::pollDue, this,
            [this] { m_alarms->pollDue(QDateTime::currentMSecsSinceEpoch()); });
    connect(m_stopKeeper, &StopKeeper::pendingChanged, m_alarms, &PumpAlarms::stopPending);
    connect(m_stopKeeper, &StopKeeper::keptWhileLost, m_messages, &OperatorMessages::stopKept);
    connect(m_alarms, &PumpAlarms::stopWanted, this, [this] { m_writers->autoStop.send(frames::kStop); });
    connect(m_pumpLink, &PumpLink::otherDeviceAtPath, m_messages, &OperatorMessages::otherDeviceAtPath);
    connect(m_portConnection, &PortConnection::refused, m_messages, &OperatorMessages::portRefused);
    // askForPort returns nothing when the operator cancels, and then no port is opened.
    connect(m_menus->item(Menus::Item::Communication), &QAction::triggered, this, [this] {
        if (const std::optional<QString> answer = askForPort(m_dialogs))
            openPort(*answer);
    });
    // Each poll timer tick goes to the port connection, which emits pollDue from within it.
    connect(m_pollTimer, &QTimer::timeout, m_portConnection, &PortConnection::pollTick);
}

void MainWindow::wireOperatorCommands()
{
    // The run and stop keys, keypad, setpoint menus, pump number and timed-run menus are connected
    // in connectOperatorCommands with the handlers listed here.
    connectOperatorCommands(m_controls, *m_menus,
                            {*m_runStop, *m_keypad, *m_valueLabels, *m_setpointPrompts, m_pumpSelection, *m_statusFields,
                             *m_runTimer, *m_runClockTimer, *m_runExclusion, m_dialogs},
                            this);
    connect(m_menus->item(Menus::Item::program), &QAction::triggered, this, [this] { m_sideWindows->showProgram(); });
}

void MainWindow::wireRecords()
{
    connect(m_menus->item(Menus::Item::save), &QAction::triggered, this, [this] { m_recordFile->save(); });
    // A plain pointer suffices in the lambdas below: the side windows live as long as this window,
    // which is also the connections' context.
    SideWindows* windows = m_sideWindows.get();
    connect(m_menus->item(Menus::Item::print), &QAction::triggered, this, [windows] { windows->print(); });
    connect(m_menus->item(Menus::Item::viewRecords), &QAction::triggered, this, [windows] { windows->showRecordViewer(); });
    connect(m_menus->item(Menus::Item::history), &QAction::triggered, this, [windows] { windows->showHistory(); });
    connect(m_menus->item(Menus::Item::about), &QAction::triggered, this,
            [this] { AboutWindow::showFor(this, AboutFacts::ofThisProgram()); });
    // Exit ends the program at once, without the close step; the journal says so.
    connect(m_menus->item(Menus::Item::end), &QAction::triggered, this, [this] {
        // The journal's quit line is written before the event loop is told to end;
        // QCoreApplication::exit does not close the window, so closeEvent does not run on this
        // path.
        m_record->quit(journal::Quit::Exit);
        QCoreApplication::exit(0);
    });
}

void MainWindow::wireJournal()
{
    m_record = std::make_unique<RunRecord>(
        RunRecord::Sources{*m_router, *m_runTimer, m_alarms->list(), *m_programRunner, *m_runState, *m_stopKeeper}, this);
    // A journal write failure is told to the operator, not raised.
    connect(&m_record->journal(), &JournalWriter::failed, m_messages, &OperatorMessages::journalFailed);
}

void MainWindow::openPort(const QString& answer)
{
    // Failure is reported through PortConnection::refused, which wireLink routes to the operator
    // messages.
    m_portConnection->open(answer);
}

void MainWindow::wireAlarms()
{
    // Problems from the alarm settings and from the side windows' settings are each told as one
    // message; a bad value does not stop start-up.
    for (const QString& problem : m_alarmControls->load() + m_sideWindows->settingProblems())
        m_messages->badSetting(problem);
    AlarmControls* controls = m_alarmControls;
    connect(controls, &AlarmControls::notSaved, m_messages, &OperatorMessages::alarmSettingsNotSaved);
    connect(m_alarmStatus, &AlarmStatus::clicked, controls, &AlarmControls::showList);
    // Each new alarm is passed to the program listener as it is raised.
    connect(&m_alarms->list(), &AlarmList::raised, this,
            [this](const Alarm& alarm) { m_programListener->alarmRaised(alarm); });
    connect(m_menus->item(Menus::Item::alarmList), &QAction::triggered, controls, &AlarmControls::showList);
    connect(m_menus->item(Menus::Item::alarmSettings), &QAction::triggered, controls, &AlarmControls::editSettings);
}

void MainWindow::wireRemote()
{
    // The session opens files through m_dialogs, so a caller's dialogs also answer its file
    // choices.
    m_remote = new RemoteSession({*m_alarms, *m_programRunner, m_record->log(), *m_statusSource, *m_remoteCommands},
                                 *m_settings, *statusBar(),
                                 [this](const QString& title, const QString& path, const QString& filter) {
                                     return m_dialogs.openFileName(title, path, filter);
                                 },
                                 this);
    // Signal to signal: a started session is re-announced as this window's remoteStarted with the
    // same arguments.
    connect(m_remote, &RemoteSession::started, this, &MainWindow::remoteStarted);
    connect(m_remote, &RemoteSession::badSetting, m_messages, &OperatorMessages::badSetting);
    connect(m_remote, &RemoteSession::badEntry, m_messages, &OperatorMessages::badNetworkEntry);
    connect(m_remote, &RemoteSession::settingsNotSaved, m_messages, &OperatorMessages::networkSettingsNotSaved);
    connect(m_remote, &RemoteSession::passwordNotKept, m_messages, &OperatorMessages::passwordNotKept);
    connect(m_remote, &RemoteSession::unavailable, m_messages, &OperatorMessages::brokerUnavailable);
    connect(m_menus->item(Menus::Item::network), &QAction::triggered, m_remote, &RemoteSession::editNetwork);
}

void MainWindow::startRemote(const MqttOverrides& overrides)
{
    m_remote->start(overrides);
}

MqttTransport* MainWindow::remoteTransport()
{
    return m_remote->transport();
}

void MainWindow::connectBridge(MqttTransport& transport, const QString& name, bool control)
{
    m_remote->connectBridge(transport, name, control);
}

void MainWindow::popup(const QPoint& globalPosition)
{
    // A disabled menu cannot be opened: before the port is open the press does nothing.
    QMenu* rightkey = m_menus->menu(Menus::Menu::rightkey);
    if (rightkey->isEnabled())
        rightkey->popup(globalPosition);
}

void MainWindow::closeStep()
{
    // The port is closed before the broker is told, so the broker's last status is given after the
    // line is down.
    m_portConnection->closeStep();
    m_remote->finish();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    closeStep();
    m_record->quit(journal::Quit::Close);
    // Accepting lets the window close; the journal's Close line is already written.
    event->accept();
}

void MainWindow::endBySignal(const QByteArray& name)
{
    closeStep();
    // Only SIGTERM, SIGINT and SIGHUP are caught, each a quit of its own name.
    m_record->quit(journal::quitOf(name).value_or(journal::Quit::Sigterm));
    QCoreApplication::exit(0);
}
