/*
 * Shows either the live history or a journal loaded from disk on one chart, and saves pictures,
 * CSV files and reports of the span in view. m_shown points at whichever model is on the chart.
 * showModel moves the model's grown signal to that model, and a single-shot timer gathers bursts
 * of growth into one refresh, which follows the newest kFollowSeconds while follow is on. m_loaded
 * owns a loaded journal. showLiveRun frees it and starts the one-second clock that carries the
 * live run on while its line is down. Each save starts its chooser in the folder last used and
 * reports the result in the status label.
 */
#include "history/history_window.h"

#include "history/csv_export.h"
#include "history/history_model.h"
#include "history/history_plot.h"
#include "history/load_journal.h"
#include "history/picture_title.h"
#include "history/plot_picture.h"
#include "history/readout.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "platform/dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Replies can come a hundred a second: the chart is redrawn at most this often.
constexpr int kRefreshMs = 100;
// How often the live run is carried on to now while its line is down.
constexpr int kClockMs = 1000;

} // namespace

// Builds the button bar, the chart and the foot labels, then wires the timers and buttons. With a
// live model the window opens on the live run. Without one, the live-run button is hidden and the
// chart stays empty until a journal is opened.
HistoryWindow::HistoryWindow(HistoryModel* live, Dialogs& dialogs, SettingsFile& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_live(live)
    , m_dialogs(dialogs)
    , m_lastFolder(settings)
{
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(QStringLiteral("运行曲线"));
    resize(960, 560);

    m_bar = new QWidget(this);
    new QHBoxLayout(m_bar);
    m_follow = addButton("follow", QStringLiteral("跟随"));
    m_follow->setCheckable(true);
    QPushButton* wholeRun = addButton("wholeRun", QStringLiteral("全部"));
    QPushButton* open = addButton("openJournal", QStringLiteral("打开…"));
    m_liveRun = addButton("liveRun", QStringLiteral("当前运行"));
    QPushButton* picture = addButton("savePicture", QStringLiteral("保存图片…"));
    QPushButton* csv = addButton("exportCsv", QStringLiteral("导出CSV…"));
    QPushButton* report = addButton("reportButton", QStringLiteral("报告…"));
    QPushButton* printed = addButton("printReport", QStringLiteral("打印报告…"));
    m_source = new QLabel(m_bar);
    m_source->setObjectName(QStringLiteral("source"));
    m_bar->layout()->addWidget(m_source);
    // The stretch is added after every widget, so the buttons and the source label pack to the
    // left in the order addButton was called.
    static_cast<QHBoxLayout*>(m_bar->layout())->addStretch();

    m_plot = new HistoryPlot(this);
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("readout"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The read-out under the chart on the left, the news of the last save on the right.
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_readout, 1);
    foot->addWidget(m_status);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_plot, 1);
    layout->addLayout(foot);

    // Single-shot: the first grown signal starts it and later ones find it active, so a burst of
    // replies gives at most one refresh per kRefreshMs.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &HistoryWindow::refresh);
    m_clock.setInterval(kClockMs);
    connect(&m_clock, &QTimer::timeout, this, &HistoryWindow::clockTick);
    // Only switching follow on jumps to the newest data. Switching it off leaves the view where it
    // stands.
    connect(m_follow, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            followNewest();
    });
    connect(wholeRun, &QPushButton::clicked, this, &HistoryWindow::showWholeRun);
    connect(open, &QPushButton::clicked, this, &HistoryWindow::openJournal);
    connect(m_liveRun, &QPushButton::clicked, this, &HistoryWindow::showLiveRun);
    connect(picture, &QPushButton::clicked, this, &HistoryWindow::savePicture);
    connect(csv, &QPushButton::clicked, this, &HistoryWindow::exportCsv);
    connect(report, &QPushButton::clicked, this, &HistoryWindow::saveReport);
    connect(printed, &QPushButton::clicked, this, &HistoryWindow::printReport);
    // Any pan or zoom by the operator ends following, so the next refresh does not pull the view
    // back to the newest samples.
    connect(m_plot, &HistoryPlot::movedByOperator, this, [this] { setFollowing(false); });
    connect(m_plot, &QCustomPlot::mouseDoubleClick, this, &HistoryWindow::showWholeRun);
    connect(m_plot, &QCustomPlot::mouseMove, this, &HistoryWindow::showReadout);

    m_liveRun->setVisible(m_live != nullptr);
    if (m_live)
        showLiveRun();
}

