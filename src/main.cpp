#include "app/command_line.h"
#include "app/display_check.h"
#include "app/program.h"
#include "panel/main_window.h"
#include "panel/panel_style.h"
#include "panel/plot_windows.h"
#include "platform/qt_translation.h"
#include "platform/settings_file.h"
#include "report/report_command.h"
#include "platform/stop_signals.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Answered before the toolkit starts: --help and --version need no display, and without one
    // the toolkit would abort.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto parsed = parseCommandLine(arguments);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed)) {
        std::fputs(exit->text.toLocal8Bit().constData(), exit->status == 0 ? stdout : stderr);
        return exit->status;
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    if (line.report) {
        // A report needs fonts, never a screen: it is made the same way on a machine without one.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        SettingsFile settings(SettingsFile::defaultPath());
        return report::runReportCommand({*line.report, line.reportOutput, line.reportFromMs, line.reportToMs,
                                         QStringLiteral("%1 %2").arg(QString::fromLatin1(program::kName),
                                                                     QString::fromLatin1(program::kVersion))},
                                        settings);
    }
    if (!hasDisplay(line, QProcessEnvironment::systemEnvironment())) {
        std::fputs(kNoDisplayMessage, stderr);
        return 1;
    }

    QApplication app(argc, argv);
    // The window speaks Chinese; Qt's own buttons and dialogs should too.
    if (!installQtTranslation(app))
        std::fputs("duravel-panel: Qt's Chinese texts (qtbase_zh_CN) are not installed; its buttons stay English\n", stderr);
    // The style the application has chosen, under the panel's own.
    QApplication::setStyle(new PanelStyle(QApplication::style()));
    QApplication::setApplicationName(QString::fromLatin1(program::kName));
    QApplication::setApplicationVersion(QString::fromLatin1(program::kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.duravel.Panel"));
    if (line.history) {
        const std::variant<PlotModule*, QString> plots = plotmodule::module();
        if (const QString* why = std::get_if<QString>(&plots)) {
            std::fprintf(stderr, "%s\n", qPrintable(*why));
            return 1;
        }
        return std::get<PlotModule*>(plots)->historyAlone(line.historyFile.value_or(QString()));
    }
    MainWindow window;
    // Ended from outside, the panel takes its close path rather than stopping mid-write.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::received, &window, &MainWindow::endBySignal);
    window.show();
    window.startRemote({line.mqttUrl, line.mqttName, line.mqttCaFile, line.mqttControl});
    // As the port prompt's answer, once the window is up: a failure is told in the same box.
    if (line.port)
        QTimer::singleShot(0, &window, [&window, port = *line.port] { window.openPort(port); });
    return QApplication::exec();
}
