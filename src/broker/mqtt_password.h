#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The broker's password: from DURAVEL_MQTT_PASSWORD when that is set, else from the desktop's
// keyring, asked without waiting. Where no keyring answers (no session bus) the answer is
// "none", soon.
class MqttPassword : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The keyring's entry for a user at a broker.
    static QString keyFor(const QString& user, const QString& host);

    // Answers with found(), later or (from the environment) at once.
    void read(const QString& user, const QString& host);
    // Answers with written(): nothing when kept, else why not.
    void write(const QString& user, const QString& host, const QString& password);

signals:
    void found(const std::optional<QString>& password);
    void written(const std::optional<QString>& failure);
};
