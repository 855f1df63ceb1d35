#pragma once

#include <QString>
#include <memory>
#include <variant>

class Dialogs;
class JournalWriter;
class ProgramRunner;
class PumpedVolume;
class QPrinter;
class QWidget;
class RunExclusion;
class SettingsFile;
struct JournalEntry;

// What needs the plotting and printing libraries: the history (its model, fed every journal entry
// from the session's first), the program window, the test print and the print dialog. Where the
// build makes them a module beside the program, the panel loads it once its window is up, so that
// start-up pays for neither library.
class PlotWindows {
public:
    struct Shown {
        ProgramRunner& programs;
        const PumpedVolume& volume;
        const RunExclusion& exclusion;
        JournalWriter& journal;
        SettingsFile& settings;
        Dialogs& dialogs;
        QWidget* window;
    };

    virtual ~PlotWindows() = default;

    virtual void add(const JournalEntry& entry) = 0;
    virtual void print() = 0;
    virtual void showProgram() = 0;
    virtual void showHistory() = 0;
    // The line under the program window: where the report of the last program went.
    virtual void showReportLine(const QString& line) = 0;
};

class PlotModule {
public:
    virtual std::unique_ptr<PlotWindows> windows(const PlotWindows::Shown& shown) = 0;
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent) = 0;
    // The history window alone on a journal (--history): the application's exit status.
    virtual int historyAlone(const QString& file) = 0;

protected:
    ~PlotModule() = default;
};

namespace plotmodule {

// The name of the module's one entry, which takes the panel's version and answers null when the
// module was built for another.
inline constexpr char kEntry[] = "duravel_plot_module";
using Entry = PlotModule* (*)(const char* version);

// The module, loaded on the first call and kept for the process's life, or why there is none.
std::variant<PlotModule*, QString> module();
// The module as the program in programFolder would load it.
std::variant<PlotModule*, QString> loadFrom(const QString& programFolder);
// The print dialog, from the module; false when it cannot be loaded.
bool choosePrinter(QPrinter& printer, QWidget* parent);

// Where the build links the plots into the program instead: what it links in.
PlotModule& linked();

} // namespace plotmodule
