#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// The time a program runs on: a monotonic count for its schedule, which no change of the
// system's clock moves, and the wall clock for what it tells. Tests and benches drive their own.
class ProgramClock {
public:
    virtual ~ProgramClock() = default;
    // Milliseconds on a clock that never goes back.
    virtual qint64 nowMs() const = 0;
    // Milliseconds since the epoch (UTC).
    virtual qint64 epochMs() const = 0;
};

class SteadyClock final : public ProgramClock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }
    qint64 epochMs() const override;

private:
    QElapsedTimer m_timer;
};
