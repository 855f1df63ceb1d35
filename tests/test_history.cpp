/*
 * Tests the history side of the panel. A model is built from journal entries into pressure samples
 * with breaks at gaps, step series of set values and spans, and a program plan. From that model
 * come the CSV export, the pictures, the title, the report and the pointer readout; a window shows
 * it and follows the newest ten minutes until the operator zooms, pans or opens a journal. Helpers
 * place entries relative to a fixed start with an eight-hour local offset, feed them to a model,
 * and read back the files that were written. Each test's expected values are traced from the same
 * short runs, and each test gets its own settings file in a temporary folder.
 */
#include "history/csv_export.h"
#include "history/history_alone.h"
#include "history/history_model.h"
#include "history/history_plot.h"
#include "history/history_window.h"
#include "history/picture_title.h"
#include "history/plot_picture.h"
#include "history/readout.h"
#include "journal/line_format.h"
#include "platform/last_folder.h"
#include "platform/settings_file.h"
#include "support/fake_dialogs.h"
#include "support/pdf_tool.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

using Kind = JournalEntry::Kind;

// 2026-03-01 10:00:00 UTC; the journal's local time is eight hours ahead.
constexpr qint64 kStart = 1'772'359'200'000;
// In seconds, the unit the utcOffsetSeconds field takes.
constexpr int kOffset = 8 * 3600;

// Every entry is placed relative to kStart with the same offset; only replies and sent frames get
// the pump field set, so link, run, program and alarm entries leave it empty.
JournalEntry entry(Kind kind, qint64 afterMs, const char* code, std::optional<double> value = {})
{
    JournalEntry e;
    e.kind = kind;
    e.atMs = kStart + afterMs;
    e.utcOffsetSeconds = kOffset;
    e.code = code;
    e.value = value;
    if (kind == Kind::Reply || kind == Kind::Sent)
        e.pump = "00";
    return e;
}

JournalEntry reply(qint64 afterMs, const char* code, std::optional<double> value)
{
    return entry(Kind::Reply, afterMs, code, value);
}

// Converts an offset from the start into a chart key through the model's own keyOf, so comparisons
// with plot ranges and series keys use the same conversion.
double key(qint64 afterMs)
{
    return HistoryModel::keyOf(kStart + afterMs);
}

// A short run: the pump started, set values confirmed, the line lost and back, then stale and fresh.
const QList<JournalEntry>& shortRun()
{
    // Built once and shared by many tests; a test that changes it, such as
    // alarmsMarkedWithTheirMessage, works on a copy.
    static const QList<JournalEntry> entries = {
        entry(Kind::Link, 0, "opened"),
        entry(Kind::Sent, 100, "R"),
        entry(Kind::Run, 200, "start", 0),
        reply(1000, "N", 1.25),
        reply(1500, "L", 12.5),
        reply(2000, "N", 1.5),
        reply(2500, "P", 2),
        entry(Kind::Link, 3000, "lost"),
        entry(Kind::Link, 4000, "back"),
        reply(4500, "N", 1.75),
        reply(5000, "N", std::nullopt), // not a number: no sample
        entry(Kind::Link, 6000, "stale"),
        entry(Kind::Link, 6500, "stale"),
        entry(Kind::Run, 7000, "pause", 6),
        reply(8000, "N", 0.5),
        entry(Kind::Link, 8000, "fresh"),
        reply(9000, "L", 20),
        reply(10000, "N", 0.75),
        entry(Kind::Sent, 11000, "S"),
    };
    return entries;
}

void feed(HistoryModel& model, const QList<JournalEntry>& entries)
{
    for (const JournalEntry& e : entries)
        model.add(e);
}

// The samples as (milliseconds after the start, value); NaN where the line breaks.
QList<QPair<qint64, double>> samples(const HistoryModel& model)
{
    QList<QPair<qint64, double>> out;
    for (const QCPGraphData& point : *model.pressure())
        out.append({HistoryModel::msOf(point.key) - kStart, point.value});
    return out;
}

// A separate reader for what the export wrote: the rows, each split at its commas.
QList<QStringList> readCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    const QByteArray text = file.readAll();
    // A file without a final newline reads as no rows, so a cut-off export fails the comparison
    // instead of passing.
    if (!text.endsWith('\n'))
        return {};
    // The final newline is chopped before splitting, so no empty last row appears; fields are
    // split at every comma with no quoting, and none of the expected values contains a comma.
    for (const QByteArray& line : text.chopped(1).split('\n'))
        rows.append(QString::fromUtf8(line).split(QLatin1Char(',')));
    return rows;
}

