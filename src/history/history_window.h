#pragma once

#include "history/report_actions.h"
#include "platform/last_folder.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class Dialogs;
class HistoryModel;
class HistoryPlot;
class JournalWriter;
class SettingsFile;
class QLabel;
class QMouseEvent;
class QPushButton;

// The history window ("运行曲线"): the live run, or a journal opened from disk, on a zoomable
// chart that follows the newest ten minutes while "跟随" is on; saves the chart as a picture and
// the span in view as CSV, and says under the chart where the file went. Its file choosers
// start in the folder last used.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // The span "跟随" keeps in view, in seconds.
    static constexpr double kFollowSeconds = 600;

    // live: the session's history, or nothing when the window is used alone.
    HistoryWindow(HistoryModel* live, Dialogs& dialogs, SettingsFile& settings, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // The file the live run is written to, for the title of its pictures.
    void setLiveJournal(JournalWriter* writer) { m_liveJournal = writer; }

    // Shown, raised and activated: the one window, however often it is chosen.
    void present();
    // Shows a journal read from path ("打开…" after its file was read): the whole of it, not followed.
    void showLoaded(std::unique_ptr<HistoryModel> model, const QString& path);

    const HistoryModel* shownModel() const { return m_shown; }
    HistoryPlot& plot() { return *m_plot; }
    bool isFollowing() const;

    // The operator's commands, as the window's buttons run them.
    void setFollowing(bool on);
    void showWholeRun();
    void openJournal();
    void showLiveRun();
    void savePicture();
    void exportCsv();
    // The run report of the span in view: saved as a PDF, or printed.
    void saveReport();
    void printReport();

private:
    void showModel(const HistoryModel* model);
    void scheduleRefresh();
    void refresh();
    void followNewest();
    void clockTick();
    void showReadout(QMouseEvent* event);
    QPushButton* addButton(const char* name, const QString& caption);
    QString startFolder(const QString& fallback);
    QString suggestedPath(const QString& suffix);
    void saved(const QString& what, const QString& path);
    // The journal shown and the span in view; the live journal written out first.
    history::ReportSpan reportSpan();

    HistoryModel* m_live;
    Dialogs& m_dialogs;
    LastFolder m_lastFolder;
    JournalWriter* m_liveJournal = nullptr;
    std::unique_ptr<HistoryModel> m_loaded;
    QString m_loadedPath;
    const HistoryModel* m_shown = nullptr;
    QMetaObject::Connection m_growth;
    QTimer m_refresh;
    // While the live line is down nothing arrives; this carries the live run on to now.
    QTimer m_clock;
    HistoryPlot* m_plot;
    QWidget* m_bar;
    QPushButton* m_follow;
    QPushButton* m_liveRun;
    QLabel* m_source;
    QLabel* m_readout;
    // Where the last file went, or what the settings could not keep: news, not a failure.
    QLabel* m_status;
};
