#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Dialogs;
class PlotWindows;
class ProgramReport;
class ProgramRunner;
class PumpedVolume;
class QWidget;
class RecordViewer;
class RunExclusion;
class RunRecord;
class SettingsFile;

// The windows and the print the menus open beside the main window, each made on first use so
// that start-up pays for none of them. Those that plot or print come with the plotting and
// printing libraries, loaded once the main window is up (PlotWindows).
class SideWindows {
public:
    struct Shown {
        ProgramRunner& programs;
        const PumpedVolume& volume;
        const RunExclusion& exclusion;
        RunRecord& record;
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
    // Loaded on the first call; nothing, and the reason told, when the module cannot be loaded.
    PlotWindows* plots();
    void withPlots(void (PlotWindows::*show)());

    Shown m_shown;
    Dialogs& m_dialogs;
    QWidget* m_window;
    RecordViewer* m_recordViewer = nullptr; // Form2
    // From start-up: a program started from the broker ends with its report too.
    ProgramReport* m_programReport;
    // Shared with the history's feed and the report line's connection, which may outlive this.
    std::shared_ptr<PlotWindows> m_plots;
    std::optional<QString> m_plotsMissing;
};
