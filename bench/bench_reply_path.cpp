// The reply path in one process: bytes into the pump link's stream and through every listener of
// the real window; for reference, the parts (labels, record list and the trend chart's real
// picture box; the bridge to the broker) wired by hand.
#include "alarms/alarm_settings.h"
#include "alarms/alarm_status.h"
#include "alarms/pump_alarms.h"
#include "artwork/fonts.h"
#include "chart/trend_chart.h"
#include "events/pump_run_state.h"
#include "journal/run_log.h"
#include "link/command_sink.h"
#include "link/pump_link.h"
#include "panel/main_window.h"
#include "panel/value_labels.h"
#include "platform/picture_box.h"
#include "platform/serial_port.h"
#include "platform/settings_file.h"
#include "platform/twips.h"
#include "program/program_clock.h"
#include "program/program_runner.h"
#include "records/record_list.h"
#include "remote/event_queue.h"
#include "remote/mqtt_bridge.h"
#include "remote/mqtt_transport.h"
#include "remote/status_json.h"
#include "remote/status_source.h"
#include "support/fake_dialogs.h"
#include "support/pty_pair.h"

#include "qt_benchmark_main.h"

#include <QApplication>
#include <QCoreApplication>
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

// A broker connection that takes every message and does nothing with it, or (away) refuses them
// all, as while the broker is down.
class NullTransport final : public MqttTransport {
public:
    void start() override {}
    bool publish(const QString&, const QByteArray& payload, int, bool, const QByteArray& = {}) override
    {
        benchmark::DoNotOptimize(payload.data());
        return up;
    }
    bool isConnected() const override { return up; }
    void finish(const QList<MqttLastWord>&, int) override {}
    bool up = false;
};

class NullSink final : public CommandSink {
public:
    Outcome put(const QByteArray&) override { return Outcome::Written; }
};

// Current pressures climbing from 00.0 to 01.5 and again: values that change, below every alarm.
QByteArray climbingPressures(int count)
{
    QByteArray bytes;
    bytes.reserve(count * 9);
    for (int i = 0; i < count; ++i)
        bytes += QStringLiteral("Q00N%1.%2Y").arg(i % 16 / 10, 2, 10, QLatin1Char('0')).arg(i % 16 % 10).toLatin1();
    return bytes;
}

// The real window on a pseudo-terminal, with every listener it registers: the run's record
// (journal and history), the alarms (high, low at 0.5 MPa, stop on high, read-back), labels,
// record list, chart, and the broker's bridge on a connection that takes everything. One frame a
// read, the event loop served after each, as the line hands them over at its pace; the journal's
// timer writes out its buffer meanwhile. Its settings and journal go where XDG_CONFIG_HOME and
// XDG_DATA_HOME say, which scripts/bench gives each bench of its own.
void BM_ReplyPathEveryListener(benchmark::State& state)
{
    {
        SettingsFile settings(SettingsFile::defaultPath());
        AlarmSettings all;
        all.lowMpa = 0.5;
        all.stopOnHigh = true;
        alarmsettings::save(all, settings);
    }
    PtyPair pty;
    FakeDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    window.openPort(pty.device());
    NullTransport transport;
    transport.up = true;
    window.connectBridge(transport, QStringLiteral("bench"), true);
    QCoreApplication::processEvents();
    auto* alarmStatus = window.findChild<QLabel*>(QStringLiteral("alarmStatus"));
    const QByteArray replies = climbingPressures(16 * 625);
    const qsizetype read = state.range(0);
    qsizetype at = 0;
    for (auto _ : state) {
        const qsizetype n = std::min(read, replies.size() - at);
        window.pumpLink().received(QByteArrayView(replies).sliced(at, n));
        QCoreApplication::processEvents();
        at = (at + n) % replies.size();
    }
    state.SetItemsProcessed(state.iterations() * read / 9);
    if (!pty.isValid() || !dialogs.messages.isEmpty() || !alarmStatus || !alarmStatus->text().isEmpty())
        state.SkipWithError("the line did not open, or a box or an alarm was shown");
}

