// The reply path in one process: bytes into the pump link's stream, each frame onto real value
// labels, the record list and the trend chart's real picture box, as the window wires them.
#include "alarms/alarm_status.h"
#include "alarms/pump_alarms.h"
#include "artwork/fonts.h"
#include "chart/trend_chart.h"
#include "link/pump_link.h"
#include "panel/value_labels.h"
#include "platform/picture_box.h"
#include "platform/serial_port.h"
#include "platform/twips.h"
#include "records/record_list.h"

#include "qt_benchmark_main.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <chrono>
#include <vector>
#include <benchmark/benchmark.h>

namespace {

// Replies as a running pump sends them: current pressures sweeping 00.0 to 19.9, and now and
// then the set pressure and the set flow.
QByteArray pumpReplies(int count)
{
    QByteArray bytes;
    bytes.reserve(count * 9);
    for (int i = 0; i < count; ++i) {
        const int tenths = i % 200;
        const char letter = i % 50 == 0 ? 'P' : i % 50 == 25 ? 'L' : 'N';
        bytes += QStringLiteral("Q00%1%2.%3Y")
                     .arg(QLatin1Char(letter))
                     .arg(tenths / 10, 2, 10, QLatin1Char('0'))
                     .arg(tenths % 10)
                     .toLatin1();
    }
    return bytes;
}

// The window's value labels and chart, shown, at their sizes on the panel, with every alarm on.
struct ReplyPath {
    QWidget window;
    QLabel LcurrP{QStringLiteral("00.0"), &window};
    QLabel LsetP{QStringLiteral("02.0"), &window};
    QLabel LsetF{QStringLiteral("00.0"), &window};
    PictureBox Picture1{&window};
    SerialPort port;
    PumpLink link{port};
    PumpAlarms alarms;
    AlarmStatus alarmStatus{alarms.list(), &window};
    ValueLabels labels{LcurrP, LsetP, LsetF, [] { return Keypad::Entry::None; },
                       [this](frames::Code code, const QString& shown) { return alarms.confirmed(code, shown); }};
    RecordList savelist;
    TrendChart chart{Picture1};

    ReplyPath()
    {
        window.resize(twipsToPixels(10905), twipsToPixels(7530));
        for (QLabel* label : {&LcurrP, &LsetP, &LsetF}) {
            label->setFont(songFont(12));
            label->setAutoFillBackground(true);
        }
        LcurrP.setGeometry(twipsRect(7920, 600, 615, 375));
        LsetP.setGeometry(twipsRect(7920, 960, 615, 375));
        LsetF.setGeometry(twipsRect(7920, 1320, 615, 375));
        Picture1.setGeometry(twipsRect(600, 4680, 9975, 2175));
        window.show();
        chart.setUp();
        AlarmSettings all;
        all.lowMpa = 0.5;
        all.stopOnHigh = true;
        alarms.setSettings(all);
        alarms.lineChanged({pump::LineState::Opened, QStringLiteral("/dev/ttyUSB0"), {}, 0, pump::Cause::PortCommand});
        labels.lineChanged({pump::LineState::Opened, QStringLiteral("/dev/ttyUSB0"), {}, 0, pump::Cause::PortCommand});
        alarms.frameWritten({frames::kRun, pump::Origin::RunStop, 0});
        QObject::connect(&alarms, &PumpAlarms::confirmationChanged, [this] { labels.refresh(); });
        QObject::connect(&link, &PumpLink::replyApplied, [this](const pump::Reply& reply) {
            alarms.replyApplied(reply);
            labels.replyApplied(reply);
            savelist.replyApplied(reply);
            chart.replyApplied(reply);
        });
        QApplication::processEvents();
    }
};

// Bytes handed over in reads of state.range(0) bytes: 9 is one frame a read, as at the line's
// pace; larger reads are what a flood brings, cut anywhere in a frame.
void BM_ReplyPath(benchmark::State& state)
{
    ReplyPath path;
    const QByteArray replies = pumpReplies(10'000);
    const qsizetype read = state.range(0);
    qsizetype at = 0;
    for (auto _ : state) {
        const qsizetype n = std::min(read, replies.size() - at);
        path.link.received(QByteArrayView(replies).sliced(at, n));
        at = (at + n) % replies.size();
    }
    state.SetItemsProcessed(state.iterations() * read / 9);
}

// The parts alone, to show where the path's time goes.
void BM_ReplyStreamOnly(benchmark::State& state)
{
    ReplyStream stream;
    const QByteArray replies = pumpReplies(10'000);
    qsizetype frames = 0;
    for (auto _ : state) {
        stream.feed(replies, [&](QByteArrayView frame) { benchmark::DoNotOptimize(frame.data()); ++frames; });
    }
    state.SetItemsProcessed(frames);
}

void BM_ChartUpdateOnly(benchmark::State& state)
{
    ReplyPath path;
    pump::Reply reply;
    reply.code = frames::Code::CurrentPressure;
    reply.value = 1.5;
    for (auto _ : state)
        path.chart.replyApplied(reply);
    state.SetItemsProcessed(state.iterations());
}

// From the reply that crosses the high level entering the link to the alarm's text on the status
// field, through the whole reply path. Between samples the alarm is cleared and acknowledged.
void BM_ReplyToAlarmStatus(benchmark::State& state)
{
    ReplyPath path;
    std::vector<double> micros;
    qint64 t = 0;
    for (auto _ : state) {
        state.PauseTiming();
        path.link.received("Q00N01.9Y");
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        path.link.received("Q00N01.9Y");
        state.PauseTiming();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (path.alarmStatus.text().isEmpty())
            state.SkipWithError("no alarm shown");
        path.link.received("Q00N00.1YQ00N00.1Y");
        path.alarms.list().acknowledgeAll(++t);
        state.ResumeTiming();
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p99_us"] = micros.empty() ? 0.0 : micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

} // namespace

BENCHMARK(BM_ReplyPath)->Arg(9)->Arg(512)->Arg(4095);
BENCHMARK(BM_ReplyStreamOnly);
BENCHMARK(BM_ChartUpdateOnly);
BENCHMARK(BM_ReplyToAlarmStatus)->Iterations(2000);

int main(int argc, char* argv[])
{
    return runWidgetBenchmarks(argc, argv);
}
