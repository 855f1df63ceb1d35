#pragma once

#include "remote/remote_status.h"

#include <QByteArray>

// The status topic's payloads: the panel online with its state, and the panel gone.
namespace remote {

QByteArray statusJson(const RemoteStatus& status);

} // namespace remote
