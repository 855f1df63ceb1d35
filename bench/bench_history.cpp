// The history: appending replies (alone, and through the run log with the window open and
// following), redrawing a million samples, the memory a sample takes, the CSV export, and a
// journal of a million lines opened into a history ("打开…", --history).
#include "history/csv_export.h"
#include "history/history_model.h"
#include "history/history_plot.h"
#include "history/history_window.h"
#include "history/load_journal.h"
#include "journal/line_format.h"
#include "journal/run_log.h"
#include "events/reply_of.h"
#include "platform/dialogs.h"
#include "platform/settings_file.h"

#include "qt_benchmark_main.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr qint64 kStartMs = 1'772'359'200'000;
// The line's fastest pace: a reply every 9.4 ms, taken here as 10.
constexpr qint64 kReplyEveryMs = 10;

class NoDialogs final : public Dialogs {
public:
    std::optional<QString> prompt(const QString&, const QString&, const QString&) override { return {}; }
    void message(const QString&, const QString&) override {}
    int notice(const QString& text, const QString& title) override
    {
        message(text, title);
        return 0;
    }
    void closeNotice(int) override {}
    bool choosePrinter(QPrinter&) override { return false; }
    std::optional<QString> openFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// The window's settings in a folder of the bench's own, never the user's.
SettingsFile& benchSettings()
{
    static const QTemporaryDir folder;
    static SettingsFile settings(folder.filePath(QStringLiteral("duravel-panel.conf")));
    return settings;
}

JournalEntry pressureReply(qint64 i)
{
    JournalEntry entry;
    entry.atMs = kStartMs + i * kReplyEveryMs;
    entry.code = "N";
    entry.pump = "00";
    entry.value = double(i % 200) / 10;
    return entry;
}

// A run of count replies as a pump sends them: current pressures, now and then the set values.
void fill(HistoryModel& model, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        JournalEntry entry = pressureReply(i);
        if (i % 50 == 25) {
            entry.code = i % 100 == 25 ? "P" : "L";
            entry.value = double(i % 1000) / 100;
        }
        model.add(entry);
    }
}

void BM_AppendToModel(benchmark::State& state)
{
    HistoryModel model;
    qint64 i = 0;
    for (auto _ : state)
        model.add(pressureReply(i++));
    state.SetItemsProcessed(state.iterations());
}

// Replies through the run log into the model, with the window open and following, the event
// loop served after every 100 replies as after a read from the line: redraws included.
void BM_AppendWithWindowOpen(benchmark::State& state)
{
    HistoryModel model;
    RunLog log;
    QObject::connect(&log, &RunLog::entry, &model, &HistoryModel::add);
    NoDialogs dialogs;
    HistoryWindow window(&model, dialogs, benchSettings());
    window.present();
    QApplication::processEvents();
    qint64 i = 0;
    for (auto _ : state) {
        pump::Reply reply = replyOf("Q00N01.5Y", kStartMs + i * kReplyEveryMs);
        reply.value = 1.5 + double(i % 7) / 10;
        log.replyApplied(reply);
        if (++i % 100 == 0)
            QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["samples"] = double(model.pressure()->size());
}

void BM_RedrawMillion(benchmark::State& state)
{
    HistoryModel model;
    fill(model, 1'000'000);
    NoDialogs dialogs;
    HistoryWindow window(&model, dialogs, benchSettings());
    window.present();
    window.showWholeRun();
    QApplication::processEvents();
    for (auto _ : state)
        window.plot().replot(QCustomPlot::rpImmediateRefresh);
    state.counters["samples"] = model.pressure()->size();
}

#ifdef __GLIBC__
size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap a model holding the run takes, per sample held: at a million, and far beyond it,
// where the oldest have left.
void BM_HeldMemory(benchmark::State& state)
{
    for (auto _ : state) {
        const size_t before = heapBytes();
        HistoryModel model;
        fill(model, state.range(0));
        const double held = model.pressure()->size();
        state.counters["held"] = held;
        state.counters["bytes_per_sample"] = double(heapBytes() - before) / held;
        state.counters["MB"] = double(heapBytes() - before) / 1e6;
    }
}
BENCHMARK(BM_HeldMemory)->Arg(1'000'000)->Arg(5'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

void BM_ExportMillionRows(benchmark::State& state)
{
    HistoryModel model;
    fill(model, 1'000'000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    const QCPRange all(HistoryModel::keyOf(*model.firstMs()), HistoryModel::keyOf(model.lastMs()));
    for (auto _ : state)
        benchmark::DoNotOptimize(history::saveCsv(model, all, path));
    state.SetItemsProcessed(state.iterations() * model.pressure()->size());
}

void BM_OpenMillionLineJournal(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    {
        QByteArray text = QByteArray(journal::kHeader) + '\n';
        for (qint64 i = 0; i < 1'000'000; ++i) {
            JournalEntry entry = pressureReply(i);
            entry.text = QStringLiteral("Q00N%1Y").arg(*entry.value, 4, 'f', 1, QLatin1Char('0'));
            journal::appendLine(entry, text);
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            state.SkipWithError("cannot write the journal");
    }
    for (auto _ : state) {
        QString error;
        const std::unique_ptr<HistoryModel> model = history::loadJournal(path, &error);
        if (!model || model->pressure()->size() != 1'000'000)
            state.SkipWithError("the journal was not read whole");
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}

} // namespace

BENCHMARK(BM_AppendToModel);
BENCHMARK(BM_AppendWithWindowOpen);
BENCHMARK(BM_RedrawMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportMillionRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMillionLineJournal)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char* argv[])
{
    return runWidgetBenchmarks(argc, argv);
}
