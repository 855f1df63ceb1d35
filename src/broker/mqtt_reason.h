#pragma once

#include <QString>

// Why the panel is not on the broker, in the status bar's words: "MQTT 未连接：" followed by one
// of these.
namespace mqttreason {

// The broker's CONNACK reason code (MQTT 5) when it refused the connection.
QString refused(int reasonCode);
// One of the library's error codes, errno as the failed call left it.
QString library(int rc, int savedErrno);
// The broker's name that QHostInfo could not resolve.
QString hostNotFound();
// The broker took the connection but never answered it.
QString timedOut();
// The broker's certificate refused by our TLS context, with its reason.
QString certificate(const QString& refusal);

} // namespace mqttreason
