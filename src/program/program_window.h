#pragma once

#include "events/program_events.h"
#include "events/program_step.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class Dialogs;
class ProgramPreview;
class ProgramRunner;
class PumpedVolume;
class RunExclusion;
class QCheckBox;
class QLabel;
class QPushButton;
class StepTable;

// 运行程序: the table of steps, its file, the preview of the plan, and the commands that carry it
// out through the runner, with its progress while it runs. The owner makes one and shows it.
class ProgramWindow : public QWidget {
    Q_OBJECT
public:
    // exclusion: whether 开始 may start a program now (not while a timed run is on).
    ProgramWindow(ProgramRunner& runner, const PumpedVolume& volume, Dialogs& dialogs,
                  const RunExclusion& exclusion, QWidget* parent = nullptr);

    void present();
    // What 打开… does once a file is chosen; false when it was refused (and the operator told).
    bool openFile(const QString& path);
    // What became of the report of the program that ended last.
    void showReportLine(const QString& line);

private:
    void newProgram();
    void open();
    void save();
    void start();
    void tableEdited();
    void runnerChanged();
    void runnerHappened(const program::Event& event);
    void showStartedElsewhere();
    void showPlan();
    void showProgress();
    // The table's program, or the operator told why there is none.
    std::optional<program::Program> checkedProgram();
    QString programName() const;
    // The title names what the table shows.
    void showTitle();
    QPushButton* addButton(const QString& name, const QString& caption);

    ProgramRunner& m_runner;
    const PumpedVolume& m_volume;
    Dialogs& m_dialogs;
    const RunExclusion& m_exclusion;

    StepTable* m_table;
    ProgramPreview* m_preview;
    QLabel* m_hint;
    QLabel* m_problem;
    QLabel* m_totals;
    QLabel* m_progress;
    QLabel* m_report;
    QCheckBox* m_keepRunning;
    QPushButton* m_new;
    QPushButton* m_open;
    QPushButton* m_save;
    QPushButton* m_start;
    QPushButton* m_pause;
    QPushButton* m_continue;
    QPushButton* m_stop;
    QTimer m_progressTimer;

    QString m_path;      // the file last opened or saved
    bool m_edited = false; // the table differs from m_path's contents
    bool m_starting = false; // 开始 of this window is starting the runner
    QString m_startedElsewhere; // who started the program the table shows, when not this window
    QString m_folder;
    std::optional<qint64> m_endedAtMs;
    bool m_stopped = false; // ended by a stop, not after its last step
};
