// Time programs: loading and checking a 1,000-step file, the program window opened with it, a file
// with a 15 MB bad field refused, the step timing on the real clock while the machine is loaded,
// the timing after a day of program time on a driven clock, and the volume pumped against a
// brute-force integral.
#include "link/command_sink.h"
#include "program/program_clock.h"
#include "events/program_file.h"
#include "program/program_runner.h"
#include "program/program_window.h"
#include "program/run_exclusion.h"
#include "events/pumped_volume.h"
#include "platform/dialogs.h"
#include "qt_benchmark_main.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

// Ramps and steps alternating, each with a pressure limit: every field is read and checked.
QByteArray thousandSteps(double minutes)
{
    QByteArray text = QByteArray(program::kHeader) + "\n# a thousand steps\n";
    for (int i = 0; i < 1000; ++i) {
        const program::Step step{minutes, 5.0 + (i % 40), 0.5 + (i % 15) / 10.0,
                                 i % 2 ? program::Mode::Ramp : program::Mode::Step};
        text += program::stepLine(step).toLatin1() + '\n';
    }
    return text;
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("thousand.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

class NoDialogs final : public Dialogs {
public:
    std::optional<QString> prompt(const QString&, const QString&, const QString&) override { return std::nullopt; }
    void message(const QString&, const QString&) override { ++messages; }
    int notice(const QString& text, const QString& title) override
    {
        message(text, title);
        return 0;
    }
    void closeNotice(int) override {}
    bool choosePrinter(QPrinter&) override { return false; }
    std::optional<QString> openFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
    int messages = 0;
};

// Records when each frame went out, on the clock given.
class TimedSink final : public CommandSink {
public:
    explicit TimedSink(const ProgramClock& clock)
        : m_clock(clock)
    {
    }
    Outcome put(const QByteArray& frame) override
    {
        writes.push_back({frame, m_clock.nowMs()});
        return Outcome::Written;
    }
    struct Write {
        QByteArray frame;
        qint64 atMs = 0;
    };
    std::vector<Write> writes;

private:
    const ProgramClock& m_clock;
};

class DrivenClock final : public ProgramClock {
public:
    qint64 nowMs() const override { return now; }
    qint64 epochMs() const override { return now; }
    qint64 now = 0;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = size_t(std::ceil(p * double(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

// How late each step's first frame went out, against its start counted from the program's.
std::vector<double> stepErrors(const program::Program& program, const std::vector<TimedSink::Write>& writes,
                               qint64 startMs)
{
    std::vector<double> errors;
    size_t at = 0;
    for (qsizetype i = 1; i < program.size(); ++i) {
        const qint64 planned = startMs + program.startMs(i);
        while (at < writes.size() && writes[at].atMs < planned)
            ++at;
        if (at == writes.size())
            break;
        errors.push_back(double(std::llabs(writes[at].atMs - planned)));
    }
    return errors;
}

void BM_LoadThousandStepFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, thousandSteps(1.5));
    for (auto _ : state) {
        auto read = program::readProgramFile(path);
        if (!std::holds_alternative<program::Program>(read))
            state.SkipWithError("the file was refused");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_LoadThousandStepFile)->Unit(benchmark::kMillisecond);

// From nothing to the window on screen with the file in its table and preview: made, file read
// and shown, first paint done.
void BM_WindowOpensWithThousandSteps(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, thousandSteps(1.5));
    SteadyClock clock;
    TimedSink sink(clock);
    NoDialogs dialogs;
    ProgramRunner runner(clock, sink, [] { return qint64(1); }, [] { return std::optional<double>(); });
    PumpedVolume volume;
    for (auto _ : state) {
        const RunExclusion exclusion(runner, [] { return false; });
        ProgramWindow window(runner, volume, dialogs, exclusion);
        if (!window.openFile(path))
            state.SkipWithError("the file was refused");
        window.present();
        window.repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_WindowOpensWithThousandSteps)->Unit(benchmark::kMillisecond)->Iterations(10);

// A file whose bad field is 15 MB long: from 打开 to the refusal's box text, read, checked and cut.
void BM_WindowRefusesHugeField(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QByteArray(program::kHeader) + "\n1," + QByteArray(15 * 1024 * 1024, 'x') + ",,step\n");
    SteadyClock clock;
    TimedSink sink(clock);
    NoDialogs dialogs;
    ProgramRunner runner(clock, sink, [] { return qint64(1); }, [] { return std::optional<double>(); });
    PumpedVolume volume;
    const RunExclusion exclusion(runner, [] { return false; });
    ProgramWindow window(runner, volume, dialogs, exclusion);
    for (auto _ : state) {
        if (window.openFile(path))
            state.SkipWithError("the file was taken");
    }
    state.counters["boxes"] = benchmark::Counter(dialogs.messages, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowRefusesHugeField)->Unit(benchmark::kMillisecond)->Iterations(5);

// 250 steps of 120 ms on the real clock and timer, both cores kept busy by spinning threads
// meanwhile: how far each step's frame is from its planned instant. The program is made here, not
// read: a file's steps last at least a second, which would keep both cores spinning for minutes,
// and how late a timer fires does not depend on how long ago it was armed.
void BM_StepTimingLoaded(benchmark::State& state)
{
    std::vector<program::Step> steps;
    for (int i = 0; i < 250; ++i)
        steps.push_back({0.002, i % 2 ? 10.0 : 5.0, std::nullopt, program::Mode::Step});
    const program::Program program(std::move(steps));

    for (auto _ : state) {
        SteadyClock clock;
        TimedSink sink(clock);
        ProgramRunner runner(clock, sink, [] { return qint64(1); }, [] { return std::optional<double>(); });
        std::atomic<bool> spinning = true;
        std::vector<std::thread> load;
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            load.emplace_back([&spinning] {
                volatile double x = 1;
                while (spinning.load(std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
        QEventLoop loop;
        QObject::connect(&runner, &ProgramRunner::happened, &loop, [&loop](const program::Event& event) {
            if (event.change == program::Change::Finished)
                loop.quit();
        });
        const qint64 startMs = clock.nowMs();
        runner.start(program, QStringLiteral("bench"));
        loop.exec();
        spinning = false;
        for (std::thread& thread : load)
            thread.join();

        const std::vector<double> errors = stepErrors(program, sink.writes, startMs);
        state.counters["changes"] = double(errors.size());
        state.counters["p50_ms"] = percentile(errors, 0.5);
        state.counters["p99_ms"] = percentile(errors, 0.99);
        state.counters["max_ms"] = percentile(errors, 1.0);
    }
}
BENCHMARK(BM_StepTimingLoaded)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A day of program time (1,000 steps of 1.44 min) on a driven clock whose every wake-up is up to
// 20 ms late at random: the error of the first changes against the last ones.
void BM_DayLongTiming(benchmark::State& state)
{
    QByteArray text = QByteArray(program::kHeader) + '\n';
    for (int i = 0; i < 1000; ++i)
        text += i % 2 ? "1.44,10,,step\n" : "1.44,5,,step\n";
    const auto parsed = program::parseProgram(text);
    const program::Program& program = std::get<program::Program>(parsed);

    for (auto _ : state) {
        DrivenClock clock;
        TimedSink sink(clock);
        ProgramRunner runner(clock, sink, [] { return qint64(1); }, [] { return std::optional<double>(); });
        std::mt19937 random(19);
        std::uniform_int_distribution<qint64> late(0, 20);
        runner.start(program, QStringLiteral("bench"));
        while (const std::optional<qint64> wake = runner.nextWakeMs()) {
            clock.now = std::max(clock.now, *wake + late(random));
            runner.tick();
        }
        const std::vector<double> errors = stepErrors(program, sink.writes, 0);
        const std::vector<double> first(errors.begin(), errors.begin() + 10);
        const std::vector<double> last(errors.end() - 10, errors.end());
        state.counters["writes"] = double(sink.writes.size());
        state.counters["first10_max_ms"] = percentile(first, 1.0);
        state.counters["last10_max_ms"] = percentile(last, 1.0);
        state.counters["all_max_ms"] = percentile(errors, 1.0);
        state.counters["end_late_ms"] = double(sink.writes.back().atMs - program.totalMs());
    }
}
BENCHMARK(BM_DayLongTiming)->Unit(benchmark::kMillisecond)->Iterations(1);

// A day of flow replies every 200 ms following a ramp up and down (values by the "00.0" text),
// with run and stop frames now and then: the volume against a sum over every millisecond.
void BM_PumpedVolumeDay(benchmark::State& state)
{
    constexpr qint64 kDayMs = 86'400'000;
    struct Input {
        qint64 atMs;
        int kind; // 0 flow, 1 run, 2 stop
        double flow;
    };
    std::vector<Input> inputs;
    std::mt19937 random(7);
    std::uniform_int_distribution<qint64> runFor(60'000, 3'600'000);
    bool running = false;
    qint64 toggleAt = 0;
    for (qint64 t = 0; t < kDayMs; t += 200) {
        if (t >= toggleAt) {
            running = !running;
            inputs.push_back({t, running ? 1 : 2, 0});
            toggleAt = t + runFor(random);
        }
        const double flow = std::round((25 + 25 * std::sin(double(t) / 3'600'000.0)) * 10) / 10;
        inputs.push_back({t + 37, 0, flow});
    }

    // The reference: the rate held in a plain variable, summed a millisecond at a time.
    double reference = 0;
    {
        double flow = 0;
        bool on = false;
        size_t next = 0;
        for (qint64 t = 0; t < kDayMs; ++t) {
            while (next < inputs.size() && inputs[next].atMs == t) {
                if (inputs[next].kind == 0)
                    flow = inputs[next].flow;
                else
                    on = inputs[next].kind == 1;
                ++next;
            }
            if (on)
                reference += flow / 60'000.0;
        }
    }

    for (auto _ : state) {
        using Fact = pump::RunFact;
        PumpedVolume volume;
        volume.add({Fact::Kind::Line, pump::LineState::Opened, 0, 0});
        for (const Input& input : inputs) {
            if (input.kind == 0)
                volume.add({Fact::Kind::Flow, pump::LineState::Opened, input.flow, input.atMs});
            else
                volume.add({input.kind == 1 ? Fact::Kind::Run : Fact::Kind::Stop, pump::LineState::Opened, 0, input.atMs});
        }
        const double pumped = volume.millilitres(0, kDayMs);
        state.counters["inputs"] = double(inputs.size());
        state.counters["ml"] = pumped;
        state.counters["reference_ml"] = reference;
        state.counters["error_pct"] = 100 * std::abs(pumped - reference) / reference;
    }
}
BENCHMARK(BM_PumpedVolumeDay)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char* argv[])
{
    return runWidgetBenchmarks(argc, argv);
}
