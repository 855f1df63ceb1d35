#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class AlarmList;

// Beeps while an alarm is active and unacknowledged, unless the sound is off: at once, then
// every kIntervalMs.
class AlarmBeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;

    // beep: the sound itself (QApplication::beep by default).
    explicit AlarmBeeper(AlarmList& alarms, std::function<void()> beep = {}, QObject* parent = nullptr);

    void setSound(bool on);
    bool isSounding() const { return m_timer.isActive(); }

private:
    void update();

    AlarmList& m_alarms;
    std::function<void()> m_beep;
    QTimer m_timer;
    bool m_sound = true;
};
