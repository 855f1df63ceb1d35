/*
 * Turns broker refusals, library error codes and the client's own failures into the status bar's
 * Chinese texts. The common cases get fixed wordings, and the rest get the library's or the C
 * library's strings.
 */
#include "broker/mqtt_reason.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cerrno>
#include <cstring>

namespace mqttreason {

QString refused(int reasonCode)
{
    switch (reasonCode) {
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
    case MQTT_RC_NOT_AUTHORIZED: return QStringLiteral("用户名或密码错误");
    // Also what the library makes of an MQTT 3.1.1 broker's "unacceptable protocol version".
    case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION: return QStringLiteral("代理不支持 MQTT 5");
    default: return QString::fromUtf8(mosquitto_reason_string(reasonCode));
    }
}

QString library(int rc, int savedErrno)
{
    // A refused TCP connection gets its own wording. Any other errno falls back to the system's
    // text in the local encoding.
    if (rc == MOSQ_ERR_ERRNO && savedErrno == ECONNREFUSED)
        return QStringLiteral("代理拒绝连接");
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

QString hostNotFound()
{
    return QStringLiteral("找不到代理主机");
}

QString timedOut()
{
    return QStringLiteral("连接超时");
}

QString certificate(const QString& refusal)
{
    return QStringLiteral("证书校验失败：%1").arg(refusal);
}

} // namespace mqttreason
