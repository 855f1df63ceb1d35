// The panel's own start-up, as its main() runs it, with the first paint reported.
#include "first_paint.h"
#include "panel/main_window.h"
#include "panel/panel_style.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The style the application has chosen, under the panel's own.
    QApplication::setStyle(new PanelStyle(QApplication::style()));
    QApplication::setApplicationName(QStringLiteral("duravel-panel"));
    MainWindow window;
    FirstPaint firstPaint(window);
    window.show();
    return QApplication::exec();
}
