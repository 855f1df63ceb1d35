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

constexpr double kPaintRatioTarget = 1.2;
constexpr double kMappedRatioTarget = 1.15;
constexpr double kExtraMemoryTargetMB = 15.0;
constexpr int kChildTimeoutMs = 30'000;

struct Launch {
    double paintSeconds;
    std::optional<double> mappedSeconds; // when a watch was given
    double peakMB;
};

// Everything the child writes on stdout until it closes it, or nothing when it hangs; meanwhile
// the watch, if any, takes in what the X server tells of the child's windows.
std::optional<std::string> readUntilClosed(int fd, pid_t child, WindowMapWatch* watch)
{
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kChildTimeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable[2] = {{fd, POLLIN, 0}, {watch ? watch->fd() : -1, POLLIN, 0}};
        if (left.count() <= 0 || poll(readable, 2, int(left.count())) <= 0)
            return std::nullopt;
        if (watch && readable[1].revents)
            watch->takeEvents(child);
        if (!readable[0].revents)
            continue;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, std::size_t(n));
    }
}

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Starts program, measured from just before the spawn to the paint it reports and to its window
// mapped; the peak is the kernel's high-water mark of its resident memory.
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
    const std::optional<std::string> text = readUntilClosed(out[0], pid, watch);
    ::close(out[0]);
    if (!text)
        ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);

    long long paintNs = 0;
    if (!text || std::sscanf(text->c_str(), "first-paint %lld", &paintNs) != 1)
        return std::nullopt;
    Launch result{secondsBetween(start, Clock::time_point(std::chrono::nanoseconds(paintNs))), std::nullopt,
                  double(usage.ru_maxrss) / 1024.0};
    if (watch) {
        const std::optional<Clock::time_point> mapped = watch->mappedBy(pid);
        if (!mapped)
            return std::nullopt;
        result.mappedSeconds = secondsBetween(start, *mapped);
    }
    return result;
}

struct Samples {
    std::vector<double> paint;
    std::vector<double> mapped;
    std::vector<double> peakMB;
};

bool report(const char* what, const Samples (&samples)[2], std::vector<double> Samples::*measure, double target)
{
    const double panel = percentile(samples[0].*measure, 0.5);
    const double minimal = percentile(samples[1].*measure, 0.5);
    const bool met = panel <= target * minimal;
    std::printf("start-up to %s, median of %zu: panel %.1f ms, minimal window %.1f ms, ratio %.2f "
                "(target at most %.2f: %s)\n",
                what, samples[0].paint.size(), panel * 1e3, minimal * 1e3, panel / minimal, target,
                met ? "met" : "MISSED");
    return met;
}

} // namespace

int startUp(const QString& panelProgram, const QString& minimalProgram, int runs, StartUpMark mark)
{
    std::optional<WindowMapWatch> watch;
    if (mark == StartUpMark::Mapped) {
        watch.emplace();
        if (!watch->connected()) {
            std::printf("start-up: no X server to watch (DISPLAY)\n");
            return 1;
        }
    }
    const QByteArray programs[] = {panelProgram.toLocal8Bit(), minimalProgram.toLocal8Bit()};
    Samples samples[2];
    // One unmeasured start of each first, so that both find their libraries in the page cache.
    for (int run = -1; run < runs; ++run)
        for (int which : {0, 1}) {
            const std::optional<Launch> result = launch(programs[which], watch ? &*watch : nullptr);
            if (!result) {
                std::printf("start-up: %s did not report its first paint or map its window\n",
                            programs[which].constData());
                return 1;
            }
            if (run < 0)
                continue;
            samples[which].paint.push_back(result->paintSeconds);
            if (result->mappedSeconds)
                samples[which].mapped.push_back(*result->mappedSeconds);
            samples[which].peakMB.push_back(result->peakMB);
        }

    bool timeMet = false;
    if (mark == StartUpMark::Mapped) {
        timeMet = report("the window mapped", samples, &Samples::mapped, kMappedRatioTarget);
        // The same starts, for comparison with the first-paint measurement.
        std::printf("  (of the same starts, to first paint: panel %.1f ms, minimal window %.1f ms, ratio %.2f)\n",
                    percentile(samples[0].paint, 0.5) * 1e3, percentile(samples[1].paint, 0.5) * 1e3,
                    percentile(samples[0].paint, 0.5) / percentile(samples[1].paint, 0.5));
    } else {
        timeMet = report("first paint", samples, &Samples::paint, kPaintRatioTarget);
    }
    const double panelPeak = percentile(samples[0].peakMB, 0.5);
    const double minimalPeak = percentile(samples[1].peakMB, 0.5);
    const bool memoryMet = panelPeak <= minimalPeak + kExtraMemoryTargetMB;
    std::printf("peak memory, median of %d: panel %.1f MB, minimal window %.1f MB, %+.1f MB "
                "(target at most %+.0f MB: %s)\n",
                runs, panelPeak, minimalPeak, panelPeak - minimalPeak, kExtraMemoryTargetMB,
                memoryMet ? "met" : "MISSED");
    return timeMet && memoryMet ? 0 : 1;
}
