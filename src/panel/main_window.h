#pragma once

#include "link/pump_events.h"
#include "panel/controls.h"
#include "panel/pump_selection.h"
#include "records/record_list.h"
#include "remote/mqtt_settings.h"

#include <QMainWindow>
#include <memory>

class AlarmBeeper;
class AlarmStatus;
class AlarmWindow;
class CommandWriter;
class Dialogs;
class HistoryModel;
class HistoryWindow;
class JournalWriter;
class Keypad;
class Menus;
class MqttBridge;
class MqttClient;
class MqttStatusField;
class MqttTransport;
class OperatorMessages;
class PortConnection;
class ProgramClock;
class ProgramListener;
class ProgramRunner;
class ProgramWindow;
class PumpedVolume;
class PumpAlarms;
class PumpRunState;
class QuitTrace;
struct AlarmSettings;
class PumpLink;
class QPrinter;
class QTimer;
class RecordFile;
class RecordViewer;
class RemoteCommands;
class RunLog;
class RunStop;
class RunTimer;
class SerialPort;
class SetpointPrompts;
class SettingsFile;
class StatusFields;
class StatusSource;
class StopKeeper;
class Surface;
class TestPrint;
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
    void wireRunTimer();
    void wireRecords();
    void wireJournal();
    void wireAlarms();
    void showAlarms();
    void showProgram();
    // The timed run's start and continue, told why not while a program runs.
    bool refusedWhileProgramRuns();
    void editAlarmSettings();
    void applyAlarmSettings(const AlarmSettings& settings);
    void popup(const QPoint& globalPosition);
    // The line answers again: whether the operator must say if the pump runs.
    void judgeRunAfterReturn(const pump::LineEvent& event);
    // Whether the last session left the pump possibly running, from its journal.
    void judgePreviousSession();
    void closeStep();
    void print();
    void showRecordViewer();
    void showHistory();
    void wireRemote();
    void applyRemote(const MqttSettings& effective);
    void editNetwork();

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
    PortConnection* m_portConnection = nullptr;
    OperatorMessages* m_messages = nullptr; // what the operator is told
    PumpSelection m_pumpSelection;
    RecordList m_savelist;

    // Every stop, whoever sends it, so that none is lost to a line that is down.
    StopKeeper* m_stopKeeper = nullptr;
    // Whether the pump runs, as far as the panel knows.
    PumpRunState* m_runState = nullptr;
    // One writer per origin of the frames, so that every frame written says who asked for it.
    std::unique_ptr<CommandWriter> m_keypadWriter;
    std::unique_ptr<CommandWriter> m_promptWriter;
    std::unique_ptr<CommandWriter> m_runStopWriter;
    std::unique_ptr<CommandWriter> m_timedRunWriter;
    std::unique_ptr<CommandWriter> m_programWriter;
    // The stops the panel sends by itself: the timed run's set time, high pressure.
    std::unique_ptr<CommandWriter> m_autoStopWriter;
    PumpAlarms* m_alarms = nullptr;
    AlarmStatus* m_alarmStatus = nullptr; // alarmStatus in the status bar
    AlarmBeeper* m_beeper = nullptr;
    AlarmWindow* m_alarmWindow = nullptr; // made when first shown
    // Time programs: the runner on its monotonic clock, the volume pumped, the window made when
    // first shown.
    std::unique_ptr<ProgramClock> m_programClock;
    std::unique_ptr<PumpedVolume> m_pumpedVolume;
    ProgramRunner* m_programRunner = nullptr;
    std::unique_ptr<ProgramListener> m_programListener;
    ProgramWindow* m_programWindow = nullptr;

    std::unique_ptr<Keypad> m_keypad;
    std::unique_ptr<ValueLabels> m_valueLabels;
    std::unique_ptr<TrendChart> m_trendChart;
    std::unique_ptr<RunStop> m_runStop;
    std::unique_ptr<SetpointPrompts> m_setpointPrompts;
    std::unique_ptr<StatusFields> m_statusFields;
    RunTimer* m_runTimer = nullptr;
    std::unique_ptr<TimedRunRestart> m_timedRunRestart;
    std::unique_ptr<RecordFile> m_recordFile;
    std::unique_ptr<QPrinter> m_printer; // made for the first print
    std::unique_ptr<TestPrint> m_testPrint;
    RecordViewer* m_recordViewer = nullptr; // Form2, made when first shown

    // The run's record: every pump event and timed-run step as a journal entry, and the file.
    RunLog* m_runLog = nullptr;
    JournalWriter* m_journalWriter = nullptr;
    // The whole session for the history window, kept from start-up; the window is made when
    // first chosen.
    HistoryModel* m_history = nullptr;
    HistoryWindow* m_historyWindow = nullptr;
    std::unique_ptr<QuitTrace> m_quitTrace;

    // The lab's broker: this run's command-line choices (until the network dialog replaces them),
    // the client and its status field while a URL is configured, and the bridge on it: what the
    // status tells (gathered from start-up, so a bridge made later starts from the truth), the
    // commands from there under their own origin.
    MqttOverrides m_remoteOverrides;
    MqttClient* m_mqtt = nullptr;
    MqttStatusField* m_mqttStatus = nullptr;
    std::unique_ptr<StatusSource> m_statusSource;
    std::unique_ptr<CommandWriter> m_remoteWriter;
    std::unique_ptr<RemoteCommands> m_remoteCommands;
    MqttBridge* m_bridge = nullptr;
};
