#pragma once

#include <QStringList>
#include <memory>

class Dialogs;
class HistoryModel;
class HistoryWindow;
class JournalWriter;
class ProgramReport;
class ProgramRunner;
class ProgramWindow;
class PumpedVolume;
class QPrinter;
class QWidget;
class RecordViewer;
class RunExclusion;
class SettingsFile;
class TestPrint;

// The windows and the print the menus open beside the main window, each made on first use so
// that start-up pays for none of them.
class SideWindows {
public:
    struct Shown {
        ProgramRunner& programs;
        const PumpedVolume& volume;
        const RunExclusion& exclusion;
        HistoryModel& history;
        JournalWriter& journal;
        SettingsFile& settings;
    };

    SideWindows(Shown shown, Dialogs& dialogs, QWidget* window);
    ~SideWindows();

    // What the folders the windows start in and the reports at a program's end make of the
    // settings file: its values that broke their rule, for the start-up's box.
    QStringList settingProblems() const;

    void print();
    void showRecordViewer();
    void showProgram();
    void showHistory();

private:
    Shown m_shown;
    Dialogs& m_dialogs;
    QWidget* m_window;
    std::unique_ptr<QPrinter> m_printer; // the print support loads with the first printer
    std::unique_ptr<TestPrint> m_testPrint;
    RecordViewer* m_recordViewer = nullptr; // Form2
    ProgramWindow* m_programWindow = nullptr;
    // From start-up: a program started from the broker ends with its report too.
    ProgramReport* m_programReport;
    HistoryWindow* m_historyWindow = nullptr;
};
