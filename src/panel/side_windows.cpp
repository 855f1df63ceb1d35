/*
 * Makes the side windows lazily. The program report is made at construction and the record viewer
 * on first request. The plot windows come from a module loaded on first need, or after the main
 * window's first paint, or after a timeout. Loading either attaches the plots to the run record's
 * history or makes the record forgo it, and keeps the reason for every later request.
 */
#include "panel/side_windows.h"

#include "panel/plot_windows.h"
#include "panel/program_report.h"
#include "panel/run_record.h"
#include "platform/dialogs.h"
#include "platform/last_folder.h"
#include "records/record_file.h"
#include "records/record_viewer.h"
#include "report/report_folder.h"

#include <QEvent>
#include <QTimer>
#include <functional>

namespace {

// An upper bound on the wait for the first paint; whichever of the two calls comes second returns
// at once from plots().
constexpr int kPlotsAtTheLatestMs = 2000;

// Calls then once, after the window's first paint: by then it is mapped and drawn, and what is
// loaded meanwhile keeps nobody waiting.
class AfterFirstPaint final : public QObject {
public:
    // Parented to the window, so a window that is never painted still deletes the filter along
    // with itself.
    AfterFirstPaint(QWidget* window, std::function<void()> then)
        : QObject(window)
        , m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Posted with zero delay, so loading runs after this paint finishes; the window as
            // context drops the call if the window goes first.
            QTimer::singleShot(0, parent(), m_then);
            // Deleted later, not at once, because this runs inside its own eventFilter.
            deleteLater();
        }
        // False lets the paint through to the window.
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

SideWindows::SideWindows(Shown shown, Dialogs& dialogs, QWidget* window)
    : m_shown(std::move(shown))
    , m_dialogs(dialogs)
    , m_window(window)
    , m_programReport(new ProgramReport(m_shown.programs, m_shown.record.journal(), m_shown.settings, window))
{
    // The history must hear the session from its start: its entries are kept until then. A
    // window that is not painted soon (started minimized) has them loaded all the same.
    new AfterFirstPaint(window, [this] { plots(); });
    QTimer::singleShot(kPlotsAtTheLatestMs, window, [this] { plots(); });
}

SideWindows::~SideWindows() = default;

QStringList SideWindows::settingProblems() const
{
    QStringList problems = report::reportSettings(m_shown.settings).problems;
    if (const std::optional<QString> problem = LastFolder::problem(m_shown.settings))
        problems.prepend(*problem);
    return problems;
}

PlotWindows* SideWindows::plots()
{
    // A load is tried once and never again, whether it worked or not.
    if (m_plots || m_plotsMissing)
        return m_plots.get();
    const std::variant<PlotModule*, QString> module = plotmodule::module();
    if (const QString* why = std::get_if<QString>(&module)) {
        m_plotsMissing = *why;
        // With no history to come, the entries kept for it are dropped.
        m_shown.record.forgoHistory();
        return nullptr;
    }
    m_plots = std::get<PlotModule*>(module)->windows({m_shown.programs, m_shown.volume, m_shown.exclusion,
                                                      m_shown.record.journal(), m_shown.settings, m_dialogs, m_window});
    // The lambdas hold only a weak pointer, so they neither keep the windows alive nor use them
    // after they are gone.
    const std::weak_ptr<PlotWindows> weak = m_plots;
    m_shown.record.attachHistory([weak](const JournalEntry& entry) {
        if (const std::shared_ptr<PlotWindows> plots = weak.lock())
            plots->add(entry);
    });
    // The current line is shown at once, and every later change arrives through the connection.
    m_plots->showReportLine(m_programReport->line());
    QObject::connect(m_programReport, &ProgramReport::lineChanged, m_window, [weak](const QString& line) {
        if (const std::shared_ptr<PlotWindows> plots = weak.lock())
            plots->showReportLine(line);
    });
    return m_plots.get();
}

void SideWindows::withPlots(void (PlotWindows::*show)())
{
    if (PlotWindows* windows = plots())
        (windows->*show)();
    else
        m_dialogs.message(*m_plotsMissing, QStringLiteral("曲线与打印"));
}

void SideWindows::print()
{
    withPlots(&PlotWindows::print);
}

void SideWindows::showRecordViewer()
{
    if (!m_recordViewer) {
        m_recordViewer = new RecordViewer(defaultRecordPath(), m_dialogs, m_window);
        QObject::connect(m_recordViewer, &RecordViewer::showMainWindow, m_window, &QWidget::show);
    }
    m_recordViewer->show();
    m_recordViewer->raise();
}

void SideWindows::showProgram()
{
    withPlots(&PlotWindows::showProgram);
}

void SideWindows::showHistory()
{
    withPlots(&PlotWindows::showHistory);
}
