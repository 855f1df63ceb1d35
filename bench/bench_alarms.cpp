// The cost of judging the alarms on a reply: the pressure alarms on a current pressure, and the
// read-back on every reply, as the wiring calls them.
#include "alarms/alarm_list.h"
#include "alarms/pressure_alarms.h"
#include "alarms/read_back.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kStartMs = 1'797'084'301'123;

// A current-pressure reply below every level (the usual case) with a flow frame pending: the
// read-back looks at the letter and passes it by, the pressure alarms count and raise nothing.
void BM_AlarmsOnCurrentPressure(benchmark::State& state)
{
    AlarmList list;
    PressureAlarms pressure(list);
    AlarmSettings settings;
    settings.lowMpa = 0.1;
    pressure.setSettings(settings);
    pressure.runFrameWritten(kStartMs);
    ReadBack readBack(list);
    readBack.frameWritten(QByteArrayLiteral("Q01L12.5Y"), kStartMs);
    QByteArray frame = QByteArrayLiteral("Q00N01.5Y");
    qint64 at = kStartMs;
    int i = 0;
    for (auto _ : state) {
        frame[7] = char('0' + i % 10);
        at += 9;
        readBack.replied(frame, at);
        pressure.pressure(0.5 + (i % 10) / 10.0, at);
        i = (i + 1) % 10;
    }
    state.SetItemsProcessed(state.iterations());
    if (!list.all().isEmpty())
        state.SkipWithError("an alarm was raised");
}
BENCHMARK(BM_AlarmsOnCurrentPressure);

// A set-value frame written and its echo: the read-back keeps it pending, then compares, confirms
// and clears. Rare on the line (one a command), timed as a pair.
void BM_ReadBackWriteAndEcho(benchmark::State& state)
{
    AlarmList list;
    ReadBack readBack(list);
    const QByteArray sent = QByteArrayLiteral("Q01P01.5Y");
    qint64 at = kStartMs;
    for (auto _ : state) {
        readBack.frameWritten(sent, at);
        at += 9;
        readBack.replied(sent, at);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadBackWriteAndEcho);

} // namespace

BENCHMARK_MAIN();
