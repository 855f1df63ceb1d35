/*
 * Keeps a repeating beep going while the sound is on and the alarm list has an active,
 * unacknowledged alarm; this is checked again on each list change and sound setting.
 */
#include "alarms/alarm_beeper.h"

#include "alarms/alarm_list.h"

#include <QApplication>

AlarmBeeper::AlarmBeeper(AlarmList& alarms, std::function<void()> beep, QObject* parent)
    : QObject(parent)
    , m_alarms(alarms)
    , m_beep(beep ? std::move(beep) : std::function<void()>(&QApplication::beep))
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_beep(); });
    connect(&m_alarms, &AlarmList::changed, this, &AlarmBeeper::update);
    update();
}

void AlarmBeeper::setSound(bool on)
{
    m_sound = on;
    update();
}

void AlarmBeeper::update()
{
    const bool wanted = m_sound && m_alarms.hasActiveUnacknowledged();
    // When the timer already matches, nothing is done, so another change neither beeps again nor
    // restarts the interval.
    if (wanted == m_timer.isActive())
        return;
    if (wanted) {
        // The timer first fires only after kIntervalMs, so the first beep is made here.
        m_beep();
        m_timer.start();
    } else {
        m_timer.stop();
    }
}
