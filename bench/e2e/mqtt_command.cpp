/*
 * Times `set_flow` commands from a lab MQTT client, through the broker and the panel, to the bytes
 * on the serial line. This program plays the pump on the other end of a pseudo-terminal.
 * `PumpEnd`'s reader thread answers the panel's frames and notes when each set-flow frame arrives.
 * A script thread publishes a command every 100 ms and waits on `PumpEnd::await` for its frame.
 * Meanwhile the main thread runs the event loop the panel needs to pass commands on, until the
 * script sets `finished`, then waits briefly for the last replies. Every frame seen, every reply
 * heard and a 99th percentile under target give exit 0.
 */
#include "mqtt_command.h"

#include "connected_panel.h"
#include "event_loop.h"
#include "lab_client.h"
#include "percentile.h"
#include "support/mosquitto_broker.h"
#include "support/pty_pair.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetP99Ms = 20.0;
// Ten a second, well inside the twenty a second the panel takes from the broker.
constexpr auto kSpacing = std::chrono::milliseconds(100);
// A frame not seen this long after its publish counts the command as missed.
constexpr auto kFrameTimeout = std::chrono::seconds(2);
// The reply to a command goes out after its frame: the last one is still on its way when the
// last frame arrives.
constexpr int kLastReplyTimeoutMs = 2000;

// The pump's end of the line, on a thread of its own: answers polls and echoes set values at
// once, as the pump does, and notes when each set-flow frame arrived.
class PumpEnd {
public:
    // The thread starts in the initializer list; `m_reader` is declared last, so every member it
    // touches is already constructed.
    explicit PumpEnd(int fd)
        : m_fd(fd)
        , m_reader([this] { readUntilStopped(); })
    {
    }

    // The reader checks the flag at least every 50 ms poll, so `join()` returns soon after.
    ~PumpEnd()
    {
        m_stop = true;
        m_reader.join();
    }

    // When expected arrived, if it does before the deadline; the one before is forgotten.
    std::optional<Clock::time_point> await(const std::string& expected, Clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        // The predicate also catches a frame that arrived before `await` was entered, since it is
        // still in `m_lastFlow`. Only the latest frame is kept.
        if (!m_arrived.wait_until(lock, deadline, [&] { return m_lastFlow == expected; }))
            return std::nullopt;
        // Cleared so that a later command with the same value cannot match this frame. Values
        // alternate, so command 2 sends the same "12.5" as command 0.
        m_lastFlow.clear();
        return m_arrivedAt;
    }

private:
    void readUntilStopped()
    {
        std::string pending;
        while (!m_stop) {
            pollfd readable{m_fd, POLLIN, 0};
            char bytes[256];
            // The 50 ms timeout lets the loop recheck `m_stop`; on a timeout or error, `n` is 0
            // and nothing is appended.
            const ssize_t n = poll(&readable, 1, 50) > 0 ? ::read(m_fd, bytes, sizeof bytes) : 0;
            const Clock::time_point now = Clock::now();
            if (n > 0)
                pending.append(bytes, std::size_t(n));
            // Frames are nine bytes, such as "Q00L12.5Y". Whole frames are cut off the front and a
            // partial tail waits for the next read. Every frame from one read shares the timestamp
            // `now`.
            while (pending.size() >= 9) {
                answer(pending.substr(0, 9), now);
                pending.erase(0, 9);
            }
        }
    }

    void answer(const std::string& frame, Clock::time_point now)
    {
        const char letter = frame[3];
        if (letter != 'F' && letter != 'L' && letter != 'P')
            return;
        // An 'F' frame gets a fixed reply; 'L' and 'P' frames are echoed unchanged; any other
        // letter was dropped above.
        const std::string reply = letter == 'F' ? std::string("Q00N01.5Y") : frame;
        [[maybe_unused]] const ssize_t n = ::write(m_fd, reply.data(), reply.size());
        // Only 'L' frames are recorded, matching `await`'s "Q00L" + value + "Y".
        if (letter != 'L')
            return;
        std::lock_guard lock(m_mutex);
        m_lastFlow = frame;
        m_arrivedAt = now;
        m_arrived.notify_all();
    }

    int m_fd;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_lastFlow;
    Clock::time_point m_arrivedAt;
    std::thread m_reader;
};

} // namespace

int mqttCommand(int commands)
{
    MosquittoBroker broker;
    PtyPair pty;
    ConnectedPanel panel;
    if (!broker.start() || !pty.isValid() || !panel.connect(pty.device()) || !panel.joinBroker(broker)) {
        std::printf("mqtt-command: the broker did not start or the panel could not open the line or reach it\n");
        return 1;
    }
    // Commands go to prefix + "command"; the lab client listens on prefix + "reply".
    const std::string prefix = std::string("duravel/") + ConnectedPanel::kBrokerName + "/";
    LabClient lab(broker.port(), "panel", MosquittoBroker::kPanelPassword, prefix + "reply");
    if (!lab.waitSubscribed(std::chrono::seconds(10))) {
        std::printf("mqtt-command: the lab's client could not subscribe\n");
        return 1;
    }
    runEventLoop(500);

    std::vector<double> delays;
    int missed = 0;
    // Atomic because the main thread's event-loop predicate reads it while the script thread sets
    // it.
    std::atomic<bool> finished = false;
    PumpEnd pump(pty.pumpFd());
    // `delays` and `missed` are written only by this thread and read only after `join()`.
    std::thread script([&] {
        auto due = Clock::now();
        for (int i = 0; i < commands; ++i) {
            std::this_thread::sleep_until(due);
            const char* value = i % 2 ? "12.6" : "12.5";
            const std::string command = "{\"id\":\"bench-" + std::to_string(i) + "\",\"command\":\"set_flow\",\"value\":"
                + value + "}";
            const Clock::time_point sent = Clock::now();
            // A failed publish counts as missed without waiting for a frame.
            const auto arrived = lab.publish(prefix + "command", command)
                ? pump.await(std::string("Q00L") + value + "Y", sent + kFrameTimeout)
                : std::nullopt;
            if (arrived)
                delays.push_back(std::chrono::duration<double, std::milli>(*arrived - sent).count());
            else
                ++missed;
            // The next command is due 100 ms after the last one, or at once if this one overran. A
            // 2 s timeout then delays only one command, instead of a burst of catch-up commands
            // following it.
            due = std::max(due + kSpacing, Clock::now());
        }
        finished = true;
    });
    // A bound covering each command's 2 s frame timeout and 100 ms spacing, with margin plus 5 s.
    runEventLoopUntil([&] { return finished.load(); }, commands * 2500 + 5000, 20);
    script.join();
    runEventLoopUntil([&] { return lab.messages() >= commands; }, kLastReplyTimeoutMs, 5);
    const long heard = lab.messages();

    const double p99 = percentile(delays, 0.99);
    const bool met = missed == 0 && heard == commands && p99 < kTargetP99Ms;
    std::printf("mqtt-command: %d set_flow commands from the lab's client over the broker on loopback, ten a second, "
                "each to its frame on the line: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms "
                "(target 99th percentile under %.0f ms, every command answered: %s)%s; replies heard %ld of %d\n",
                commands, percentile(delays, 0.5), p99, delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end()),
                kTargetP99Ms, met ? "met" : "MISSED",
                missed ? qPrintable(QStringLiteral(", %1 never arrived").arg(missed)) : "", heard, commands);
    return met ? 0 : 1;
}