HistoryWindow::~HistoryWindow() = default;

// The object name lets the button be found by name. Buttons appear on the bar in the order of the
// calls.
QPushButton* HistoryWindow::addButton(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, m_bar);
    button->setObjectName(QString::fromLatin1(name));
    m_bar->layout()->addWidget(button);
    return button;
}

// A notice from LastFolder goes to the status label rather than a dialog, and the folder is
// returned either way.
QString HistoryWindow::startFolder(const QString& fallback)
{
    std::optional<QString> notice;
    const QString folder = m_lastFolder.startIn(&notice, fallback);
    if (notice)
        m_status->setText(*notice);
    return folder;
}

// A file name to suggest in the folder last used, stamped with the time it is made.
QString HistoryWindow::suggestedPath(const QString& suffix)
{
    // The stamp runs from year down to second, so suggested names sort by time and differ from one
    // second to the next.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(startFolder(LastFolder::documents())).filePath(QStringLiteral("运行曲线-%1.%2").arg(stamp, suffix));
}

// The file was written before this is called, so a failure to remember its folder is only appended
// in brackets to the status line.
void HistoryWindow::saved(const QString& what, const QString& path)
{
    QString text = QStringLiteral("%1：%2").arg(what, QDir::toNativeSeparators(path));
    if (const std::optional<QString> failure = m_lastFolder.remember(path))
        text += QStringLiteral("（%1）").arg(*failure);
    m_status->setText(text);
}

void HistoryWindow::present()
{
    show();
    raise();
    activateWindow();
}

bool HistoryWindow::isFollowing() const
{
    return m_follow->isChecked();
}

void HistoryWindow::setFollowing(bool on)
{
    m_follow->setChecked(on);
}

// The previous model's connection is cut first, so a model no longer shown cannot schedule
// redraws. The readout is cleared because it described the old model. model is dereferenced and
// must not be null.
void HistoryWindow::showModel(const HistoryModel* model)
{
    disconnect(m_growth);
    m_shown = model;
    m_plot->show(*model);
    m_growth = connect(model, &HistoryModel::grown, this, &HistoryWindow::scheduleRefresh);
    m_readout->clear();
}

void HistoryWindow::scheduleRefresh()
{
    if (!m_refresh.isActive())
        m_refresh.start();
}

