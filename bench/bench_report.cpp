// The run report of a long run: a journal of a million replies read, reduced and written as a PDF.
#include "journal/line_format.h"
#include "report/read_report.h"
#include "report/report_chart.h"
#include "report/report_pdf.h"
#include "support/journal_file.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kStartMs = 1'797'084'301'123;
constexpr int kReplies = 1'000'000;

// Only replies and sent commands are given a frame, the fixed bytes "00"; every other kind gets an
// empty QByteArray, so callers never pass one.
JournalEntry entryAt(qint64 atMs, JournalEntry::Kind kind, const char* code, std::optional<double> value, const QString& text)
{
    const bool frame = kind == JournalEntry::Kind::Reply || kind == JournalEntry::Kind::Sent;
    return makeEntry(atMs, kind, code, value, text, frame ? QByteArray("00") : QByteArray());
}

// Seventeen days of polling at 1.5 s: the pump started, a program of a hundred steps running
// through it, its set flow confirmed at each step, the line lost now and then, an alarm a day.
QByteArray longRun()
{
    using Kind = JournalEntry::Kind;
    QByteArray bytes = QByteArray(journal::kHeader) + '\n';
    // Reserved up front so the million and more lines appended below do not make the buffer regrow
    // again and again.
    bytes.reserve(70'000'000);
    journal::appendLine(entryAt(kStartMs, Kind::Session, "user", {}, QStringLiteral("lab")), bytes);
    journal::appendLine(entryAt(kStartMs, Kind::Link, "opened", {}, QStringLiteral("/dev/ttyUSB0")), bytes);
    journal::appendLine(entryAt(kStartMs, Kind::Sent, "R", {}, QStringLiteral("Q00R0000Y")), bytes);
    journal::appendLine(entryAt(kStartMs, Kind::Program, "start", {}, QStringLiteral("long.csv")), bytes);
    // 1,000,000 / 100 gives 10,000 replies per step, so steps 1 to 100 begin at i = 0, 10,000, …,
    // 990,000, each written as the step, its command and a reply 200 ms later.
    const int repliesPerStep = kReplies / 100;
    for (int i = 0; i < kReplies; ++i) {
        const qint64 at = kStartMs + qint64(i) * 1500;
        if (i % repliesPerStep == 0) {
            const int step = i / repliesPerStep + 1;
            journal::appendLine(entryAt(at, Kind::Program, "step", step, QStringLiteral("250,%1,1.5,ramp").arg(step % 40)), bytes);
            journal::appendLine(entryAt(at, Kind::Sent, "L", step % 40, QStringLiteral("Q00L12.5Y")), bytes);
            journal::appendLine(entryAt(at + 200, Kind::Reply, "L", step % 40, QStringLiteral("Q00L12.5Y")), bytes);
        }
        // 57,600 polls of 1.5 s make 86,400 s, one day; the alarm falls on i = 57,599, 115,199 and
        // so on, seventeen times, each cleared one poll later.
        if (i % 57'600 == 57'599) {
            journal::appendLine(entryAt(at, Kind::Alarm, "high", 1.9, QStringLiteral("压力过高")), bytes);
            journal::appendLine(entryAt(at + 1500, Kind::AlarmCleared, "high", {}, QStringLiteral("压力过高")), bytes);
        }
        // Every 20,000 polls, that is every 30,000 s, the line is lost and comes back 3 s later:
        // fifty times over the run.
        if (i % 20'000 == 19'999) {
            journal::appendLine(entryAt(at, Kind::Link, "lost", {}, QStringLiteral("/dev/ttyUSB0: gone")), bytes);
            journal::appendLine(entryAt(at + 3000, Kind::Link, "back", {}, QStringLiteral("/dev/ttyUSB0")), bytes);
        }
        // The pressure cycles through 1.00, 1.01, … 1.99 with i % 100, one reply for every poll.
        journal::appendLine(entryAt(at, Kind::Reply, "N", 1.0 + (i % 100) / 100.0, QStringLiteral("Q00N01.5Y")), bytes);
    }
    // Stamped one interval after the last reply, 1,000,000 × 1500 ms past the start.
    journal::appendLine(entryAt(kStartMs + qint64(kReplies) * 1500, Kind::Program, "finished", {}, QString()), bytes);
    return bytes;
}

// The process's peak resident memory so far, in kB (Linux); 0 elsewhere.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   12345 kB" gives "12345 kB" once the label is cut and trimmed, and
    // its first word 12345; a missing file, line or number yields 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Writes to clear_refs so the peak that peakKb reports starts again from here; if the file cannot
// be opened nothing is reset, and the added peak then also counts what came before.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_ReportOfAMillionReplies(benchmark::State& state)
{
    // The folder and every file made in it are deleted when it goes out of scope at the end of
    // this function.
    QTemporaryDir folder;
    const QString journal = folder.filePath(QStringLiteral("2026-12-12T14-05-01.csv"));
    {
        QFile file(journal);
        // The whole journal is built in memory and written in one call, and the file is closed at
        // the end of this block, before anything reads it.
        if (!file.open(QIODevice::WriteOnly) || file.write(longRun()) < 0) {
            state.SkipWithError("cannot write the journal");
            return;
        }
    }
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    const report::Made made{{kStartMs, 8 * 3600}, QStringLiteral("bench"), QStringLiteral("duravel-panel bench")};
    // The fonts and the PDF writer loaded first, by the report of a moment: what a million replies
    // add is what is judged.
    QString warmError;
    // This report covers only kStartMs to kStartMs; whether it is made or fails, its PDF and its
    // error are discarded.
    if (const auto moment = report::readReport({journal, kStartMs, kStartMs, report::kChartColumns}, &warmError))
        (void)report::writeReportPdf(pdf, *moment, made);
    // Reset after the warm-up, so the peak measured below leaves out building the journal and the
    // first report.
    resetPeak();
    const long before = peakKb();
    for (auto _ : state) {
        QString error;
        // With no start or end given, the report spans the whole journal, read again on every
        // iteration.
        const auto content = report::readReport({journal, std::nullopt, std::nullopt, report::kChartColumns}, &error);
        if (!content) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        // writeReportPdf returns a text only on failure; each iteration overwrites the same
        // report.pdf.
        if (const std::optional<QString> failed = report::writeReportPdf(pdf, *content, made)) {
            state.SkipWithError(qPrintable(*failed));
            return;
        }
    }
    // Sizes in decimal megabytes; the PDF measured is the one the last iteration wrote.
    state.counters["journal_MB"] = double(QFileInfo(journal).size()) / 1e6;
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
    // peakKb works in kB, so the difference is divided by 1024; off Linux both reads give 0, and
    // so does this.
    state.counters["peak_added_MB"] = double(peakKb() - before) / 1024.0;
}

} // namespace

// Three fixed iterations, timed by the wall clock and shown in milliseconds.
BENCHMARK(BM_ReportOfAMillionReplies)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char* argv[])
{
    // Runs before QGuiApplication sees argc and argv, so the benchmark's own flags are taken out
    // first.
    benchmark::Initialize(&argc, argv);
    // Fonts, never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the environment variable is set, because the platform plugin is chosen when
    // the application is constructed.
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
