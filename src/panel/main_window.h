#pragma once

#include "events/pump_events.h"
#include "panel/controls.h"
#include "panel/pump_selection.h"
#include "records/record_list.h"
#include "remote/mqtt_settings.h"

#include <QMainWindow>
#include <memory>

class AlarmControls;
class AlarmStatus;
struct CommandWriters;
class Dialogs;
class EventRouter;
class Keypad;
class Menus;
class MqttTransport;
class OperatorMessages;
class PortConnection;
class ProgramClock;
class ProgramListener;
class ProgramRunner;
class PumpAlarms;
class PumpedVolume;
class PumpLink;
class PumpRunState;
class QTimer;
class RecordFile;
class RemoteCommands;
class RemoteSession;
class RunExclusion;
class RunRecord;
class RunStateJudge;
class RunStop;
class RunTimer;
class SerialPort;
class SetpointPrompts;
class SettingsFile;
class SideWindows;
class StatusFields;
class StatusSource;
class StopKeeper;
class Surface;
class TimedRunRestart;
class TrendChart;
class ValueLabels;

// The panel's one window: it builds every control, owns the serial line, the pump link and the
// dialogs, hands each handler only what that handler touches, and wires events to handlers.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Without dialogs of its own the window uses Qt's.
    explicit MainWindow(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The one source of pump events, for whoever else wants to listen.
    PumpLink& pumpLink() { return *m_pumpLink; }
    // The port command with an answer given elsewhere (the command line); a failure is told as
    // the prompt's would be.
    void openPort(const QString& answer);
    // The lab's broker as the settings file says, with this run's command-line choices over it;
    // nothing when no URL is configured. A bad stored value is told and left out.
    void startRemote(const MqttOverrides& overrides = {});
    // The connection to the broker while one is configured, else none.
    MqttTransport* remoteTransport();
    // The panel on the lab's broker through transport, under duravel/NAME/; remote commands are
    // carried out only when control is allowed. A bridge made before goes first; the transport
    // outlives the bridge.
    void connectBridge(MqttTransport& transport, const QString& name, bool control);
    // SIGTERM, SIGINT or SIGHUP: the close path (port closed, broker told, journal ended with the
    // signal's name), then the event loop ends; the pump is left as it is.
    void endBySignal(const QByteArray& name);

signals:
    // A new connection to the broker, its bridge attached, about to be started, under the
    // panel's name, with remote commands allowed or not.
    void remoteStarted(MqttTransport& transport, const QString& name, bool control);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startUp();
    void makeHandlers();
    void wireLink();
    void wireOperatorCommands();
    void wireRecords();
    void wireJournal();
    void wireAlarms();
    void wireRemote();
    void popup(const QPoint& globalPosition);
    void closeStep();

    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs& m_dialogs;
    // What outlives a run, read at start-up; handed to whoever keeps a setting.
    std::unique_ptr<SettingsFile> m_settings;

    Surface* m_surface = nullptr;
    Controls m_controls;
    std::unique_ptr<Menus> m_menus;
    QTimer* m_pollTimer = nullptr;     // Timer2
    QTimer* m_runClockTimer = nullptr; // Timer1
    SerialPort* m_serialPort = nullptr; // MSComm1

    PumpLink* m_pumpLink = nullptr;
    EventRouter* m_router = nullptr;
    PortConnection* m_portConnection = nullptr;
    OperatorMessages* m_messages = nullptr; // what the operator is told
    PumpSelection m_pumpSelection;
    RecordList m_savelist;

    // Every stop, whoever sends it, so that none is lost to a line that is down.
    StopKeeper* m_stopKeeper = nullptr;
    // Whether the pump runs, as far as the panel knows.
    PumpRunState* m_runState = nullptr;
    std::unique_ptr<CommandWriters> m_writers;
    // The order in which the pump's events reach the handlers below.
    PumpAlarms* m_alarms = nullptr;
    AlarmStatus* m_alarmStatus = nullptr; // alarmStatus in the status bar
    // Their settings, the beeper and the list's window.
    AlarmControls* m_alarmControls = nullptr;
    // Whether the operator must say if the pump runs.
    std::unique_ptr<RunStateJudge> m_runStateJudge;
    // Time programs: the runner on its monotonic clock, the volume pumped.
    std::unique_ptr<ProgramClock> m_programClock;
    std::unique_ptr<PumpedVolume> m_pumpedVolume;
    ProgramRunner* m_programRunner = nullptr;
    std::unique_ptr<ProgramListener> m_programListener;
    // A timed run and a program never both drive the pump.
    std::unique_ptr<RunExclusion> m_runExclusion;

    std::unique_ptr<Keypad> m_keypad;
    std::unique_ptr<ValueLabels> m_valueLabels;
    std::unique_ptr<TrendChart> m_trendChart;
    std::unique_ptr<RunStop> m_runStop;
    std::unique_ptr<SetpointPrompts> m_setpointPrompts;
    std::unique_ptr<StatusFields> m_statusFields;
    RunTimer* m_runTimer = nullptr;
    std::unique_ptr<TimedRunRestart> m_timedRunRestart;
    std::unique_ptr<RecordFile> m_recordFile;
    // The print and the windows beside this one, made on first use.
    std::unique_ptr<SideWindows> m_sideWindows;

    // The run's record (journal, history, the quit line), from start-up; it hears every event first.
    std::unique_ptr<RunRecord> m_record;

    // The lab's broker: what the status tells and the commands from there, made at start-up so
    // that a connection made later starts from the truth; the session that connects.
    std::unique_ptr<StatusSource> m_statusSource;
    std::unique_ptr<RemoteCommands> m_remoteCommands;
    RemoteSession* m_remote = nullptr;
};
