/*
 * Keeps a status-bar label in step with the transport. It shows the state at construction, then
 * follows the connecting, connected and disconnected signals, the last with the transport's
 * reason. Each connection takes this as its context, so it ends when the label is destroyed.
 */
#include "remote/mqtt_status_field.h"

#include "remote/mqtt_transport.h"

MqttStatusField::MqttStatusField(MqttTransport& transport, bool control, QWidget* parent)
    : QLabel(parent)
    , m_control(control)
{
    setObjectName(QStringLiteral("mqttStatus"));
    if (transport.isConnected())
        showConnected();
    else
        setText(QStringLiteral("MQTT 连接中"));
    connect(&transport, &MqttTransport::connecting, this, [this] { setText(QStringLiteral("MQTT 连接中")); });
    connect(&transport, &MqttTransport::connected, this, &MqttStatusField::showConnected);
    connect(&transport, &MqttTransport::disconnected, this,
            [this](const QString& reason) { setText(QStringLiteral("MQTT 未连接：%1").arg(reason)); });
}

void MqttStatusField::showConnected()
{
    // Remote control is told only while a command can reach the panel at all.
    setText(m_control ? QStringLiteral("MQTT 已连接 远程") : QStringLiteral("MQTT 已连接"));
}
