#pragma once

#include "events/pump_events.h"

#include <QByteArrayView>

// A reply frame that passed the frame check, as the link announces it.
pump::Reply replyOf(QByteArrayView frame, qint64 atMs);
