/*
 * The plot module as linked into a program. LinkedPlotModule makes LinkedPlotWindows. It creates
 * each window on first use but makes the history model at construction, so add() has a model for
 * every entry. linked() hands out one function-local instance.
 */
#include "panel/plot_windows.h"

#include "history/history_alone.h"
#include "history/history_model.h"
#include "history/history_window.h"
#include "platform/print_dialog.h"
#include "program/program_window.h"
#include "records/test_print.h"

#include <QPrinter>

namespace {

// Each window made on first use; the history's model from the start, a child of the main window
// as its windows are.
class LinkedPlotWindows final : public PlotWindows {
public:
    // The model's parent is the main window, which deletes it; m_history stays a raw pointer.
    explicit LinkedPlotWindows(const Shown& shown)
        : m_shown(shown)
        , m_history(new HistoryModel(shown.window))
    {
    }

    void add(const JournalEntry& entry) override { m_history->add(entry); }

    void print() override
    {
        // Made together on the first print; the printer is declared before the TestPrint that
        // takes it by reference, so it is destroyed after it.
        if (!m_testPrint) {
            m_printer = std::make_unique<QPrinter>();
            m_testPrint = std::make_unique<TestPrint>(*m_printer, m_shown.dialogs);
        }
        m_testPrint->print();
    }

    void showProgram() override
    {
        if (!m_programWindow) {
            m_programWindow =
                new ProgramWindow(m_shown.programs, m_shown.volume, m_shown.dialogs, m_shown.exclusion, m_shown.window);
            // A window made late still gets the last report line.
            m_programWindow->showReportLine(m_reportLine);
        }
        m_programWindow->present();
    }

    void showHistory() override
    {
        if (!m_historyWindow) {
            m_historyWindow = new HistoryWindow(m_history, m_shown.dialogs, m_shown.settings, m_shown.window);
            // Gets the live journal once, when made.
            m_historyWindow->setLiveJournal(&m_shown.journal);
        }
        m_historyWindow->present();
    }

    void showReportLine(const QString& line) override
    {
        // Kept even with no window, for the one made later.
        m_reportLine = line;
        if (m_programWindow)
            m_programWindow->showReportLine(line);
    }

private:
    Shown m_shown;
    HistoryModel* m_history;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<TestPrint> m_testPrint;
    ProgramWindow* m_programWindow = nullptr;
    HistoryWindow* m_historyWindow = nullptr;
    QString m_reportLine;
};

class LinkedPlotModule final : public PlotModule {
public:
    std::unique_ptr<PlotWindows> windows(const PlotWindows::Shown& shown) override
    {
        return std::make_unique<LinkedPlotWindows>(shown);
    }
    bool choosePrinter(QPrinter& printer, QWidget* parent) override { return showPrintDialog(printer, parent); }
    int historyAlone(const QString& file) override { return history::runAlone(file); }
};

} // namespace

PlotModule& plotmodule::linked()
{
    // Constructed on first call and kept until exit.
    static LinkedPlotModule module;
    return module;
}
