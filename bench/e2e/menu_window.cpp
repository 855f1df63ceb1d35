// The yardstick for the panel's start-up: a window laid out around a menu bar of the panel's
// captions in its Song face, under its style. Such a window must read the font configuration
// and measure Chinese text before it has a size, as the panel must; what the panel takes beyond
// it is what the panel's own content costs.
#include "artwork/fonts.h"
#include "first_paint.h"
#include "panel/panel_style.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(new PanelStyle(QApplication::style()));
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    for (const char* caption : {"文件(F)", "定时(T)", "泵(O)", "设定(S)"})
        bar->addMenu(QString::fromUtf8(caption));
    bar->addAction(QStringLiteral("通信"));
    bar->addMenu(QStringLiteral("帮助(H)"));
    bar->setFont(inSongFace(bar->font()));
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    window.resize(727, 522);
    FirstPaint firstPaint(window);
    window.show();
    return QApplication::exec();
}
