#pragma once

#include "remote/mqtt_settings.h"

#include <QDialog>

class Dialogs;
class QCheckBox;
class QLineEdit;

// networkDialog, "联网": the lab's broker as kept in the settings file, and the password for the
// keyring. OK stays open on a bad URL or name, with a message box, and keeps nothing.
class NetworkDialog : public QDialog {
    Q_OBJECT
public:
    // overridden: the command line chose for this run; OK puts these settings in its place.
    NetworkDialog(const MqttSettings& stored, bool overridden, Dialogs& dialogs, QWidget* parent = nullptr);

    // What OK accepted.
    MqttSettings settings() const;
    // Typed for the keyring; empty leaves the keyring as it is.
    QString password() const;

    void accept() override;

private:
    void chooseCaFile();

    Dialogs& m_dialogs;
    QLineEdit* m_url;
    QLineEdit* m_name;
    QLineEdit* m_caFile;
    QLineEdit* m_password;
    QCheckBox* m_control;
};