QString writeJournal(const QString& path, const QList<JournalEntry>& entries)
{
    // The header line and then each entry go through the journal's own line formatter, so the file
    // is in the format the window's open reads.
    QByteArray text = QByteArray(journal::kHeader) + '\n';
    for (const JournalEntry& e : entries)
        journal::appendLine(e, text);
    QFile file(path);
    // An empty string comes back if the file cannot be opened or is written short.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

// A wheel turn over a point of the chart.
void turnWheel(QWidget& plot, QPoint at, int delta)
{
    // Only the vertical angle delta is set; callers pass 120, one notch of a standard wheel.
    QWheelEvent wheel(at, plot.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
}

// The pointer moved to a point of the chart, with these buttons held.
void pointAt(QWidget& plot, QPoint at, Qt::MouseButtons buttons = Qt::NoButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, at, plot.mapToGlobal(at), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(&plot, &move);
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void modelHoldsSamplesInOrderWithBreaksAtGaps();
    void modelKeepsSetStepsAndSpans();
    void modelKeepsTheNewestMillionSamples();
    void csvHasOneRowPerReplyInTheSpan_data();
    void csvHasOneRowPerReplyInTheSpan();
    void windowFollowsTheNewestTenMinutes();
    void liveBandOfALostLineGrowsToNow();
    void zoomingOrPanningStopsFollowing_data();
    void zoomingOrPanningStopsFollowing();
    void wholeRunShowsEverything();
    void openShowsAJournalAndCurrentRunReturns();
    void openingWhatIsNotAJournalIsTold();
    void exportFailureIsTold();
    void picturesAreSaved_data();
    void picturesAreSaved();
    void pictureTitleNamesTheJournalAndSpan_data();
    void pictureTitleNamesTheJournalAndSpan();
    void savedPictureCarriesItsTitle();
    void reportOfTheSpanInViewSavedAndPrinted();
    void savesAreToldAndStartWhereTheLastOneWent_data();
    void savesAreToldAndStartWhereTheLastOneWent();
    void readoutFollowsThePointer();
    void readoutShowsValuesAsTheLabelsAndThePumpDo();
    void overlappingStepLabelsAreLeftOut();
    void alarmsMarkedWithTheirMessage();
    void programPlannedFromItsEventsAndShiftedByHolds_data();
    void programPlannedFromItsEventsAndShiftedByHolds();
    void aloneShowsTheJournalNamed();
    void aloneWithoutAJournalFails();

private:
    // Each test's own settings file, so that no folder remembered leaks into the next.
    std::unique_ptr<QTemporaryDir> m_config;
    // Lives on a file inside m_config's folder, so it must go before that folder does.
    std::unique_ptr<SettingsFile> m_settings;
};

// QtTest calls this before every test function, so each one starts with a fresh folder and
// settings file.
void HistoryTest::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsFile>(m_config->filePath(QStringLiteral("duravel-panel.conf")));
}

void HistoryTest::cleanup()
{
    // Reset in the reverse order of creation, so the settings object is gone before the folder
    // holding its file is deleted.
    m_settings.reset();
    m_config.reset();
}

void HistoryTest::modelHoldsSamplesInOrderWithBreaksAtGaps()
{
    HistoryModel model;
    feed(model, shortRun());
    const QList<QPair<qint64, double>> got = samples(model);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Traced from shortRun: only N replies with a value become samples (1000, 2000, 4500, 8000,
    // 10000). The loss at 3000 and the first stale at 6000 each add a NaN break; the second stale
    // at 6500 adds none, and the valueless reply at 5000 adds nothing.
    const QList<QPair<qint64, double>> expected = {{1000, 1.25}, {2000, 1.5}, {3000, nan}, {4500, 1.75},
                                                   {6000, nan},  {8000, 0.5}, {10000, 0.75}};
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].first, expected[i].first);
        // NaN never equals itself, so breaks are compared by isnan and only real values by value.
        QCOMPARE(std::isnan(got[i].second), std::isnan(expected[i].second));
        if (!std::isnan(expected[i].second))
            QCOMPARE(got[i].second, expected[i].second);
    }
    // The first entry of any kind, the opened link at 0, sets firstMs; lastMs reaches the last
    // entry, the sent S at 11000, not the last sample at 10000.
    QCOMPARE(*model.firstMs(), kStart);
    QCOMPARE(model.lastMs(), kStart + 11000);
}

void HistoryTest::modelKeepsSetStepsAndSpans()
{
    HistoryModel model;
    feed(model, shortRun());
    // A clock set back does not unsort the series.
    model.add(reply(10500, "N", 1.0));

    // Set flow holds from each L reply: none before 1500, 12.5 up to just before 9000, then 20;
    // set pressure starts at the P reply at 2500 and still reads 2 at the last time.
    QCOMPARE(model.setFlow().valueAt(key(1499)), std::nullopt);
    QCOMPARE(model.setFlow().valueAt(key(1500)), 12.5);
    QCOMPARE(model.setFlow().valueAt(key(8999)), 12.5);
    QCOMPARE(model.setFlow().valueAt(key(9000)), 20.0);
    QCOMPARE(model.setPressure().valueAt(key(2499)), std::nullopt);
    QCOMPARE(model.setPressure().valueAt(key(11000)), 2.0);

    // Traced from shortRun: pumpRunning goes on at the sent R at 100 and off at the loss at 3000;
    // pumpUnknown covers 3000 up to the sent S at 11000; timedRun runs from the start at 200 to
    // the pause at 7000; lineDown covers lost to back (3000 to 4000) and the first stale to fresh
    // (6000 to 8000).
    const struct {
        const StepSeries& series;
        qint64 at;
        double on;
    } spans[] = {
        {model.pumpRunning(), 50, 0 /* nothing yet */}, {model.pumpRunning(), 100, 1},
        // Lost after a run: nobody knows whether it runs until the stop.
        {model.pumpRunning(), 2999, 1},   {model.pumpRunning(), 3000, 0},
        {model.pumpUnknown(), 2999, 0},   {model.pumpUnknown(), 3000, 1},
        {model.pumpUnknown(), 10999, 1},  {model.pumpUnknown(), 11000, 0},
        {model.pumpRunning(), 11000, 0},
        {model.timedRun(), 200, 1},       {model.timedRun(), 7000, 0},
        {model.lineDown(), 2999, 0},      {model.lineDown(), 3500, 1},
        {model.lineDown(), 4000, 0},      {model.lineDown(), 7999, 1},
        {model.lineDown(), 8000, 0},
    };
    // value_or(0) lets a series with no step yet, such as pumpRunning at 50, read as off.
    for (const auto& span : spans)
        QCOMPARE(span.series.valueAt(key(span.at)).value_or(0), span.on);
    // Each step line reaches the newest time, so spans and set values are drawn up to it.
    QCOMPARE((model.setFlow().data()->constEnd() - 1)->key, key(11000));
    // The pressure data also ends at key(11000), the time of the sent S, one second after its last
    // reply at 10000.
    QCOMPARE((model.pressure()->constEnd() - 1)->key, key(11000));
}

