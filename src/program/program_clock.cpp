/*
 * Epoch time comes from the system wall clock, unlike the steady nowMs.
 */
#include "program/program_clock.h"

#include <QDateTime>

qint64 SteadyClock::epochMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}
