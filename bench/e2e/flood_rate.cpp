#include "flood_rate.h"

#include "connected_panel.h"
#include "event_loop.h"
#include "link/pump_link.h"
#include "platform/serial_port.h"
#include "process_cpu.h"
#include "resident_memory.h"
#include "support/pump_sim.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

constexpr double kTargetFramesPerSecond = 20'000;
constexpr double kTargetPeakMb = 150;
// The pump's flood climbs a tenth at a time up to 1.5 MPa, then starts again at 0.
constexpr long kTopTenths = 15;
// Without progress for this long the flood is over, whatever has arrived.
constexpr int kStallMs = 5000;
constexpr int kGiveUpMs = 10 * 60 * 1000;

// The count the pump prints on its way out: "replies sent: N".
qint64 repliesSent(PumpSim& sim)
{
    const QString errors = QString::fromLocal8Bit(sim.process().readAllStandardError());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("replies sent: (\\d+)")).match(errors);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

int floodRate(long flood)
{
    PumpSim sim;
    const QString device = sim.start({QStringLiteral("--no-line-delay"), QStringLiteral("--flood"), QString::number(flood)});
    if (device.isEmpty()) {
        std::printf("flood: the simulated pump did not start\n");
        return 1;
    }
    ConnectedPanel panel;
    const qint64 floodFrames = flood + 1;
    // Every pressure of the flood the panel applied against the one the pump sent after the one
    // before: a reply lost, doubled or mangled on the way breaks the climb. (The replies to the
    // polls made meanwhile come after the flood.)
    long lastTenths = -1;
    qint64 checked = 0;
    qint64 outOfTurn = 0;
    QObject::connect(&panel.pumpLink(), &PumpLink::replyApplied, [&](const pump::Reply& reply) {
        if (reply.code != frames::Code::CurrentPressure || !reply.value || checked++ >= floodFrames)
            return;
        const long tenths = std::lround(*reply.value * 10);
        if (lastTenths >= 0 && tenths != (lastTenths >= kTopTenths ? 0 : lastTenths + 1))
            ++outOfTurn;
        lastTenths = tenths;
    });
    QElapsedTimer clock;
    qint64 pollAt = -1;
    qint64 doneAt = -1;
    // Both after the panel's own slots: the poll has been written, the frames applied.
    QObject::connect(&panel.pollTimer(), &QTimer::timeout, [&] {
        if (pollAt < 0)
            pollAt = clock.nsecsElapsed();
    });
    QObject::connect(&panel.line(), &SerialPort::received, [&] {
        if (doneAt < 0 && panel.framesApplied() >= floodFrames)
            doneAt = clock.nsecsElapsed();
    });
    std::chrono::microseconds cpuAtPoll{};
    QObject::connect(&panel.pollTimer(), &QTimer::timeout, [&] {
        if (cpuAtPoll.count() == 0)
            cpuAtPoll = processCpuTime();
    });
    clock.start();
    if (!panel.connect(device)) {
        std::printf("flood: the panel could not open %s\n", qPrintable(device));
        return 1;
    }
    qint64 seen = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    runEventLoopUntil([&] {
        if (panel.framesApplied() != seen) {
            seen = panel.framesApplied();
            sinceProgress.restart();
        }
        return doneAt >= 0 || (pollAt >= 0 && sinceProgress.elapsed() > kStallMs);
    }, kGiveUpMs);
    const std::chrono::duration<double> cpu = processCpuTime() - cpuAtPoll;
    // The replies to any polls made meanwhile come in behind the flood.
    panel.pollTimer().stop();
    runEventLoop(500);
    sim.stop(SIGTERM);
    const qint64 sent = repliesSent(sim);
    const qint64 applied = panel.framesApplied();
    const double peakMb = double(residentKb("VmHWM:")) / 1024;
    const bool allApplied = applied == sent && checked >= floodFrames && outOfTurn == 0
        && panel.currentPressure().text() == QString::fromLatin1(panel.lastPressure());
    if (doneAt < 0 || !allApplied) {
        std::printf("flood: %lld replies applied of %lld sent, %lld out of turn: LOST some (MISSED)\n", applied, sent,
                    outOfTurn);
        return 1;
    }
    const double seconds = double(doneAt - pollAt) / 1e9;
    const double rate = double(floodFrames) / seconds;
    const bool met = rate >= kTargetFramesPerSecond && peakMb <= kTargetPeakMb;
    std::printf("flood: %lld replies applied of %lld sent, none lost or out of turn; %lld in %.2f s after the poll, "
                "%.0f frames/s wall (%.0f frames/s of CPU), peak memory %.1f MB (targets at least %.0f frames/s, "
                "at most %.0f MB: %s)\n",
                applied, sent, floodFrames, seconds, rate, double(floodFrames) / cpu.count(), peakMb,
                kTargetFramesPerSecond, kTargetPeakMb, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