void HistoryTest::modelKeepsTheNewestMillionSamples()
{
    HistoryModel model;
    // A set flow confirmed at 0, before every sample, so once trimming starts it lies before the
    // oldest sample kept.
    model.add(reply(0, "L", 5));
    // More samples than the series may hold, even with its chunk of slack, so trimming has to
    // happen.
    const int total = SampleSeries::kHeld + SampleSeries::kChunk + 10;
    for (int i = 1; i <= total; ++i)
        model.add(reply(i, "N", i));
    // Held no further than a chunk beyond the million; a journal read back keeps exactly it.
    QVERIFY(model.pressure()->size() <= SampleSeries::kHeld + SampleSeries::kChunk);
    model.keepNewest();
    QCOMPARE(model.pressure()->size(), SampleSeries::kHeld);
    // With total = kHeld + kChunk + 10 samples valued 1 to total, the oldest one kept after the
    // trim is valued total - kHeld + 1, that is kChunk + 11.
    QCOMPARE(model.pressure()->constBegin()->value, double(total - SampleSeries::kHeld + 1));
    QCOMPARE((model.pressure()->constEnd() - 1)->value, double(total));
    // The set flow confirmed before the oldest sample still holds from it on.
    QCOMPARE(model.setFlow().valueAt(model.pressure()->constBegin()->key), 5.0);
    // The set flow has just two points after the trim, however many samples were dropped.
    QCOMPARE(model.setFlow().data()->size(), 2);
}

void HistoryTest::csvHasOneRowPerReplyInTheSpan_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QList<QStringList>>("rows");
    const QStringList header = {"time", "elapsed_s", "pressure_MPa", "set_flow_ml_min", "set_pressure_MPa", "link",
                                "planned_flow_ml_min", "step", "pump"};
    // Outside a program its two columns are empty; the pump's state is empty before the first
    // run or stop frame, and unknown from the loss that followed the run frame.
    const QStringList rows[] = {
        {"2026-03-01T18:00:00.000", "0.000", "0.25", "", "", "ok", "", "", ""},
        {"2026-03-01T18:00:01.000", "1.000", "1.25", "", "", "ok", "", "", "run"},
        {"2026-03-01T18:00:02.000", "2.000", "1.5", "12.5", "", "ok", "", "", "run"},
        {"2026-03-01T18:00:04.500", "4.500", "1.75", "12.5", "2", "after_gap", "", "", "unknown"},
        {"2026-03-01T18:00:08.000", "8.000", "0.5", "12.5", "2", "after_gap", "", "", "unknown"},
        {"2026-03-01T18:00:10.000", "10.000", "0.75", "20", "2", "ok", "", "", "unknown"},
    };
    QTest::newRow("whole run") << qint64(0) << qint64(11000)
                               << QList<QStringList>{header, rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]};
    // The gap before the span still marks its first row; set values come from before it.
    QTest::newRow("span in view") << qint64(4000) << qint64(9000) << QList<QStringList>{header, rows[3], rows[4]};
    // A span past the last entry still gives the header row, so the file is never empty.
    QTest::newRow("nothing in view") << qint64(20000) << qint64(30000) << QList<QStringList>{header};
}

void HistoryTest::csvHasOneRowPerReplyInTheSpan()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QList<QStringList>, rows);
    HistoryModel model;
    model.add(reply(0, "N", 0.25));
    feed(model, shortRun());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    // saveCsv returns an empty optional when it succeeds.
    QCOMPARE(history::saveCsv(model, QCPRange(key(from), key(to)), path), std::nullopt);
    QCOMPARE(readCsv(path), rows);
}

