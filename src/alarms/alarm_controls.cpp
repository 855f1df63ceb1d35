/*
 * Puts the operator's alarm settings into force on the alarms and the beeper. load takes them from
 * the settings file. editSettings takes them from an accepted dialog and then saves them. showList
 * builds the alarm window once and presents it on every call.
 */
#include "alarms/alarm_controls.h"

#include "alarms/alarm_beeper.h"
#include "alarms/alarm_settings.h"
#include "alarms/alarm_settings_dialog.h"
#include "alarms/alarm_window.h"
#include "alarms/pump_alarms.h"

#include <QDateTime>

AlarmControls::AlarmControls(PumpAlarms& alarms, SettingsFile& settings, QWidget* window)
    : QObject(window)
    , m_alarms(alarms)
    , m_settings(settings)
    , m_window(window)
    , m_beeper(new AlarmBeeper(alarms.list(), {}, this))
{
}

QStringList AlarmControls::load()
{
    const alarmsettings::Loaded loaded = alarmsettings::load(m_settings);
    apply(loaded.settings);
    return loaded.problems;
}

void AlarmControls::showList()
{
    // Made on first use and kept, so later calls present the same window, parented to m_window.
    if (!m_list)
        m_list = new AlarmWindow(m_alarms.list(), [] { return QDateTime::currentMSecsSinceEpoch(); }, m_window);
    m_list->present();
}

void AlarmControls::editSettings()
{
    auto* dialog = new AlarmSettingsDialog(m_alarms.settings(), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const std::optional<AlarmSettings> settings = dialog->settings();
        // When the dialog gives no settings, nothing is applied or saved.
        if (!settings)
            return;
        apply(*settings);
        // The settings are applied before the save, so they stay in force even when the save
        // fails; only the reason goes out through notSaved.
        if (const std::optional<QString> failure = alarmsettings::save(*settings, m_settings))
            emit notSaved(*failure);
    });
    dialog->open();
}

void AlarmControls::apply(const AlarmSettings& settings)
{
    // The alarms take the whole settings; the beeper takes only the sound flag.
    m_alarms.setSettings(settings);
    m_beeper->setSound(settings.sound);
}
