// The panel end to end, offscreen, against a pump on a pseudo-terminal. One measurement a run:
//   bench_panel_e2e flood [N]      the simulated pump floods N replies without line delay
//   bench_panel_e2e latency [N]    N replies at line pace, each timed to the label showing it
//   bench_panel_e2e idle [SECONDS] CPU time while the panel only polls
//   bench_panel_e2e startup [RUNS] start-up to first paint beside a window with a menu bar, and
//                                  peak memory beside a minimal window
//   bench_panel_e2e mapped [RUNS]  the real duravel-panel to its window mapped on the X server of DISPLAY
//   bench_panel_e2e mqtt-cost [SECONDS]   CPU time on a real broker at the line's full rate, against none
//   bench_panel_e2e mqtt-away [SECONDS]   the event loop with the broker gone, then the reconnect
//   bench_panel_e2e mqtt-command [N]      N commands from the broker, each to its frame on the line
//   bench_panel_e2e mqtt-flood [N]        N commands of nearly 64 KiB at once: the window meanwhile
// Exit status 0 when the measurement met its target, 1 when not, 2 on a bad command line.
#include "flood_rate.h"
#include "idle_cost.h"
#include "mqtt_away.h"
#include "mqtt_command.h"
#include "mqtt_cost.h"
#include "mqtt_flood.h"
#include "reply_latency.h"
#include "start_up.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s flood [N] | latency [N] | idle [SECONDS] | startup [RUNS] | mapped [RUNS]"
                          " | mqtt-cost [SECONDS] | mqtt-away [SECONDS] | mqtt-command [N] | mqtt-flood [N]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const char* mode = argc > 1 ? argv[1] : "";
    long count = 0;
    bool counted = argc <= 2;
    if (!counted)
        count = QByteArray(argv[2]).toLong(&counted);
    const auto countOr = [&](long fallback) { return argc > 2 ? count : fallback; };
    if (!counted || count < 0 || argc > 3)
        return usage(argv[0]);
    // The start-up children inherit these too, so both are measured on the same platform; only
    // an X server maps windows.
    const bool mapped = std::strcmp(mode, "mapped") == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", mapped ? "xcb" : "offscreen");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");

    if (mapped || std::strcmp(mode, "startup") == 0) {
        // Only starts the two programs: no window of its own.
        QCoreApplication app(argc, argv);
        const QString dir = QCoreApplication::applicationDirPath();
        const StartUpPrograms programs{dir + (mapped ? QStringLiteral("/duravel-panel") : QStringLiteral("/bench_panel_window")),
                                       dir + QStringLiteral("/bench_menu_window"), dir + QStringLiteral("/bench_minimal_window")};
        return startUp(programs, int(countOr(mapped ? 10 : 21)), mapped ? StartUpMark::Mapped : StartUpMark::FirstPaint);
    }
    QApplication app(argc, argv);
    if (std::strcmp(mode, "flood") == 0)
        return floodRate(countOr(1'000'000));
    if (std::strcmp(mode, "latency") == 0)
        return replyLatency(int(countOr(2000)));
    if (std::strcmp(mode, "idle") == 0)
        return idleCost(int(countOr(60)));
    if (std::strcmp(mode, "mqtt-cost") == 0)
        return mqttCost(int(countOr(60)));
    if (std::strcmp(mode, "mqtt-away") == 0)
        return mqttAway(int(countOr(20)));
    if (std::strcmp(mode, "mqtt-command") == 0)
        return mqttCommand(int(countOr(300)));
    if (std::strcmp(mode, "mqtt-flood") == 0)
        return mqttFlood(int(countOr(10'000)));
    return usage(argv[0]);
}
