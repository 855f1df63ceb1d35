#pragma once

#include <QLabel>

class MqttTransport;

// mqttStatus in the status bar: whether the panel is on the lab's broker, why not, and, while it
// is, whether the broker may command the pump.
class MqttStatusField : public QLabel {
    Q_OBJECT
public:
    MqttStatusField(MqttTransport& transport, bool control, QWidget* parent = nullptr);

private:
    void showConnected();

    const bool m_control;
};
