/*
 * Compares the panel's CPU share with and without MQTT while the simulated pump floods replies at
 * the serial line's full pace. The same panel is measured over two equal periods: first before
 * `joinBroker`, then after it, with a lab client subscribed to every topic under the panel's
 * prefix. `measure` takes this process's CPU time less the lab client's thread, so the client's
 * work is not charged to the panel. The verdict is the difference in percent of one core, valid
 * only when both periods applied over 100 replies a second.
 */
#include "mqtt_cost.h"

#include "connected_panel.h"
#include "event_loop.h"
#include "lab_client.h"
#include "process_cpu.h"
#include "support/mosquitto_broker.h"
#include "support/pump_sim.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Allowed rise in CPU, in percent of one core, from the first period to the second.
constexpr double kTargetPercentOfCore = 1.0;
constexpr int kSettleMs = 3000;
// The line's full rate, a little over: enough flood for both periods and their settling.
constexpr long kFramesPerSecond = 107;

// One period's totals. `percent()` gives, for example, 0.3 s CPU over 60 s wall = 0.5 % of one
// core.
struct Period {
    double cpuSeconds;
    double wallSeconds;
    qint64 frames;
    long heard;
    double percent() const { return 100.0 * cpuSeconds / wallSeconds; }
};

// The panel's CPU over ms: the process's, less the lab client's thread when there is one.
Period measure(ConnectedPanel& panel, LabClient* lab, int ms)
{
    // With no lab client its share is zero, so the first period subtracts nothing.
    const auto labCpu = [lab] { return lab ? lab->threadCpuTime() : std::chrono::nanoseconds{}; };
    const long heardBefore = lab ? lab->messages() : 0;
    const qint64 framesBefore = panel.framesApplied();
    const auto cpuBefore = processCpuTime() - labCpu();
    const auto wallBefore = std::chrono::steady_clock::now();
    runEventLoop(ms);
    const std::chrono::duration<double> cpu = processCpuTime() - labCpu() - cpuBefore;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
    // Each count is the difference across the period; `heard` is 0 without a lab client.
    return {cpu.count(), wall.count(), panel.framesApplied() - framesBefore, (lab ? lab->messages() : 0) - heardBefore};
}

void print(const char* what, const Period& period)
{
    std::printf("  %s: %.1f replies/s applied, CPU %.3f s in %.1f s, %.3f %% of one core", what,
                double(period.frames) / period.wallSeconds, period.cpuSeconds, period.wallSeconds, period.percent());
}

} // namespace

int mqttCost(int seconds)
{
    MosquittoBroker broker;
    PumpSim sim;
    // Frames for both periods plus 30 s for settling and joining, capped at 100,000. With 60 s
    // periods: 107 × 150 = 16,050.
    const long flood = std::min(100'000L, kFramesPerSecond * (2 * seconds + 30));
    const QString device = sim.start({QStringLiteral("--flood"), QString::number(flood)});
    ConnectedPanel panel;
    if (!broker.start() || device.isEmpty() || !panel.connect(device)) {
        std::printf("mqtt-cost: the broker or the simulated pump did not start, or the panel could not open it\n");
        return 1;
    }
    runEventLoop(kSettleMs);
    const Period without = measure(panel, nullptr, seconds * 1000);

    if (!panel.joinBroker(broker)) {
        std::printf("mqtt-cost: the panel did not reach the broker\n");
        return 1;
    }
    LabClient lab(broker.port(), "panel", MosquittoBroker::kPanelPassword,
                  std::string("duravel/") + ConnectedPanel::kBrokerName + "/#");
    if (!lab.waitSubscribed(std::chrono::seconds(10))) {
        std::printf("mqtt-cost: the lab's client could not subscribe\n");
        return 1;
    }
    runEventLoop(kSettleMs);
    const Period with = measure(panel, &lab, seconds * 1000);

    const double difference = with.percent() - without.percent();
    // Both periods at the line's full rate, or the comparison says nothing.
    const bool fullRate = std::min(without.frames / without.wallSeconds, with.frames / with.wallSeconds) > 100.0;
    const bool met = fullRate && difference < kTargetPercentOfCore;
    std::printf("mqtt-cost: the simulated pump's flood at the line's pace, %d s each:\n", seconds);
    print("without MQTT", without);
    std::printf("\n");
    print("on the broker, remote control on", with);
    // Finishes the line that `print` left open.
    std::printf(", the lab's client heard %.1f messages/s\n", double(with.heard) / with.wallSeconds);
    std::printf("  MQTT's share: %.3f %% of one core (target under %.0f %%: %s)%s\n", difference, kTargetPercentOfCore,
                met ? "met" : "MISSED", fullRate ? "" : ", a period below the line's full rate");
    return met ? 0 : 1;
}
