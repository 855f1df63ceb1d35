#include "panel/side_windows.h"

#include "history/history_window.h"
#include "panel/program_report.h"
#include "platform/last_folder.h"
#include "program/program_window.h"
#include "records/record_file.h"
#include "records/record_viewer.h"
#include "records/test_print.h"
#include "report/report_folder.h"

#include <QPrinter>

SideWindows::SideWindows(Shown shown, Dialogs& dialogs, QWidget* window)
    : m_shown(std::move(shown))
    , m_dialogs(dialogs)
    , m_window(window)
    , m_programReport(new ProgramReport(m_shown.programs, m_shown.journal, m_shown.settings, window))
{
}

SideWindows::~SideWindows() = default;

QStringList SideWindows::settingProblems() const
{
    QStringList problems = report::reportSettings(m_shown.settings).problems;
    if (const std::optional<QString> problem = LastFolder::problem(m_shown.settings))
        problems.prepend(*problem);
    return problems;
}

void SideWindows::print()
{
    if (!m_testPrint) {
        m_printer = std::make_unique<QPrinter>();
        m_testPrint = std::make_unique<TestPrint>(*m_printer, m_dialogs);
    }
    m_testPrint->print();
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
    if (!m_programWindow) {
        m_programWindow = new ProgramWindow(m_shown.programs, m_shown.volume, m_dialogs, m_shown.exclusion, m_window);
        m_programWindow->showReportLine(m_programReport->line());
        QObject::connect(m_programReport, &ProgramReport::lineChanged, m_programWindow, &ProgramWindow::showReportLine);
    }
    m_programWindow->present();
}

void SideWindows::showHistory()
{
    if (!m_historyWindow) {
        m_historyWindow = new HistoryWindow(&m_shown.history, m_dialogs, m_shown.settings, m_window);
        m_historyWindow->setLiveJournal(&m_shown.journal);
    }
    m_historyWindow->present();
}
