#include "remote/remote_session.h"

#include "alarms/pump_alarms.h"
#include "journal/run_log.h"
#include "platform/settings_file.h"
#include "program/program_runner.h"
#include "remote/mqtt_bridge.h"
#include "remote/mqtt_connector.h"
#include "remote/mqtt_transport.h"
#include "remote/mqtt_status_field.h"
#include "remote/network_dialog.h"
#include "remote/panel_topics.h"
#include "remote/remote_commands.h"
#include "remote/status_source.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStatusBar>
#include <utility>

RemoteSession::RemoteSession(Panel panel, SettingsFile& settings, QStatusBar& bar,
                             NetworkDialog::ChooseFile chooseFile, QWidget* window)
    : QObject(window)
    , m_panel(panel)
    , m_settings(settings)
    , m_bar(bar)
    , m_chooseFile(std::move(chooseFile))
    , m_window(window)
{
}

RemoteSession::~RemoteSession()
{
    // The bridge before the client it publishes through.
    delete std::exchange(m_bridge, nullptr);
    delete std::exchange(m_client, nullptr);
}

void RemoteSession::start(const MqttOverrides& overrides)
{
    const mqttsettings::Loaded loaded = mqttsettings::load(m_settings);
    for (const QString& problem : loaded.problems)
        emit badSetting(problem);
    m_overrides = overrides;
    apply(mqttsettings::withOverrides(loaded.settings, overrides));
}

MqttTransport* RemoteSession::transport()
{
    return m_client;
}

void RemoteSession::finish()
{
    if (m_bridge)
        m_bridge->finish();
}

void RemoteSession::apply(const MqttSettings& effective)
{
    // The old connection goes without a word: the broker publishes its will at once, and
    // nothing here waits for it. Its bridge goes before it.
    delete std::exchange(m_bridge, nullptr);
    delete std::exchange(m_client, nullptr);
    delete std::exchange(m_statusField, nullptr);
    const auto url = mqtturl::parse(effective.url);
    if (effective.url.isEmpty() || !std::holds_alternative<BrokerUrl>(url))
        return;
    const QString name = mqttsettings::effectiveName(effective);
    MqttClientConfig config;
    config.broker = std::get<BrokerUrl>(url);
    config.name = name;
    config.caFile = effective.caFile;
    // The will goes beside the last status rather than over it: the dashboard keeps what the pump
    // was last doing.
    config.willTopic = paneltopics::online(name);
    config.willPayload = paneltopics::offline();
    config.subscriptions = {paneltopics::command(name)};
    // A command left retained on the broker would be carried out by every panel that starts.
    config.retainedOnSubscribing = false;
    const auto connector = mqttconnector::connector();
    if (const QString* missing = std::get_if<QString>(&connector)) {
        emit unavailable(*missing);
        return;
    }
    m_client = std::get<MqttConnector*>(connector)->client(config, this);
    m_statusField = new MqttStatusField(*m_client, effective.control, &m_bar);
    m_bar.addWidget(m_statusField);
    connectBridge(*m_client, name, effective.control);
    emit started(*m_client, name, effective.control);
    m_client->start();
}

void RemoteSession::connectBridge(MqttTransport& transport, const QString& name, bool control)
{
    delete std::exchange(m_bridge, nullptr);
    m_bridge = new MqttBridge(
        transport, name, control,
        {[source = &m_panel.status] { return source->status(); },
         [commands = &m_panel.commands](const remote::Command& command) { return commands->carryOut(command); }},
        {}, this);
    MqttBridge* bridge = m_bridge;
    // The status source hears the pump's events last of all, and tells the bridge.
    m_panel.status.onChanged([bridge = QPointer<MqttBridge>(bridge)] {
        if (bridge)
            bridge->statusChanged();
    });
    connect(&m_panel.alarms.list(), &AlarmList::changed, bridge, &MqttBridge::statusChanged);
    connect(&m_panel.alarms, &PumpAlarms::confirmationChanged, bridge, &MqttBridge::statusChanged);
    connect(&m_panel.programs, &ProgramRunner::stateChanged, bridge, &MqttBridge::statusChanged);
    // Each accepted command is in the journal before its frames, and so is every refusal (one line a
    // second at most); every entry goes out as an event.
    connect(bridge, &MqttBridge::accepted, &m_panel.log, &RunLog::remoteCommand);
    connect(bridge, &MqttBridge::refused, &m_panel.log, &RunLog::remoteRefused);
    connect(bridge, &MqttBridge::notSent, &m_panel.log, &RunLog::remoteNotSent);
    connect(&m_panel.log, &RunLog::entry, bridge, &MqttBridge::journalEntry);
    // 退出 ends the program without the close step: the status goes offline either way.
    connect(qApp, &QCoreApplication::aboutToQuit, bridge, &MqttBridge::finish);
    bridge->statusChanged();
}

void RemoteSession::editNetwork()
{
    // Window-modal but not waiting here: the line, its alarms and the broker go on meanwhile.
    auto* dialog = new NetworkDialog(mqttsettings::load(m_settings).settings, m_overrides.any(), m_chooseFile, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &NetworkDialog::refused, this, &RemoteSession::badEntry);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const MqttSettings chosen = dialog->settings();
        if (const std::optional<QString> failure = mqttsettings::save(chosen, m_settings))
            emit settingsNotSaved(*failure);
        // The operator's latest word replaces the command line's for the rest of the run.
        m_overrides = {};
        const QString password = dialog->password();
        const auto url = mqtturl::parse(chosen.url);
        if (password.isEmpty() || !std::holds_alternative<BrokerUrl>(url)) {
            apply(chosen);
            return;
        }
        const auto connector = mqttconnector::connector();
        if (!std::holds_alternative<MqttConnector*>(connector)) {
            apply(chosen); // tells why there is no client
            return;
        }
        // The new client reads the keyring, so it starts once the password is there.
        const BrokerUrl& broker = std::get<BrokerUrl>(url);
        std::get<MqttConnector*>(connector)->keepPassword(
            broker.user, broker.host, password, this, [this, chosen](const std::optional<QString>& failure) {
                if (failure)
                    emit passwordNotKept(*failure);
                apply(chosen);
            });
    });
    dialog->open();
}
