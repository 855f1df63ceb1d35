/*
 * Measures what an idle, polling panel costs: with the simulated pump started without options and
 * the line open, it lets the first poll settle, then compares process CPU time with wall time over
 * the given seconds.
 */
#include "idle_cost.h"

#include "connected_panel.h"
#include "event_loop.h"
#include "process_cpu.h"
#include "support/pump_sim.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr double kTargetPercentOfCore = 0.5;
// The first poll, its reply and the first paints, before the measurement starts.
constexpr int kSettleMs = 4000;

} // namespace

int idleCost(int seconds)
{
    PumpSim sim;
    const QString device = sim.start({});
    ConnectedPanel panel;
    if (device.isEmpty() || !panel.connect(device)) {
        std::printf("idle: the simulated pump did not start or the panel could not open it\n");
        return 1;
    }
    runEventLoop(kSettleMs);
    const qint64 framesBefore = panel.framesApplied();
    const auto cpuBefore = processCpuTime();
    const auto wallBefore = std::chrono::steady_clock::now();
    runEventLoop(seconds * 1000);
    const std::chrono::duration<double> cpu = processCpuTime() - cpuBefore;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
    const qint64 frames = panel.framesApplied() - framesBefore;

    // For example, 0.12 s of CPU over 60 s is 0.2 %, printed as 120 ms a minute; exactly 0.5 %
    // misses.
    const double percent = 100.0 * cpu.count() / wall.count();
    // Requiring frames > 0 keeps a stalled line, which costs nothing, from passing.
    const bool met = frames > 0 && percent < kTargetPercentOfCore;
    std::printf("polling for %.0f s, %lld replies applied: CPU %.0f ms a minute, %.3f %% of one core "
                "(target under %.1f %%: %s)\n",
                wall.count(), frames, 60e3 * cpu.count() / wall.count(), percent, kTargetPercentOfCore,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
