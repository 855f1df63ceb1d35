/*
 * Measures the panel's UI event loop while it polls the simulated pump, in three stages: with no
 * broker joined, after the broker is stopped and the transport reports the connection lost, and
 * after `freeze()` with the connection still open. Between the second and third stages the broker
 * is started again, and the time from that restart to the transport's `connected` signal is taken.
 * Each stage depends on the one before it: the frozen stage runs only when the reconnect came. All
 * three 99th percentiles and the reconnect time must meet their targets for exit 0.
 */
#include "mqtt_away.h"

#include "connected_panel.h"
#include "event_loop.h"
#include "loop_lateness.h"
#include "percentile.h"
#include "remote/mqtt_transport.h"
#include "support/mosquitto_broker.h"
#include "support/pump_sim.h"

#include <QLabel>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Upper bound on each stage's 99th-percentile lateness, in milliseconds beyond the timer's
// interval.
constexpr double kTargetP99Ms = 20.0;
// The longest retry delay, 30 s, plus a second for the connection itself.
constexpr double kTargetReconnectS = 31.0;
constexpr int kSettleMs = 2000;

// An empty sample, such as the frozen stage when no reconnect came, prints a worst of 0 instead of
// reading the maximum of an empty range.
void printLateness(const char* what, const std::vector<double>& late)
{
    std::printf("  %s: %zu wake-ups, lateness median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", what,
                late.size(), percentile(late, 0.5), percentile(late, 0.99),
                late.empty() ? 0.0 : *std::max_element(late.begin(), late.end()));
}

} // namespace

int mqttAway(int seconds)
{
    MosquittoBroker broker;
    PumpSim sim;
    const QString device = sim.start({});
    ConnectedPanel panel;
    if (!broker.start() || device.isEmpty() || !panel.connect(device)) {
        std::printf("mqtt-away: the broker or the simulated pump did not start, or the panel could not open it\n");
        return 1;
    }
    runEventLoop(kSettleMs);
    const std::vector<double> without = loopLateness(seconds * 1000);

    if (!panel.joinBroker(broker)) {
        std::printf("mqtt-away: the panel did not reach the broker\n");
        return 1;
    }
    MqttTransport& remote = panel.remote();
    broker.stop();
    // Waits, for at most 10 s, until the transport itself reports the connection gone, so that the
    // away sample covers the client's retries and not the moment before it noticed.
    runEventLoopUntil([&] { return !remote.isConnected(); }, 10'000, 5);
    const std::vector<double> away = loopLateness(seconds * 1000);

    Clock::time_point connectedAt{};
    // Connected before the restart so that a fast reconnect is not missed; `connectedAt` keeps its
    // default until the signal fires, and that default is the "not yet" test below.
    QObject::connect(&remote, &MqttTransport::connected, [&] { connectedAt = Clock::now(); });
    const Clock::time_point restarted = Clock::now();
    const bool back = broker.start();
    // Kept apart from the reconnect time, which counts from before `start()` was called, so the
    // broker's own start-up shows separately.
    const Clock::time_point listening = Clock::now();
    runEventLoopUntil([&] { return connectedAt != Clock::time_point{}; }, 60'000, 5);
    const bool reconnected = back && connectedAt != Clock::time_point{};
    // Computed even when no connection came, but then only read behind `reconnected`.
    const double reconnect = std::chrono::duration<double>(connectedAt - restarted).count();

    // Frozen: the broker stopped with the connection open, so nothing is refused and nothing is
    // answered; the client's status goes on being written until the socket is full.
    std::vector<double> frozen;
    if (reconnected) {
        runEventLoop(kSettleMs);
        broker.freeze();
        frozen = loopLateness(seconds * 1000);
        broker.stop();
    }

    const double p99Without = percentile(without, 0.99);
    const double p99Away = percentile(away, 0.99);
    const double p99Frozen = percentile(frozen, 0.99);
    // `frozen` is empty when the frozen stage never ran, and that alone fails the lateness target.
    const bool latenessMet = p99Without < kTargetP99Ms && p99Away < kTargetP99Ms && !frozen.empty()
        && p99Frozen < kTargetP99Ms;
    const bool met = latenessMet && reconnected && reconnect < kTargetReconnectS;
    std::printf("mqtt-away: the UI event loop, a timer due every 5 ms, %d s each, polling the simulated pump:\n",
                seconds);
    printLateness("without MQTT", without);
    printLateness("broker killed, the client retrying", away);
    if (reconnected)
        std::printf("  broker started again (%.2f s to take connections): connected %.2f s after its start, "
                    "the field reads \"%s\" (target within %.0f s: %s)\n",
                    std::chrono::duration<double>(listening - restarted).count(), reconnect,
                    qPrintable(panel.mqttStatus().text()), kTargetReconnectS,
                    reconnect < kTargetReconnectS ? "met" : "MISSED");
    else
        std::printf("  broker started again: the panel was not connected within 60 s (MISSED)\n");
    printLateness("broker frozen (SIGSTOP), its connection open", frozen);
    std::printf("  99th percentile target under %.0f ms in each: %s\n", kTargetP99Ms, latenessMet ? "met" : "MISSED");
    std::printf("mqtt-away: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
