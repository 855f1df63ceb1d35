/*
 * Floods the panel with commands of nearly maximum size through a real broker and checks three
 * things: the UI event loop stays prompt, polling of the simulated pump goes on, and memory stays
 * bounded. `mqttFlood` runs the flood twice, remote control on and then off, joining the broker
 * each time with a new lab client on the reply topic. In `flood`, a script thread publishes,
 * throttled by the client's unacknowledged and unanswered counts. The main thread samples loop
 * lateness until every reply arrives or replies stall, notes each tick of the panel's poll timer
 * and reads the memory high-water mark. Both runs must meet every target.
 */
#include "mqtt_flood.h"

#include "connected_panel.h"
#include "event_loop.h"
#include "lab_client.h"
#include "loop_lateness.h"
#include "percentile.h"
#include "resident_memory.h"
#include "support/mosquitto_broker.h"
#include "support/pump_sim.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetP99Ms = 20.0;
constexpr double kTargetPollGapS = 1.6;
constexpr double kTargetMemoryMb = 100.0;
// Just under the 64 KiB a command may be.
constexpr std::size_t kCommandBytes = 64 * 1024 - 36;
// The lab's client keeps at most this many unacknowledged, so that its own queue stays small.
constexpr long kInFlight = 64;
// Nor more than this many unanswered: the broker keeps at most 1,000 waiting for a client and
// drops the rest, and a flood beyond that would measure the broker.
constexpr long kUnanswered = 900;
// Upper bound on one flood's lateness sampling, in milliseconds.
constexpr int kTimeoutMs = 180'000;
// No reply for this long: the rest are not coming.
constexpr auto kStall = std::chrono::seconds(10);

// Pads the JSON with spaces before the closing brace, so each command is exactly `kCommandBytes`
// long whatever the number of digits in `i`.
std::string command(int i)
{
    std::string text = "{\"id\":\"flood-" + std::to_string(i) + "\",\"command\":\"set_flow\",\"value\":12.5";
    text.resize(kCommandBytes - 1, ' ');
    return text + '}';
}

// One flood's outcome; `met()` needs every reply plus the lateness, poll-gap and memory targets.
struct Flood {
    int commands;
    double seconds;
    long replies;
    std::vector<double> lateness;
    double longestPollGap;
    double memoryBeforeMb;
    double memoryAddedMb;

    bool met() const
    {
        return replies == commands && percentile(lateness, 0.99) < kTargetP99Ms && longestPollGap < kTargetPollGapS
            && memoryAddedMb <= kTargetMemoryMb;
    }
};

Flood flood(ConnectedPanel& panel, LabClient& lab, const std::string& topic, int commands)
{
    // Seeded with the start time, and the end is appended later, so the gaps before the first poll
    // and after the last one count too.
    std::vector<Clock::time_point> polls{Clock::now()};
    const QMetaObject::Connection polled =
        QObject::connect(&panel.pollTimer(), &QTimer::timeout, [&polls] { polls.push_back(Clock::now()); });
    const long repliesBefore = lab.messages();
    // Reset so that the high-water mark read afterwards covers this flood only; the growth is
    // measured against the resident size taken here.
    resetPeakMemory();
    const long residentBefore = residentKb();

    const Clock::time_point start = Clock::now();
    std::atomic<bool> stop = false;
    std::thread script([&] {
        for (long i = 0; i < commands && !stop; ++i) {
            // Holds off while 64 or more are unacknowledged, or 900 or more lack a reply. For
            // example, at i = 900 with no replies it sleeps in 1 ms steps until one arrives. It
            // checks `stop` so that it ends promptly.
            while ((i - lab.acknowledged() >= kInFlight || i - (lab.messages() - repliesBefore) >= kUnanswered) && !stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lab.publish(topic, command(int(i)));
        }
    });
    long lastCount = -1;
    Clock::time_point lastChange = start;
    // Ends sampling once every reply is counted, or when the count has not moved for 10 s.
    // `lastChange` starts at `start`, so a flood with no reply at all ends 10 s in.
    const auto answered = [&] {
        const long count = lab.messages() - repliesBefore;
        if (count != lastCount) {
            lastCount = count;
            lastChange = Clock::now();
        }
        return count >= commands || Clock::now() - lastChange > kStall;
    };
    Flood result;
    result.commands = commands;
    result.lateness = loopLateness(kTimeoutMs, answered);
    const Clock::time_point end = Clock::now();
    // Set only after sampling ends, so that a script thread still waiting for room leaves its loop
    // before `join()`.
    stop = true;
    script.join();
    // The timer outlives this function while `polls` does not, so the slot must go before
    // returning.
    QObject::disconnect(polled);

    polls.push_back(end);
    double longest = 0;
    // The longest interval between consecutive entries, including the seeded start and the
    // appended end.
    for (std::size_t i = 1; i < polls.size(); ++i)
        longest = std::max(longest, std::chrono::duration<double>(polls[i] - polls[i - 1]).count());
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.replies = lab.messages() - repliesBefore;
    result.longestPollGap = longest;
    result.memoryBeforeMb = double(residentBefore) / 1024;
    result.memoryAddedMb = double(residentKb("VmHWM:") - residentBefore) / 1024;
    return result;
}

void print(const char* what, const Flood& f)
{
    const std::vector<double>& late = f.lateness;
    std::printf("  remote control %s: %ld replies of %d in %.1f s; event loop lateness median %.2f ms, "
                "99th percentile %.2f ms, worst %.2f ms; longest gap between polls %.2f s; peak memory "
                "%.1f MB over the %.1f MB before: %s\n",
                what, f.replies, f.commands, f.seconds, percentile(late, 0.5), percentile(late, 0.99),
                late.empty() ? 0.0 : *std::max_element(late.begin(), late.end()), f.longestPollGap,
                f.memoryAddedMb, f.memoryBeforeMb, f.met() ? "met" : "MISSED");
}

} // namespace

int mqttFlood(int commands)
{
    MosquittoBroker broker;
    PumpSim sim;
    const QString device = sim.start({});
    ConnectedPanel panel;
    if (!broker.start() || device.isEmpty() || !panel.connect(device)) {
        std::printf("mqtt-flood: the broker or the simulated pump did not start, or the panel could not open it\n");
        return 1;
    }
    const std::string prefix = std::string("duravel/") + ConnectedPanel::kBrokerName + "/";
    std::printf("mqtt-flood: %d commands of %zu bytes from the lab's client as fast as the broker takes them "
                "(at most %ld unanswered), "
                "polling the simulated pump (targets: lateness 99th percentile under %.0f ms, gap between polls "
                "under %.1f s, peak memory at most %.0f MB over before, every command answered)\n",
                commands, kCommandBytes, kUnanswered, kTargetP99Ms, kTargetPollGapS, kTargetMemoryMb);
    bool met = true;
    // Remote control on first, then off, on the same panel and broker.
    for (const bool control : {true, false}) {
        if (!panel.joinBroker(broker, control)) {
            std::printf("mqtt-flood: the panel did not reach the broker\n");
            return 1;
        }
        LabClient lab(broker.port(), "panel", MosquittoBroker::kPanelPassword, prefix + "reply");
        if (!lab.waitSubscribed(std::chrono::seconds(10))) {
            std::printf("mqtt-flood: the lab's client could not subscribe\n");
            return 1;
        }
        runEventLoop(2000);
        const Flood result = flood(panel, lab, prefix + "command", commands);
        print(control ? "on" : "off", result);
        // Accumulated, so a missed first run still lets the second run and print.
        met = met && result.met();
    }
    return met ? 0 : 1;
}
