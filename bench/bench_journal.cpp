// The run journal: the cost of journaling a reply (the entry made, formatted and buffered, the
// buffer written each second), and loading a journal of a million lines.
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal/line_format.h"
#include "journal/previous_session.h"
#include "journal/run_log.h"
#include "events/reply_of.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 9600 baud, ten bits a character, nine characters a frame.
constexpr double kLineFramesPerSecond = 9600.0 / 10 / 9;
// The line's full rate in the second between two flushes of the writer.
constexpr int kEntriesPerFlush = 107;
constexpr qint64 kStartMs = 1'797'084'301'123;

pump::Reply currentPressure(int i)
{
    QByteArray frame = QByteArrayLiteral("Q00N01.5Y");
    frame[6] = char('0' + i % 10);
    return replyOf(frame, kStartMs + qint64(i) * 9);
}

void BM_JournalReply(benchmark::State& state)
{
    QTemporaryDir folder;
    RunLog log;
    JournalWriter writer(folder.path(), QDateTime::currentDateTime());
    QObject::connect(&log, &RunLog::entry, &writer, &JournalWriter::add);
    int i = 0;
    for (auto _ : state) {
        log.replyApplied(currentPressure(i));
        if (++i % kEntriesPerFlush == 0)
            writer.flush();
    }
    writer.flush();
    state.SetItemsProcessed(state.iterations());
    // Time per entry times entries per second at the line's full rate: the time it takes each
    // second when every frame the line can carry is journaled.
    state.counters["cpu_per_second_at_line_rate"] = benchmark::Counter(
        double(state.iterations()) / kLineFramesPerSecond, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["file_MB"] = double(QFileInfo(writer.path()).size()) / 1e6;
}

// A session's worth of lines: mostly current-pressure replies, with the commands, line states
// and run steps among them.
QByteArray millionLines()
{
    QByteArray bytes = QByteArray(journal::kHeader) + '\n';
    bytes.reserve(60'000'000);
    JournalEntry entry;
    entry.utcOffsetSeconds = 8 * 3600;
    for (int i = 0; i < 1'000'000; ++i) {
        entry.atMs = kStartMs + qint64(i) * 1500;
        entry.pump = QByteArrayLiteral("00");
        entry.value = 1.0 + (i % 100) / 10.0;
        if (i % 100 == 50) {
            entry.kind = JournalEntry::Kind::Sent;
            entry.code = QByteArrayLiteral("L");
            entry.text = QStringLiteral("Q00L12.5Y");
        } else if (i % 1000 == 999) {
            entry.kind = JournalEntry::Kind::Link;
            entry.pump.clear();
            entry.code = QByteArrayLiteral("lost");
            entry.value.reset();
            entry.text = QStringLiteral("/dev/ttyUSB0: 设备已断开或无法读写");
        } else {
            entry.kind = JournalEntry::Kind::Reply;
            entry.code = QByteArrayLiteral("N");
            entry.text = QStringLiteral("Q00N01.5Y");
        }
        journal::appendLine(entry, bytes);
    }
    return bytes;
}

bool writeMillionLines(const QString& path, benchmark::State& state)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(millionLines()) < 0) {
        state.SkipWithError("cannot write the journal");
        return false;
    }
    return true;
}

void BM_LoadMillionLines(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("journal.csv"));
    if (!writeMillionLines(path, state))
        return;
    qint64 entries = 0;
    for (auto _ : state) {
        entries = 0;
        QString error;
        if (!journal::read(path, [&](const JournalEntry&) { ++entries; }, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["lines"] = double(entries);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * entries);
}

// What the start-up reads of the session before: a journal of a million lines (no quit line, as
// a killed panel leaves it) judged for whether it left the pump running.
void BM_PreviousSessionOfAMillionLines(benchmark::State& state)
{
    QTemporaryDir folder;
    if (!writeMillionLines(folder.filePath(QStringLiteral("2026-12-12T14-05-01.csv")), state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(journal::unfinishedRun(folder.path()));
}

} // namespace

BENCHMARK(BM_JournalReply);
BENCHMARK(BM_PreviousSessionOfAMillionLines)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LoadMillionLines)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
