/*
 * Fetches and stores the broker's password. read answers from the environment variable at once, or
 * from a keyring job by signal. write stores it in the keyring. Both key the entry by user and
 * host under one service name, and each job is parented to this object.
 */
#include "broker/mqtt_password.h"

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("duravel-panel");
constexpr char kEnvironment[] = "DURAVEL_MQTT_PASSWORD";

} // namespace

QString MqttPassword::keyFor(const QString& user, const QString& host)
{
    return QStringLiteral("mqtt/%1@%2").arg(user, host);
}

void MqttPassword::read(const QString& user, const QString& host)
{
    if (qEnvironmentVariableIsSet(kEnvironment)) {
        emit found(qEnvironmentVariable(kEnvironment));
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(keyFor(user, host));
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        // Any keyring error, a missing entry among them, is answered as no password.
        emit found(job->error() == QKeychain::NoError ? std::optional(job->textData()) : std::nullopt);
    });
    job->start();
}

void MqttPassword::write(const QString& user, const QString& host, const QString& password)
{
    auto* job = new QKeychain::WritePasswordJob(kService, this);
    job->setKey(keyFor(user, host));
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        emit written(job->error() == QKeychain::NoError ? std::nullopt : std::optional(job->errorString()));
    });
    job->start();
}
