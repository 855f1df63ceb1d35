#pragma once

#include "remote/remote_status.h"

#include <QByteArray>

// The status topic's payload: the panel's state at its time (current only while online says so).
namespace remote {

// quit: the last status of a panel that ended on purpose.
QByteArray statusJson(const RemoteStatus& status, bool quit = false);

} // namespace remote