// While following, the view is moved to take in the new data. Otherwise a queued replot draws the
// new samples and leaves the view untouched.
void HistoryWindow::refresh()
{
    if (isFollowing())
        followNewest();
    else
        m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// The live run is extended only while it is the model on the chart, the window is visible and its
// line is down. Samples arriving normally move it on at other times.
void HistoryWindow::clockTick()
{
    if (m_live && m_shown == m_live && isVisible() && m_live->isLineDown())
        m_live->extendTo(QDateTime::currentMSecsSinceEpoch());
}

// With the newest key at 1000 s, the view becomes 400 to 1000. An empty model leaves the view
// alone.
void HistoryWindow::followNewest()
{
    if (!m_shown || m_shown->isEmpty())
        return;
    const double newest = HistoryModel::keyOf(m_shown->lastMs());
    m_plot->showKeys(QCPRange(newest - kFollowSeconds, newest));
}

// Follow is turned off first; otherwise the next refresh would narrow the view back to the newest
// ten minutes.
void HistoryWindow::showWholeRun()
{
    setFollowing(false);
    if (const std::optional<QCPRange> whole = m_plot->wholeRun())
        m_plot->showKeys(*whole);
}

// If the file cannot be read, the chart keeps its current model and a message gives the reason.
// Only on success is the folder remembered.
void HistoryWindow::openJournal()
{
    // The panel's own journals are where a first look goes.
    const std::optional<QString> path = m_dialogs.openFileName(
        QStringLiteral("打开运行记录"), startFolder(journal::runsFolder()), QStringLiteral("运行记录 (*.csv)"));
    if (!path)
        return;
    QString error;
    std::unique_ptr<HistoryModel> model = history::loadJournal(*path, &error);
    if (!model) {
        m_dialogs.message(QStringLiteral("运行记录无法读取：%1").arg(error), QStringLiteral("打开运行记录"));
        return;
    }
    showLoaded(std::move(model), *path);
    if (const std::optional<QString> failure = m_lastFolder.remember(*path))
        m_status->setText(*failure);
}

void HistoryWindow::showLoaded(std::unique_ptr<HistoryModel> model, const QString& path)
{
    // The chart lets go of the journal shown before only once it shows this one.
    std::unique_ptr<HistoryModel> before = std::exchange(m_loaded, std::move(model));
    m_loadedPath = path;
    // The clock serves only the live run, which is no longer shown.
    m_clock.stop();
    showModel(m_loaded.get());
    m_source->setText(QDir::toNativeSeparators(path));
    showWholeRun();
}

void HistoryWindow::showLiveRun()
{
    if (!m_live)
        return;
    // The plot is moved to the live model before m_loaded is reset, so it never holds a freed
    // journal.
    showModel(m_live);
    m_loaded.reset();
    m_loadedPath.clear();
    m_clock.start();
    m_source->setText(QStringLiteral("当前运行"));
    setFollowing(true);
    followNewest();
}

void HistoryWindow::savePicture()
{
    const std::optional<QString> path = m_dialogs.saveFileName(
        QStringLiteral("保存图片"), suggestedPath(QStringLiteral("png")),
        QStringLiteral("PNG 图片 (*.png);;PDF 文档 (*.pdf)"));
    if (!path)
        return;
    // The title names the loaded journal or the live journal's file. With neither, the path is
    // empty, and pictureTitle then uses the live run's name.
    const QString journal = m_loaded ? m_loadedPath : (m_liveJournal ? m_liveJournal->path() : QString());
    const QString title = m_shown ? history::pictureTitle(journal, *m_shown, m_plot->keys()) : QString();
    if (const std::optional<QString> failure = history::savePicture(*m_plot, title, *path)) {
        m_dialogs.message(QStringLiteral("图片无法保存：%1").arg(*failure), QStringLiteral("保存图片"));
        return;
    }
    saved(QStringLiteral("图片已保存"), *path);
}

void HistoryWindow::exportCsv()
{
    // With no model on the chart there is nothing to export, so no dialog opens.
    if (!m_shown)
        return;
    const std::optional<QString> path = m_dialogs.saveFileName(
        QStringLiteral("导出CSV"), suggestedPath(QStringLiteral("csv")), QStringLiteral("CSV 文件 (*.csv)"));
    if (!path)
        return;
    if (const std::optional<QString> failure = history::saveCsv(*m_shown, m_plot->keys(), *path)) {
        m_dialogs.message(QStringLiteral("CSV文件无法保存：%1").arg(*failure), QStringLiteral("导出CSV"));
        return;
    }
    saved(QStringLiteral("CSV已导出"), *path);
}

history::ReportSpan HistoryWindow::reportSpan()
{
    if (!m_loaded && m_liveJournal)
        m_liveJournal->flush();
    const QCPRange view = m_plot->keys();
    // With neither a loaded nor a live journal the path is empty, and the report functions refuse
    // it with their own message.
    return {m_loaded ? m_loadedPath : (m_liveJournal ? m_liveJournal->path() : QString()), view.lower, view.upper};
}

void HistoryWindow::saveReport()
{
    // The name is built here rather than by suggestedPath because reports use their own prefix and
    // are always PDF.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const std::optional<QString> path = m_dialogs.saveFileName(
        QStringLiteral("保存报告"), QDir(startFolder(LastFolder::documents())).filePath(QStringLiteral("运行报告-%1.pdf").arg(stamp)),
        QStringLiteral("PDF 文档 (*.pdf)"));
    if (!path)
        return;
    if (const std::optional<QString> failure = history::saveReport(reportSpan(), *path)) {
        m_dialogs.message(QStringLiteral("报告无法保存：%1").arg(*failure), QStringLiteral("报告"));
        return;
    }
    saved(QStringLiteral("报告已保存"), *path);
}

void HistoryWindow::printReport()
{
    QPrinter printer;
    if (!m_dialogs.choosePrinter(printer))
        return;
    // Only failures are reported. A successful print leaves the status label unchanged.
    if (const std::optional<QString> failure = history::printReport(reportSpan(), printer))
        m_dialogs.message(QStringLiteral("打印失败：%1").arg(*failure), QStringLiteral("打印报告"));
}

void HistoryWindow::showReadout(QMouseEvent* event)
{
    if (!m_shown)
        return;
    const QCPRange view = m_plot->keys();
    // The pointer's pixel x is mapped through the x axis to a key. The view's bounds go along for
    // the pumped volume over the span in view.
    m_readout->setText(
        history::readoutAt(*m_shown, m_plot->xAxis->pixelToCoord(event->position().x()), view.lower, view.upper));
}
