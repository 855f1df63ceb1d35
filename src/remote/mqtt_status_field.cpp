#include "remote/mqtt_status_field.h"

#include "remote/mqtt_transport.h"

MqttStatusField::MqttStatusField(MqttTransport& transport, bool control, QWidget* parent)
    : QLabel(parent)
    , m_control(control)
{
    setObjectName(QStringLiteral("mqttStatus"));
    showState(transport.isConnected() ? QStringLiteral("MQTT 已连接") : QStringLiteral("MQTT 连接中"));
    connect(&transport, &MqttTransport::connecting, this, [this] { showState(QStringLiteral("MQTT 连接中")); });
    connect(&transport, &MqttTransport::connected, this, [this] { showState(QStringLiteral("MQTT 已连接")); });
    connect(&transport, &MqttTransport::disconnected, this,
            [this](const QString& reason) { showState(QStringLiteral("MQTT 未连接：%1").arg(reason)); });
}

void MqttStatusField::showState(const QString& state)
{
    setText(m_control ? state + QStringLiteral(" 远程") : state);
}
