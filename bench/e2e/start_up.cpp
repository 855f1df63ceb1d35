#include "start_up.h"

#include "percentile.h"
#include "window_map_watch.h"

#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRatioTarget = 1.10;
constexpr double kExtraMemoryTargetMB = 15.0;
constexpr int kChildTimeoutMs = 30'000;

struct Launch {
    double seconds; // to the mark
    double peakMB;  // to first paint only: a mapped program is ended before it has settled
};

// The child's first line on stdout, or nothing when it hangs or ends without one.
std::optional<std::string> readLine(int fd)
{
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kChildTimeoutMs);
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, int(left.count())) <= 0)
            return std::nullopt;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

// When the X server mapped the child's first window, or nothing when it did not in time.
std::optional<Clock::time_point> awaitMapped(WindowMapWatch& watch, pid_t child)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kChildTimeoutMs);
    for (;;) {
        if (const auto mapped = watch.mappedBy(child))
            return mapped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{watch.fd(), POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, int(left.count())) < 0)
            return std::nullopt;
    }
}

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Starts program, measured from just before the spawn to the paint it reports, or to its window
// mapped, after which it is ended; the peak is the kernel's high-water mark of its resident memory.
std::optional<Launch> launch(const QByteArray& program, WindowMapWatch* watch)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Quiet: each start would repeat the same platform notes.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    if (watch)
        watch->reset();

    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::optional<Clock::time_point> mark;
    long long paintNs = 0;
    if (watch) {
        mark = awaitMapped(*watch, pid);
    } else if (const std::optional<std::string> line = readLine(out[0]);
               line && std::sscanf(line->c_str(), "first-paint %lld", &paintNs) == 1) {
        mark = Clock::time_point(std::chrono::nanoseconds(paintNs));
    }
    // Every program stays up until it is told to go, so its window is still there when the
    // watcher asks whose it is; the panel takes its close path on SIGTERM, as when the operator's
    // session ends.
    ::kill(pid, SIGTERM);
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!mark)
        return std::nullopt;
    return Launch{secondsBetween(start, *mark), double(usage.ru_maxrss) / 1024.0};
}

struct Samples {
    std::vector<double> seconds;
    std::vector<double> peakMB;
    double medianMs() const { return percentile(seconds, 0.5) * 1e3; }
    double medianPeakMB() const { return percentile(peakMB, 0.5); }
};

} // namespace

int startUp(const StartUpPrograms& programs, int runs, StartUpMark mark)
{
    std::optional<WindowMapWatch> watch;
    if (mark == StartUpMark::Mapped) {
        watch.emplace();
        if (!watch->connected()) {
            std::printf("start-up: no X server to watch (DISPLAY)\n");
            return 1;
        }
    }
    const QByteArray started[] = {programs.panel.toLocal8Bit(), programs.yardstick.toLocal8Bit(),
                                  programs.minimal.toLocal8Bit()};
    Samples samples[3];
    // One unmeasured start of each first, so that all find their libraries in the page cache.
    for (int run = -1; run < runs; ++run)
        for (int which : {0, 1, 2}) {
            const std::optional<Launch> result = launch(started[which], watch ? &*watch : nullptr);
            if (!result) {
                std::printf("start-up: %s did not report its first paint or map its window\n",
                            started[which].constData());
                return 1;
            }
            if (run < 0)
                continue;
            samples[which].seconds.push_back(result->seconds);
            samples[which].peakMB.push_back(result->peakMB);
        }

    const Samples& panel = samples[0];
    const Samples& yardstick = samples[1];
    const Samples& minimal = samples[2];
    const double ratio = panel.medianMs() / yardstick.medianMs();
    const double toMinimal = panel.medianMs() / minimal.medianMs();
    if (mark == StartUpMark::Mapped) {
        const bool met = ratio <= kRatioTarget;
        std::printf("start-up to the window mapped (the real duravel-panel), median of %d: panel %.1f ms, the menu-bar "
                    "window %.1f ms, ratio %.2f (target at most %.2f: %s); for reference, the minimal window %.1f ms, "
                    "the panel %.2f times it\n",
                    runs, panel.medianMs(), yardstick.medianMs(), ratio, kRatioTarget, met ? "met" : "MISSED",
                    minimal.medianMs(), toMinimal);
        return met ? 0 : 1;
    }
    // At its first paint the panel has drawn its whole face, which neither yardstick has: the
    // times are for reference, start-up is judged at the window mapped.
    std::printf("start-up to first paint, median of %d, for reference: panel %.1f ms, the menu-bar window %.1f ms "
                "(ratio %.2f), the minimal window %.1f ms (ratio %.2f)\n",
                runs, panel.medianMs(), yardstick.medianMs(), ratio, minimal.medianMs(), toMinimal);
    const bool memoryMet = panel.medianPeakMB() <= minimal.medianPeakMB() + kExtraMemoryTargetMB;
    std::printf("peak memory, median of %d: panel %.1f MB, minimal window %.1f MB, %+.1f MB "
                "(target at most %+.0f MB: %s); the menu-bar window %.1f MB\n",
                runs, panel.medianPeakMB(), minimal.medianPeakMB(), panel.medianPeakMB() - minimal.medianPeakMB(),
                kExtraMemoryTargetMB, memoryMet ? "met" : "MISSED", yardstick.medianPeakMB());
    return memoryMet ? 0 : 1;
}
