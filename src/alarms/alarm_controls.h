#pragma once

#include <QObject>
#include <QStringList>

class AlarmBeeper;
class AlarmWindow;
class PumpAlarms;
class QWidget;
class SettingsFile;
struct AlarmSettings;

// The operator's side of the alarms: their settings from [alarms] and from the settings dialog,
// the beeper that follows them, and the alarm list's window, made when first shown.
class AlarmControls : public QObject {
    Q_OBJECT
public:
    AlarmControls(PumpAlarms& alarms, SettingsFile& settings, QWidget* window);

    // Reads [alarms] and applies it; what broke its rule, for the operator (SettingsFile::problem).
    QStringList load();
    void showList();
    // The settings dialog, window-modal: the line and its alarms go on while it is open.
    void editSettings();

signals:
    void notSaved(const QString& reason);

private:
    void apply(const AlarmSettings& settings);

    PumpAlarms& m_alarms;
    SettingsFile& m_settings;
    QWidget* m_window;
    AlarmBeeper* m_beeper;
    AlarmWindow* m_list = nullptr;
};
