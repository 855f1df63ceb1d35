/*
 * Wraps the panel's real main window for end-to-end runs: a scripted dialog answers its port
 * prompt, and a second handler on the window's serial port splits the same received bytes into
 * frames, counting them and keeping the last current-pressure value. Widgets, the port and the
 * poll timer are looked up by object name each time they are asked for.
 */
#include "connected_panel.h"

#include "event_loop.h"
#include "events/frames.h"
#include "platform/serial_port.h"
#include "remote/mqtt_transport.h"
#include "support/mosquitto_broker.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

ConnectedPanel::ConnectedPanel()
{
    // Connected after the window's own handler, so a frame is counted once it has been applied.
    QObject::connect(&line(), &SerialPort::received, [this](const QByteArray& bytes) {
        m_seen.feed(bytes, [this](QByteArrayView frame) {
            // Every frame feed hands back counts as applied; only current-pressure frames change
            // the stored pressure.
            ++m_applied;
            const frames::Fields fields = *frames::fields(frame);
            if (fields.code == frames::Code::CurrentPressure)
                m_lastPressure = fields.value.toByteArray();
        });
    });
}

bool ConnectedPanel::connect(const QString& device)
{
    m_window.show();
    // The answer is queued before the action fires, so the prompt the action opens finds it
    // waiting.
    m_dialogs.answer(device);
    m_window.findChild<QAction*>(QStringLiteral("Communication"))->trigger();
    return line().isOpen();
}

bool ConnectedPanel::joinBroker(const MosquittoBroker& broker, bool control)
{
    // Set in the environment before startRemote, so it is already there when the panel's remote
    // client is started.
    qputenv("DURAVEL_MQTT_PASSWORD", MosquittoBroker::kPanelPassword);
    m_window.startRemote({broker.url(QStringLiteral("panel")), QString::fromLatin1(kBrokerName), {}, control});
    MqttTransport* transport = m_window.remoteTransport();
    // False at once when no transport was made; otherwise it waits up to 15 s for the transport to
    // report connected.
    return transport && runEventLoopUntil([transport] { return transport->isConnected(); }, 15'000, 5);
}

SerialPort& ConnectedPanel::line()
{
    return *m_window.findChild<SerialPort*>(QStringLiteral("MSComm1"));
}

PumpLink& ConnectedPanel::pumpLink()
{
    return m_window.pumpLink();
}

QTimer& ConnectedPanel::pollTimer()
{
    return *m_window.findChild<QTimer*>(QStringLiteral("Timer2"));
}

QLabel& ConnectedPanel::currentPressure()
{
    return *m_window.findChild<QLabel*>(QStringLiteral("LcurrP"));
}

MqttTransport& ConnectedPanel::remote()
{
    return *m_window.remoteTransport();
}

QLabel& ConnectedPanel::mqttStatus()
{
    return *m_window.findChild<QLabel*>(QStringLiteral("mqttStatus"));
}
