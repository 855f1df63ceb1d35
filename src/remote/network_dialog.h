#pragma once

#include "remote/mqtt_settings.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;

// networkDialog, "联网": the lab's broker as kept in the settings file, and the password for the
// keyring. OK on a bad URL or name stays open, keeps nothing and reports what is wrong; the panel
// tells the operator.
class NetworkDialog : public QDialog {
    Q_OBJECT
public:
    // The window's modal file chooser (title, the path to start at, the filter), for the
    // certificate authorities' file; none when cancelled.
    using ChooseFile = std::function<std::optional<QString>(const QString& title, const QString& current,
                                                            const QString& filter)>;

    // overridden: the command line chose for this run; OK puts these settings in its place.
    NetworkDialog(const MqttSettings& stored, bool overridden, ChooseFile chooseFile, QWidget* parent = nullptr);

    // What OK accepted.
    MqttSettings settings() const;
    // Typed for the keyring; empty leaves the keyring as it is.
    QString password() const;

    void accept() override;

signals:
    // OK met a bad URL or name (the text never repeats a password).
    void refused(const QString& problem);

private:
    void chooseCaFile();

    ChooseFile m_chooseFile;
    QLineEdit* m_url;
    QLineEdit* m_name;
    QLineEdit* m_caFile;
    QLineEdit* m_password;
    QCheckBox* m_control;
};
