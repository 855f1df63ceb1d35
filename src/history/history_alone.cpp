/*
 * Runs the history window on its own. It picks the named journal or else the newest one, loads it
 * into a model, hands the model to a window and runs the event loop. A missing or unreadable
 * journal prints one line to standard error and returns 1 before any window exists.
 */
#include "history/history_alone.h"

#include "history/history_model.h"
#include "history/history_window.h"
#include "history/load_journal.h"
#include "journal/journal_reader.h"
#include "platform/print_dialog.h"
#include "platform/qt_dialogs.h"
#include "platform/settings_file.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace history {
namespace {

int fail(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    return 1;
}

} // namespace

int runAlone(const QString& file)
{
    const QString path = file.isEmpty() ? journal::latestJournal() : file;
    if (path.isEmpty())
        return fail(QStringLiteral("没有运行记录：%1").arg(QDir::toNativeSeparators(journal::runsFolder())));
    QString error;
    std::unique_ptr<HistoryModel> model = loadJournal(path, &error);
    if (!model)
        return fail(QStringLiteral("运行记录无法读取：%1").arg(error));

    // Dialogs and settings are declared before the window, so they outlive it.
    QtDialogs dialogs(nullptr, &showPrintDialog);
    SettingsFile settings(SettingsFile::defaultPath());
    HistoryWindow window(nullptr, dialogs, settings);
    window.showLoaded(std::move(model), path);
    window.present();
    return QApplication::exec();
}

} // namespace history
