#pragma once

#include "remote/mqtt_settings.h"
#include "remote/network_dialog.h"

#include <QObject>
#include <QString>

class MqttBridge;
class MqttStatusField;
class MqttTransport;
class ProgramRunner;
class PumpAlarms;
class QStatusBar;
class QWidget;
class RemoteCommands;
class RunLog;
class SettingsFile;
class StatusSource;

// The panel's life on the lab's broker: [mqtt] with this run's command-line choices over it, the
// client and its status field while a URL is configured, the bridge on it, the network dialog
// (and the keyring's password), and a new connection when the dialog's OK changes them. What goes
// wrong is reported for the window to tell; nothing here opens a box.
class RemoteSession : public QObject {
    Q_OBJECT
public:
    // What the bridge tells of and carries out; all of it outlives the session.
    struct Panel {
        PumpAlarms& alarms;
        ProgramRunner& programs;
        RunLog& log;
        StatusSource& status;
        RemoteCommands& commands;
    };

    // chooseFile: the window's file chooser, for the network dialog's CA certificate.
    RemoteSession(Panel panel, SettingsFile& settings, QStatusBar& bar, NetworkDialog::ChooseFile chooseFile,
                  QWidget* window);
    ~RemoteSession() override;

    // Reads [mqtt], lays the overrides over it and connects when a URL is configured. A bad
    // stored value is reported and left out.
    void start(const MqttOverrides& overrides = {});
    // The network dialog, window-modal: its OK saves and connects anew.
    void editNetwork();
    // The connection to the broker while one is configured, else none.
    MqttTransport* transport();
    // A bridge on any transport (the real client, or a scripted one), under duravel/NAME/; a
    // bridge made before goes first; the transport outlives the bridge.
    void connectBridge(MqttTransport& transport, const QString& name, bool control);
    // A clean quit: the broker hears the panel is offline.
    void finish();

signals:
    // A new connection, its bridge attached, about to be started.
    void started(MqttTransport& transport, const QString& name, bool control);
    // A value of [mqtt] that broke its rule ("name=a b", or just "url").
    void badSetting(const QString& keyAndValue);
    // The network dialog's OK on a bad URL or name (the dialog stays open).
    void badEntry(const QString& problem);
    void settingsNotSaved(const QString& reason);
    void passwordNotKept(const QString& reason);
    // A broker is configured but the program has no client for it (its module is missing or
    // another version's).
    void unavailable(const QString& reason);

private:
    void apply(const MqttSettings& effective);

    Panel m_panel;
    SettingsFile& m_settings;
    QStatusBar& m_bar;
    NetworkDialog::ChooseFile m_chooseFile;
    QWidget* m_window;
    // This run's command-line choices, until the network dialog replaces them.
    MqttOverrides m_overrides;
    MqttTransport* m_client = nullptr;
    MqttStatusField* m_statusField = nullptr;
    MqttBridge* m_bridge = nullptr;
};