void HistoryTest::windowFollowsTheNewestTenMinutes()
{
    HistoryModel live;
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    QVERIFY(window.isFollowing());
    // A reply every 2 s for 1200 s; since s is even, s % 7 still runs through every value from 0
    // to 6, so pressures cycle from 1.0 to 1.6.
    for (qint64 s = 0; s <= 1200; s += 2)
        live.add(reply(s * 1000, "N", 1 + s % 7 * 0.1));
    // Redraws are coalesced: the view moves on once the refresh has run.
    QTRY_COMPARE(window.plot().keys().upper, key(1200'000));
    // Ten minutes back from the newest reply at 1200 s puts the lower edge at 600 s.
    QCOMPARE(window.plot().keys().lower, key(600'000));
    // The value axis fits the samples in view, covering both the lowest and the highest value of
    // the cycle.
    QVERIFY(window.plot().yAxis->range().contains(1.6));
    QVERIFY(window.plot().yAxis->range().contains(1.0));

    live.add(reply(1300'000, "N", 1));
    QTRY_COMPARE(window.plot().keys().upper, key(1300'000));
}

void HistoryTest::liveBandOfALostLineGrowsToNow()
{
    HistoryModel live;
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    // Entries of the moment: nothing more arrives once the line is lost.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Each entry is taken by value so its time can be set to now; after the loss nothing more is
    // added.
    for (JournalEntry e : {entry(Kind::Link, 0, "opened"), reply(0, "N", 1.5), entry(Kind::Link, 0, "lost")}) {
        e.atMs = now;
        live.add(e);
    }
    QVERIFY(live.isLineDown());
    // While the line is down the model's last time keeps moving without entries; this waits up to
    // 3 s for it to pass a second beyond the loss.
    QTRY_VERIFY_WITH_TIMEOUT(live.lastMs() >= now + 1000, 3000);
    // The band's last point sits at the moving last time and is still on there.
    const double end = (live.lineDown().data()->constEnd() - 1)->key;
    QCOMPARE(end, HistoryModel::keyOf(live.lastMs()));
    QCOMPARE(live.lineDown().valueAt(end), 1.0);
    QCOMPARE(live.pressure()->size(), 2); // the sample and the break at the loss; nothing invented
    QTRY_COMPARE(window.plot().keys().upper, HistoryModel::keyOf(live.lastMs()));

    // Back: the band ends, and time moves only with entries again.
    JournalEntry back = entry(Kind::Link, 0, "back");
    // One millisecond after the model's current last time, so the entry does not come before what
    // the band already reached.
    back.atMs = live.lastMs() + 1;
    live.add(back);
    const qint64 last = live.lastMs();
    // Longer than the second seen to pass above, so any growth that went on would show.
    QTest::qWait(1300);
    QCOMPARE(live.lastMs(), last);
}

void HistoryTest::zoomingOrPanningStopsFollowing_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("wheel over the chart") << "wheel";
    QTest::newRow("wheel over the pressure axis") << "axis wheel";
    QTest::newRow("drag") << "drag";
    QTest::newRow("ctrl drag of a rectangle") << "ctrl drag";
}

void HistoryTest::zoomingOrPanningStopsFollowing()
{
    QFETCH(QString, gesture);
    HistoryModel live;
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    for (qint64 s = 0; s <= 1200; s += 2)
        live.add(reply(s * 1000, "N", 1 + s % 7 * 0.1));
    QTRY_COMPARE(window.plot().keys().upper, key(1200'000));
    HistoryPlot& plot = window.plot();
    plot.replot(QCustomPlot::rpImmediateRefresh); // lays out the axes the gestures aim at
    const QCPRange keysBefore = plot.keys();
    const QCPRange valuesBefore = plot.yAxis->range();
    // Gestures aim at the middle of the axis rect, inside the chart.
    const QPoint centre = plot.axisRect()->rect().center();

    if (gesture == "wheel") {
        turnWheel(plot, centre, 120);
    } else if (gesture == "axis wheel") {
        // Five pixels left of the axis rect, over the value axis; this wheel must zoom only the
        // values, leaving the keys as they were.
        turnWheel(plot, QPoint(plot.yAxis->axisRect()->left() - 5, centre.y()), 120);
    } else {
        const Qt::KeyboardModifiers modifiers = gesture == "ctrl drag" ? Qt::ControlModifier : Qt::NoModifier;
        QTest::mousePress(&plot, Qt::LeftButton, modifiers, centre);
        // Press, a move with the left button held, and release 60 by 40 pixels away make the drag;
        // with Control held, the same drag marks a rectangle.
        pointAt(plot, centre + QPoint(60, 40), Qt::LeftButton, modifiers);
        QTest::mouseRelease(&plot, Qt::LeftButton, modifiers, centre + QPoint(60, 40));
    }
    QVERIFY(!window.isFollowing());
    // The axis wheel narrows only the value range; a plain drag pans, moving the keys while their
    // width stays within 1e-6; a Control drag zooms the keys to under half their width.
    if (gesture == "axis wheel") {
        QCOMPARE(plot.keys(), keysBefore);
        QVERIFY(plot.yAxis->range().size() < valuesBefore.size());
    } else {
        QVERIFY(plot.keys() != keysBefore);
    }
    if (gesture == "ctrl drag")
        QVERIFY(plot.keys().size() < keysBefore.size() / 2);
    if (gesture == "drag")
        QVERIFY(std::abs(plot.keys().size() - keysBefore.size()) < 1e-6);

    // New replies do not move a view the operator placed; "跟随" brings the newest ten minutes back.
    const QCPRange placed = plot.keys();
    live.add(reply(1300'000, "N", 1));
    // Long enough for a coalesced redraw to run, so a view that still followed would have moved.
    QTest::qWait(250);
    QCOMPARE(plot.keys(), placed);
    window.findChild<QPushButton*>(QStringLiteral("follow"))->click();
    QVERIFY(window.isFollowing());
    // Following again puts the upper edge at the newest reply at 1300 s and the lower edge ten
    // minutes earlier, at 700 s.
    QCOMPARE(plot.keys(), QCPRange(key(700'000), key(1300'000)));
}

void HistoryTest::wholeRunShowsEverything()
{
    HistoryModel live;
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    feed(live, shortRun());
    // 300 more replies every 12 s up to 3600 s, after the short run's five samples.
    for (qint64 s = 12; s <= 3600; s += 12)
        live.add(reply(s * 1000, "N", 1));
    window.findChild<QPushButton*>(QStringLiteral("wholeRun"))->click();
    QVERIFY(!window.isFollowing());
    // The whole run spans the first sample at 1 s to the last at 3600 s, not the first entry at 0.
    QCOMPARE(window.plot().keys(), QCPRange(key(1000), key(3600'000)));

    // The export after "全部" is the whole run; a double-click also shows it.
    window.setFollowing(true);
    // Following again shows only the last 600 s, from 3000 s, before the double-click brings the
    // whole run back.
    QCOMPARE(window.plot().keys().lower, key(3000'000));
    QTest::mouseDClick(&window.plot(), Qt::LeftButton, Qt::NoModifier, window.plot().rect().center());
    QCOMPARE(window.plot().keys(), QCPRange(key(1000), key(3600'000)));
    QTemporaryDir dir;
    dialogs.answerFile(dir.filePath(QStringLiteral("all.csv")));
    window.exportCsv();
    // Header, the short run's five replies with a value and the 300 added ones: the export takes
    // the whole run because the view was set back to it.
    QCOMPARE(readCsv(dir.filePath(QStringLiteral("all.csv"))).size(), 1 + 5 + 300);
}

void HistoryTest::openShowsAJournalAndCurrentRunReturns()
{
    QTemporaryDir dir;
    HistoryModel live;
    live.add(reply(0, "N", 1));
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();

    // The fake open dialog answers with the journal written from shortRun.
    dialogs.answerFile(writeJournal(dir.filePath(QStringLiteral("run.csv")), shortRun()));
    window.findChild<QPushButton*>(QStringLiteral("openJournal"))->click();
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(window.shownModel() != &live);
    // The seven points traced in modelHoldsSamplesInOrderWithBreaksAtGaps, two of them breaks.
    QCOMPARE(samples(*window.shownModel()).size(), 7);
    QCOMPARE(window.shownModel()->setFlow().valueAt(key(9000)), 20.0);
    QVERIFY(!window.isFollowing());
    // A shown journal is not followed; it opens on its whole run, from the first sample at 1 s to
    // the last entry at 11 s.
    QCOMPARE(window.plot().keys(), QCPRange(key(1000), key(11000)));

    // Live replies keep coming while the journal is shown, and do not move it.
    live.add(reply(2000, "N", 1.5));
    window.findChild<QPushButton*>(QStringLiteral("liveRun"))->click();
    QCOMPARE(window.shownModel(), &live);
    QVERIFY(window.isFollowing());
    // Back on the live model, following resumes up to its newest reply at 2 s, the one added while
    // the journal was shown.
    QCOMPARE(window.plot().keys().upper, key(2000));
}

void HistoryTest::openingWhatIsNotAJournalIsTold()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.csv"));
    QFile file(path);
    // Comma-separated, but without the journal's header.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("a,b,c\n1,2,3\n") > 0);
    file.close();
    HistoryModel live;
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    dialogs.answerFile(path);
    window.openJournal();
    // Exactly one message box, with the open dialog's title and the cannot-read text, while the
    // live model stays shown.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("打开运行记录"));
    QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("运行记录无法读取：")));
    QCOMPARE(window.shownModel(), &live);

    dialogs.answerFile(std::nullopt); // Cancel
    window.openJournal();
    // A cancelled dialog adds no message.
    QCOMPARE(dialogs.messages.size(), 1);
}

void HistoryTest::exportFailureIsTold()
{
    HistoryModel live;
    feed(live, shortRun());
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    QTemporaryDir dir;
    dialogs.answerFile(dir.path()); // a folder where the file should be
    window.exportCsv();
    // The failed save is told in exactly one message box, titled for the CSV export.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("导出CSV"));
    QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("CSV文件无法保存：")));
}

void HistoryTest::picturesAreSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // The first bytes that every PNG and every PDF file begins with.
    QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG");
    QTest::newRow("pdf") << "chart.pdf" << QByteArray("%PDF");
}

void HistoryTest::picturesAreSaved()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    HistoryModel live;
    feed(live, shortRun());
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    QTemporaryDir dir;
    dialogs.answerFile(dir.filePath(name));
    window.savePicture();
    QVERIFY(dialogs.messages.isEmpty());
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // More than 1000 bytes, so something was drawn, not just an empty file.
    QVERIFY(file.size() > 1000);
    QVERIFY(file.read(magic.size()) == magic);

    // A folder that does not exist inside the temporary one, so this save has to fail and be told.
    dialogs.answerFile(dir.filePath(QStringLiteral("missing/") + name));
    window.savePicture();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("保存图片"));
}

void HistoryTest::pictureTitleNamesTheJournalAndSpan_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("title");
    // The title takes the journal's file name without its folders and the span's local times; when
    // both ends fall on the same day, the second time leaves out the date.
    QTest::newRow("within a day") << "/runs/2026-03-01T18-00-00.csv" << qint64(11000)
                                  << "运行记录 2026-03-01T18-00-00.csv    2026-03-01 18:00:01 至 18:00:11";
    // Six hours after the start is past local midnight at the eight-hour offset, so the end
    // carries its own date.
    QTest::newRow("past midnight") << "run.csv" << qint64(6 * 3600'000)
                                   << "运行记录 run.csv    2026-03-01 18:00:01 至 2026-03-02 00:00:00";
    // An empty journal path, a live run not yet written to a file, gets a fixed name in its place.
    QTest::newRow("live run before its file") << "" << qint64(2000)
                                              << "运行记录 当前运行    2026-03-01 18:00:01 至 18:00:02";
}

void HistoryTest::pictureTitleNamesTheJournalAndSpan()
{
    QFETCH(QString, journal);
    QFETCH(qint64, to);
    QFETCH(QString, title);
    HistoryModel model;
    feed(model, shortRun());
    QCOMPARE(history::pictureTitle(journal, model, QCPRange(key(1000), key(to))), title);
}

void HistoryTest::savedPictureCarriesItsTitle()
{
    QTemporaryDir dir;
    HistoryModel live;
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    const QString journal = writeJournal(dir.filePath(QStringLiteral("run.csv")), shortRun());
    dialogs.answerFile(journal);
    window.openJournal();

    dialogs.answerFile(dir.filePath(QStringLiteral("chart.png")));
    window.savePicture();
    const QImage png(dir.filePath(QStringLiteral("chart.png")));
    // The saved picture is exactly as wide as the plot on screen.
    QCOMPARE(png.width(), window.plot().width());
    QVERIFY(png.height() > window.plot().height()); // the title's band above the chart

    dialogs.answerFile(dir.filePath(QStringLiteral("chart.pdf")));
    window.savePicture();
    QVERIFY(dialogs.messages.isEmpty());
    const auto text = pdfTool("pdftotext", {dir.filePath(QStringLiteral("chart.pdf")), QStringLiteral("-")});
    // Reading the title back needs the external pdftotext tool; without it the test is skipped,
    // not failed.
    if (!text)
        QSKIP("pdftotext (poppler-utils) is needed to read the picture's title back");
    QVERIFY2(text->contains(QStringLiteral("运行记录 run.csv")), qPrintable(*text));
    QVERIFY2(text->contains(QStringLiteral("2026-03-01 18:00:01 至 18:00:11")), qPrintable(*text));
}

void HistoryTest::reportOfTheSpanInViewSavedAndPrinted()
{
    QTemporaryDir dir;
    HistoryModel live;
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    dialogs.answerFile(writeJournal(dir.filePath(QStringLiteral("run.csv")), shortRun()));
    window.openJournal();
    const auto read = [](const QString& path) {
        // Yields an empty string when the tool is missing, so the text checks below are left out
        // then.
        return pdfTool("pdftotext", {QStringLiteral("-layout"), path, QStringLiteral("-")}).value_or(QString());
    };

    const QString saved = dir.filePath(QStringLiteral("report.pdf"));
    dialogs.answerFile(saved);
    window.findChild<QPushButton*>(QStringLiteral("reportButton"))->click();
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.value(0).text));
    QVERIFY(QFile::exists(saved));
    // The status line reports where the report was saved.
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("status"))->text().startsWith(QStringLiteral("报告已保存：")));
    if (const QString text = read(saved); !text.isEmpty()) {
        QVERIFY(text.contains(QStringLiteral("运行报告")));
        QVERIFY(text.contains(QStringLiteral("run.csv")));
        // The span in view: from the first reading to the last.
        QVERIFY2(text.contains(QStringLiteral("2026-03-01 18:00:01 +08:00")), qPrintable(text));
    }

    // Printed through the print dialog; cancelled, nothing and no word.
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // No copies stands for a cancelled print dialog: the dialog is counted, but nothing is printed
    // and no message appears.
    dialogs.printCopies(std::nullopt);
    window.findChild<QPushButton*>(QStringLiteral("printReport"))->click();
    QCOMPARE(dialogs.printDialogs, 1);
    // One copy, and the printer's output sent to a file the test can look for.
    dialogs.printCopies(1);
    dialogs.printToFile(printed);
    window.findChild<QPushButton*>(QStringLiteral("printReport"))->click();
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.value(0).text));
    QVERIFY(QFile::exists(printed));
    if (const QString text = read(printed); !text.isEmpty())
        QVERIFY(text.contains(QStringLiteral("第 1 页，共")));

    // Where nothing can be written: the box says so, and no half a file is left.
    dialogs.answerFile(dir.filePath(QStringLiteral("missing/report.pdf")));
    window.findChild<QPushButton*>(QStringLiteral("reportButton"))->click();
    QCOMPARE(dialogs.messages.size(), 1);
    // The failed report save is told with its own message text.
    QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("报告无法保存：")));
    dialogs.printToFile(dir.filePath(QStringLiteral("missing/printed.pdf")));
    window.findChild<QPushButton*>(QStringLiteral("printReport"))->click();
    QCOMPARE(dialogs.messages.size(), 2);
    // A print to a folder that does not exist is told as a second message, separate from the save
    // failure.
    QVERIFY2(dialogs.messages[1].text.startsWith(QStringLiteral("打印失败：")), qPrintable(dialogs.messages[1].text));
    // Neither failure leaves any file behind in that folder.
    QVERIFY(QDir(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

void HistoryTest::savesAreToldAndStartWhereTheLastOneWent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("told");
    QTest::newRow("picture") << "chart.png" << "图片已保存";
    QTest::newRow("csv") << "run.csv" << "CSV已导出";
}

void HistoryTest::savesAreToldAndStartWhereTheLastOneWent()
{
    QFETCH(QString, name);
    QFETCH(QString, told);
    // A value edited in by hand that is no folder: told once, and the documents folder instead.
    QVERIFY(!m_settings->setValue(QLatin1String(LastFolder::kKey), QStringLiteral("relative/folder")));
    HistoryModel live;
    feed(live, shortRun());
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    auto* status = window.findChild<QLabel*>(QStringLiteral("status"));
    const auto save = [&] { name.endsWith(QLatin1String(".csv")) ? window.exportCsv() : window.savePicture(); };

    dialogs.answerFile(std::nullopt);
    save();
    // The dialog starts in the documents folder because the stored value is not absolute, and the
    // status line says why.
    QCOMPARE(QFileInfo(dialogs.fileDialogs.last().defaultAnswer).path(), LastFolder::documents());
    QCOMPARE(status->text(), QStringLiteral("last=relative/folder：不是绝对路径，使用默认值 无（从文档文件夹开始）"));

    QTemporaryDir target;
    const QString path = target.filePath(name);
    dialogs.answerFile(path);
    save();
    // This save also starts in the documents folder; only once it succeeds does the chosen folder
    // become the start.
    QCOMPARE(QFileInfo(dialogs.fileDialogs.last().defaultAnswer).path(), LastFolder::documents());
    QCOMPARE(dialogs.messages.size(), 0);
    QVERIFY(QFile::exists(path));
    // The status shows the confirmation text and the saved path in native separators.
    QCOMPARE(status->text(), QStringLiteral("%1：%2").arg(told, QDir::toNativeSeparators(path)));

    // The next save, and an open, start there; so does the next session, through the file.
    dialogs.answerFile(std::nullopt);
    save();
    QCOMPARE(QFileInfo(dialogs.fileDialogs.last().defaultAnswer).path(), target.path());
    dialogs.answerFile(std::nullopt);
    window.openJournal();
    QCOMPARE(dialogs.fileDialogs.last().defaultAnswer, target.path());
    // A new SettingsFile on the same path reads the folder back, so it was written to the file and
    // not only held in memory.
    SettingsFile nextSession(m_settings->path());
    QCOMPARE(LastFolder(nextSession).startIn(nullptr), target.path());
    // Cancelled dialogs leave the last confirmation in the status line.
    QCOMPARE(status->text(), QStringLiteral("%1：%2").arg(told, QDir::toNativeSeparators(path)));
}

void HistoryTest::readoutFollowsThePointer()
{
    HistoryModel live;
    feed(live, shortRun());
    FakeDialogs dialogs;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    // The readout's volume is over the span in view, here the whole run.
    window.showWholeRun();
    HistoryPlot& plot = window.plot();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    auto* readout = window.findChild<QLabel*>(QStringLiteral("readout"));
    const int y = plot.axisRect()->rect().center().y();
    // Nearest the pointer: the sample at 4.5 s, after the line came back.
    pointAt(plot, QPoint(int(plot.xAxis->coordToPixel(key(4600))), y));
    // The volume over the whole run in view: 12.5 ml/min from its report at 1.5 s until the loss
    // at 3 s; after it, nobody knows whether the pump ran.
    QCOMPARE(readout->text(), QStringLiteral("2026-03-01 18:00:04.500    压力 1.75 MPa    设定流量 12.5 ml/min    设定压力 2.0 MPa    泵：未知    泵出 0.3 ml"));
    pointAt(plot, QPoint(int(plot.xAxis->coordToPixel(key(900))), y));
    // At 0.9 s the nearest sample is the one at 1 s, before any set value, so both set values show
    // a dash; the volume, being over the span in view, stays 0.3 ml.
    QCOMPARE(readout->text(), QStringLiteral("2026-03-01 18:00:01.000    压力 1.25 MPa    设定流量 —    设定压力 —    泵出 0.3 ml"));
}

// A program of a 6 s ramp from the confirmed 5 ml/min to 10, held for 2 s, then 3 s at 20.
const QList<JournalEntry>& programRun()
{
    auto program = [](qint64 afterMs, const char* code, std::optional<double> step, const char* text) {
        JournalEntry e = entry(Kind::Program, afterMs, code, step);
        e.text = QString::fromUtf8(text);
        return e;
    };
    // The hold from 4 s to 6 s stops the plan's clock for 2 s, so the 6 s ramp begun at 1 s ends
    // at 9 s, where step 2 begins, instead of at 7 s.
    static const QList<JournalEntry> entries = {
        entry(Kind::Link, 0, "opened"),
        reply(0, "L", 5),
        entry(Kind::Sent, 500, "R"),
        program(1000, "start", {}, "ramp.csv"),
        program(1000, "step", 1, "0.1,10,,ramp"),
        program(4000, "hold", 1, "lost"),
        program(6000, "continue", 1, ""),
        program(9000, "step", 2, "0.05,20,1.5,step"),
        reply(9500, "L", 20),
        reply(10000, "N", 0.8),
        program(12000, "finished", {}, ""),
        entry(Kind::Sent, 12000, "S"),
        reply(12500, "N", 0.2),
    };
    return entries;
}

void HistoryTest::programPlannedFromItsEventsAndShiftedByHolds_data()
{
    QTest::addColumn<qint64>("at");
    QTest::addColumn<std::optional<double>>("planned");
    QTest::addColumn<std::optional<int>>("step");
    QTest::newRow("before the program") << qint64(500) << std::optional<double>() << std::optional<int>();
    QTest::newRow("ramp from the confirmed flow") << qint64(1000) << std::optional(5.0) << std::optional(1);
    // At 4 s the ramp is 3 s into its 6: 5 + 5 × 3 / 6 = 7.5.
    QTest::newRow("half way") << qint64(4000) << std::optional(7.5) << std::optional(1);
    QTest::newRow("held: the plan waits") << qint64(5000) << std::optional(7.5) << std::optional(1);
    // At 7 s, 6 s since the ramp began less the 2 s held leaves 4 s: 5 + 5 × 4 / 6 ≈ 8.33.
    QTest::newRow("on after the hold, shifted by it") << qint64(7000) << std::optional(5 + 5 * 4 / 6.0) << std::optional(1);
    QTest::newRow("second step") << qint64(10000) << std::optional(20.0) << std::optional(2);
    // At 12.5 s, after the program finished at 12 s, there is neither plan nor step.
    QTest::newRow("after the program") << qint64(12500) << std::optional<double>() << std::optional<int>();
}

void HistoryTest::programPlannedFromItsEventsAndShiftedByHolds()
{
    QFETCH(qint64, at);
    QFETCH(std::optional<double>, planned);
    QFETCH(std::optional<int>, step);
    HistoryModel model;
    feed(model, programRun());
    const std::optional<double> got = model.plan().flowAt(key(at));
    QCOMPARE(got.has_value(), planned.has_value());
    if (planned)
        QVERIFY2(std::abs(*got - *planned) < 1e-9, qPrintable(QString::number(*got)));
    QCOMPARE(model.plan().stepAt(key(at)), step);

    // The steps as spans, the first stretched by its hold.
    QCOMPARE(model.plan().steps().size(), size_t(2));
    QCOMPARE(model.plan().steps()[0].to, key(9000));
    QCOMPARE(model.plan().steps()[1].to, key(12000));
    // Pumped while told to run: 5 ml/min for 9 s, then 20 for 2.5 s (reported at 9.5 s).
    QVERIFY(std::abs(model.pumpedMl(key(0), key(13000)) - (5 * 9.0 + 20 * 2.5) / 60) < 1e-9);
    // The export gives the plan beside the run.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QCOMPARE(history::saveCsv(model, QCPRange(key(0), key(13000)), path), std::nullopt);
    const QList<QStringList> rows = readCsv(path);
    // The header and the two replies with a value, at 10 s and 12.5 s.
    QCOMPARE(rows.size(), 3);
    // From the link column on: at 10 s the plan is step 2 at 20 and the pump runs; at 12.5 s,
    // after the finish and the sent S, the plan columns are empty and the pump is stopped.
    QCOMPARE(rows[1].mid(5), (QStringList{"ok", "20", "2", "run"}));
    QCOMPARE(rows[2].mid(5), (QStringList{"ok", "", "", "stop"}));
}

void HistoryTest::readoutShowsValuesAsTheLabelsAndThePumpDo()
{
    // The pump's own frame gives the pressure's decimals; without one, the number's shortest form.
    const auto framed = [](qint64 afterMs, double value, const char* frame) {
        JournalEntry e = reply(afterMs, "N", value);
        e.text = QString::fromLatin1(frame);
        return e;
    };
    HistoryModel model;
    feed(model, programRun());
    // Three later replies, each carrying its own frame in the text field.
    feed(model, {framed(13000, 1.0, "Q00N01.0Y"), framed(14000, 1.25, "Q00N1.25Y"), framed(15000, 12, "Q00N0012Y")});
    const auto at = [&model](qint64 afterMs) { return history::readoutAt(model, key(afterMs), key(0), key(0)); };
    // In the ramp's fourth second of six the nearest sample is at 10 s: the whole line is of that
    // instant, the plan's step included, set values and the plan with one decimal as the labels.
    QVERIFY2(at(7000).contains(QStringLiteral(":10.000    压力 0.8 MPa    设定流量 20.0 ml/min    设定压力 —    第 2 步 计划流量 20.0 ml/min")),
             qPrintable(at(7000)));
    // 1.0 keeps the one decimal of its frame, where the number's shortest form would be 1; 12
    // keeps none.
    QVERIFY2(at(13000).contains(QStringLiteral("压力 1.0 MPa")), qPrintable(at(13000)));
    QVERIFY2(at(14000).contains(QStringLiteral("压力 1.25 MPa")), qPrintable(at(14000)));
    QVERIFY2(at(15000).contains(QStringLiteral("压力 12 MPa")), qPrintable(at(15000)));
}

void HistoryTest::overlappingStepLabelsAreLeftOut()
{
    // A minute's step, then four half-second steps: at a glance the long one and the first short
    // one are labelled; close up, every short one.
    auto program = [](qint64 afterMs, const char* code, std::optional<double> step, const char* text) {
        JournalEntry e = entry(Kind::Program, afterMs, code, step);
        e.text = QString::fromUtf8(text);
        return e;
    };
    HistoryModel model;
    feed(model, {entry(Kind::Link, 0, "opened"), reply(0, "L", 5), program(1000, "start", {}, "steps.csv"),
                 program(1000, "step", 1, "1,5,,step"), program(61000, "step", 2, "0.02,6,,step"),
                 program(61500, "step", 3, "0.02,7,,step"), program(62000, "step", 4, "0.02,8,,step"),
                 program(62500, "step", 5, "0.02,9,,step"), program(63000, "finished", {}, ""),
                 reply(63000, "N", 0.5)});
    HistoryPlot plot;
    // A fixed size on screen, so whether labels overlap comes out the same each run.
    plot.resize(800, 500);
    static_cast<QWidget&>(plot).show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.show(model);
    // Collects the step numbers of the visible text items, taking the second space-separated word
    // of each label's text as the number.
    const auto labelled = [&plot] {
        QList<int> numbers;
        for (int i = 0; i < plot.itemCount(); ++i)
            if (auto* label = qobject_cast<QCPItemText*>(plot.item(i)); label && label->visible())
                numbers << label->text().section(QLatin1Char(' '), 1, 1).toInt();
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    plot.showKeys(QCPRange(key(0), key(63000)));
    plot.replot(QCustomPlot::rpImmediateRefresh);
    // Over the whole 63 s the four half-second steps crowd together, so only the first of them,
    // step 2, keeps its label beside step 1.
    QCOMPARE(labelled(), (QList<int>{1, 2}));
    plot.showKeys(QCPRange(key(60900), key(63000)));
    plot.replot(QCustomPlot::rpImmediateRefresh);
    // Over the last 2.1 s every short step has room for its label; step 1 is not among those
    // labelled.
    QCOMPARE(labelled(), (QList<int>{2, 3, 4, 5}));

    // A picture drawn before the screen is redrawn leaves them out by its own layout.
    plot.showKeys(QCPRange(key(0), key(63000)));
    QTemporaryDir dir;
    // Saved right after the range change with no replot between, yet the crowded labels are still
    // hidden.
    QCOMPARE(history::savePicture(plot, QStringLiteral("steps"), dir.filePath(QStringLiteral("steps.png"))), std::nullopt);
    QCOMPARE(labelled(), (QList<int>{1, 2}));
}

void HistoryTest::alarmsMarkedWithTheirMessage()
{
    // Raised alarms are marked; their clearing and acknowledgement are not.
    QList<JournalEntry> run = shortRun();
    auto alarm = [](Kind kind, qint64 afterMs, const char* code, const char* message) {
        JournalEntry e = entry(kind, afterMs, code);
        e.text = QString::fromUtf8(message);
        return e;
    };
    // Index 8 puts the alarm right after the loss at 3000; the cleared entry at index 10 falls
    // after the back entry at 4000.
    run.insert(8, alarm(Kind::Alarm, 3000, "lost", "串口连接中断：x"));
    run.insert(10, alarm(Kind::AlarmCleared, 4000, "lost", "串口连接中断：x"));
    // The sent S is taken off and put back last, so the alarms at 10 and 10.5 s come before it in
    // time order.
    const JournalEntry stop = run.takeLast();
    run.append(alarm(Kind::Alarm, 10000, "high", "压力过高：01.9 MPa（报警限 01.8 MPa）"));
    run.append(alarm(Kind::Alarm, 10000, "stale", "泵无应答"));
    run.append(alarm(Kind::AlarmAcknowledged, 10500, "high", "压力过高：01.9 MPa（报警限 01.8 MPa）"));
    run.append(stop);

    // A journal read back from disk shows them as the live run does.
    QTemporaryDir dir;
    FakeDialogs dialogs;
    HistoryModel live;
    HistoryWindow window(&live, dialogs, *m_settings);
    window.present();
    dialogs.answerFile(writeJournal(dir.filePath(QStringLiteral("run.csv")), run));
    window.openJournal();
    QVERIFY(dialogs.messages.isEmpty());

    HistoryPlot& plot = window.plot();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    const QCPGraph* marks = nullptr;
    for (int i = 0; i < plot.graphCount(); ++i) {
        if (plot.graph(i)->name() == QStringLiteral("报警"))
            marks = plot.graph(i);
    }
    QVERIFY(marks);
    // Three raised alarms, the loss at 3 s and two at 10 s; the clearing and the acknowledgement
    // add no marks.
    QCOMPARE(marks->data()->size(), 3);
    // Marks sit at value 0 of their own axis, so tips are looked up at that height.
    const int y = int(marks->valueAxis()->coordToPixel(0));
    auto x = [&plot](qint64 afterMs) { return int(plot.xAxis->coordToPixel(key(afterMs))); };
    QCOMPARE(plot.alarmTipAt(QPoint(x(3000), y)), QStringLiteral("串口连接中断：x"));
    // The two alarms of the same instant share one tip, their messages joined by a newline, and a
    // pointer two pixels off still finds it.
    QCOMPARE(plot.alarmTipAt(QPoint(x(10000) + 2, y - 2)),
             QStringLiteral("压力过高：01.9 MPa（报警限 01.8 MPa）\n泵无应答"));
    QCOMPARE(plot.alarmTipAt(QPoint(x(4000), y)), QString()); // cleared there: no mark
    // Forty pixels above the mark is beyond its reach.
    QCOMPARE(plot.alarmTipAt(QPoint(x(3000), y - 40)), QString()); // above the mark
}

void HistoryTest::aloneShowsTheJournalNamed()
{
    QTemporaryDir dir;
    const QString path = writeJournal(dir.filePath(QStringLiteral("run.csv")), shortRun());
    int shownSamples = -1;
    // runAlone runs an event loop of its own; this zero-delay timer fires inside it, records what
    // the visible window shows, and quits so that runAlone returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HistoryWindow*>(widget); window && window->isVisible())
                shownSamples = window->shownModel()->pressure()->size();
        QApplication::quit();
    });
    // Status 0 once the named journal has been shown.
    QCOMPARE(history::runAlone(path), 0);
    QCOMPARE(shownSamples, 7);
}

void HistoryTest::aloneWithoutAJournalFails()
{
    QTemporaryDir dir;
    // A named file that does not exist gives status 1.
    QCOMPARE(history::runAlone(dir.filePath(QStringLiteral("none.csv"))), 1);
    // A runs folder with no journal: the test's data location in a home of its own.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    // Test mode points the standard locations at test folders under the replaced HOME, so the runs
    // folder looked in holds no journal.
    QStandardPaths::setTestModeEnabled(true);
    const int status = history::runAlone(QString());
    // HOME and test mode are restored before the compare, so a failure cannot leave them changed
    // for later tests.
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", home);
    QCOMPARE(status, 1);
}

// A full QApplication, since the windows and plots here are widgets.
QTEST_MAIN(HistoryTest)
#include "test_history.moc"