// The reply path with the bridge to the broker attached as the window attaches it: every reply a
// journal entry and an event, and a status change.
struct BridgedReplyPath : ReplyPath {
    NullTransport transport;
    RunLog runLog;
    SteadyClock clock;
    NullSink sink;
    ProgramRunner programs{clock, sink, [] { return qint64(0); }, [] { return std::optional<double>(); }};
    PumpRunState runState;
    StatusSource source{QStringLiteral("2.0"), alarms, programs, runState};
    MqttBridge bridge{transport, QStringLiteral("bench"), true,
                      {[this] { return source.status(); }, [](const remote::Command&) { return remote::Outcome(); }}};

    explicit BridgedReplyPath(bool connected)
    {
        transport.up = connected;
        QObject::connect(&link, &PumpLink::replyApplied, [this](const pump::Reply& reply) {
            source.replyApplied(reply);
            bridge.statusChanged();
            runLog.replyApplied(reply);
        });
        QObject::connect(&runLog, &RunLog::entry, [this](const JournalEntry& entry) { bridge.journalEntry(entry); });
    }
};

// Arg 0: the broker away, every event queued (the oldest dropped beyond 10,000); arg 1: every
// event handed to a connection that takes it. The status is coalesced either way.
void BM_ReplyPathWithBridge(benchmark::State& state)
{
    BridgedReplyPath path(state.range(0) == 1);
    const QByteArray replies = pumpReplies(10'000);
    qsizetype at = 0;
    for (auto _ : state) {
        path.link.received(QByteArrayView(replies).sliced(at, 9));
        at = (at + 9) % replies.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The status document built from the panel's state, with two alarms outstanding and a program.
void BM_StatusDocument(benchmark::State& state)
{
    RemoteStatus status;
    status.version = QStringLiteral("2.0.0");
    status.device = QStringLiteral("/dev/ttyUSB0");
    status.line = QStringLiteral("ok");
    status.pressure = 1.5;
    status.setFlow = 12.5;
    status.setPressure = 1.8;
    status.pump = QStringLiteral("run");
    status.program = RemoteStatus::Program{3, 10, QStringLiteral("running")};
    status.alarms = {{QStringLiteral("high"), QStringLiteral("压力过高：01.9 MPa（报警限 01.8 MPa）"), true, false},
                     {QStringLiteral("stale"), QStringLiteral("泵无应答"), false, false}};
    status.atMs = 1'797'084'301'123;
    for (auto _ : state)
        benchmark::DoNotOptimize(remote::statusJson(status).data());
    state.SetItemsProcessed(state.iterations());
}

void BM_EventDocument(benchmark::State& state)
{
    JournalEntry entry;
    entry.atMs = 1'797'084'301'123;
    entry.pump = "00";
    entry.code = "N";
    entry.value = 1.5;
    entry.text = QStringLiteral("Q00N01.5Y");
    for (auto _ : state)
        benchmark::DoNotOptimize(remote::eventJson(entry).data());
    state.SetItemsProcessed(state.iterations());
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

// Three runs of each, their median judged: a single half second on a shared machine catches
// whatever else runs in it.
BENCHMARK(BM_ReplyPathEveryListener)->Arg(9)->Arg(4095)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReplyPath)->Arg(9)->Arg(512)->Arg(4095)->UseRealTime();
BENCHMARK(BM_ReplyStreamOnly);
BENCHMARK(BM_ChartUpdateOnly);
BENCHMARK(BM_ReplyToAlarmStatus)->Iterations(2000);
BENCHMARK(BM_ReplyPathWithBridge)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_StatusDocument);
BENCHMARK(BM_EventDocument);

int main(int argc, char* argv[])
{
    return runWidgetBenchmarks(argc, argv);
}
