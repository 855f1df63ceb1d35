/*
 * Measures how late the event loop runs: a precise 5 ms timer records, at each firing, how far the
 * gap since the last one went past 5 ms, while the loop runs for ms or until done returns true.
 */
#include "loop_lateness.h"

#include "event_loop.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace {

constexpr int kIntervalMs = 5;

} // namespace

std::vector<double> loopLateness(int ms, const std::function<bool()>& done)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> late;
    late.reserve(std::size_t(ms / kIntervalMs) + 1);
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    Clock::time_point last = Clock::now();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        // A gap of 7.2 ms records 2.2 ms of lateness; an early gap of 4.8 ms records 0, never a
        // negative value.
        late.push_back(std::max(0.0, gap - kIntervalMs));
        last = now;
    });
    probe.start(kIntervalMs);
    if (done)
        runEventLoopUntil(done, ms);
    else
        runEventLoop(ms);
    return late;
}
