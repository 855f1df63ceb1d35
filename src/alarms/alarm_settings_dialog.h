#pragma once

#include "alarms/alarm_settings.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "报警设置": the alarm levels, each field checked as it is typed; OK only while all are good.
class AlarmSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AlarmSettingsDialog(const AlarmSettings& current, QWidget* parent = nullptr);

    // What the fields say, or nothing while one of them breaks its rule.
    std::optional<AlarmSettings> settings() const;

private:
    QLineEdit* addField(const char* name, const QString& text);
    void check();

    QLineEdit* m_highPercent;
    QLineEdit* m_lowMpa;
    QLineEdit* m_lowSeconds;
    QCheckBox* m_stopOnHigh;
    QCheckBox* m_sound;
    QLabel* m_hint;
    QDialogButtonBox* m_buttons;
};
