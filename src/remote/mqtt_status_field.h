#pragma once

#include <QLabel>

class MqttTransport;

// mqttStatus in the status bar: whether the panel is on the lab's broker, why not, and whether
// the broker may command the pump.
class MqttStatusField : public QLabel {
    Q_OBJECT
public:
    MqttStatusField(MqttTransport& transport, bool control, QWidget* parent = nullptr);

private:
    void showState(const QString& state);

    const bool m_control;
};
