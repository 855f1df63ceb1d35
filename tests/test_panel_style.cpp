/*
 * Checks PanelStyle wrapped around a base style. Installing it must leave the application palette
 * as it was, a window with a menu bar must load no image-format plug-in, and the toolbar extension
 * icon must match Fusion's at every size and mode. Plug-ins are found by reading the process's
 * memory mappings from /proc/self/maps, so the plug-in test is skipped where that file cannot be
 * opened. The first slot relies on running first.
 */
#include "panel/panel_style.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// The image plug-ins this process has loaded so far, from the kernel's list of its mappings.
std::optional<QStringList> loadedImagePlugins()
{
    // Each mapping line whose path contains /imageformats/ yields the path, taken as the last
    // field after a space. A file mapped in several segments shows up more than once, hence the
    // duplicates removed. nullopt means the file could not be read, which is not the same as an
    // empty list.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            plugins << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
    plugins.removeDuplicates();
    return plugins;
}

} // namespace

class TestPanelStyle : public QObject {
    Q_OBJECT
private slots:
    // First: the Fusion style itself loads the plug-ins, and nothing unloads them.
    void menuBarLoadsNoImagePluginAndKeepsThePalette();
    void overflowArrowIsFusionsOwn_data();
    void overflowArrowIsFusionsOwn();
};

void TestPanelStyle::menuBarLoadsNoImagePluginAndKeepsThePalette()
{
    if (!loadedImagePlugins())
        QSKIP("no /proc/self/maps here");
    const QPalette before = QApplication::palette();
    // QApplication takes ownership of the style it is given; the current style is passed in to be
    // wrapped.
    QApplication::setStyle(new PanelStyle(QApplication::style()));
    QCOMPARE(QApplication::palette(), before);

    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("文件(F)"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The maps are read again after the window has been exposed, so any plug-in loaded while
    // drawing the menu bar would show up here.
    QCOMPARE(*loadedImagePlugins(), QStringList());
}

void TestPanelStyle::overflowArrowIsFusionsOwn_data()
{
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::addColumn<int>("size");
    // Six sizes, each in the normal and the disabled mode, twelve rows in all.
    for (const int size : {8, 12, 16, 24, 32, 48}) {
        QTest::addRow("normal %d", size) << QIcon::Normal << size;
        QTest::addRow("disabled %d", size) << QIcon::Disabled << size;
    }
}

void TestPanelStyle::overflowArrowIsFusionsOwn()
{
    QFETCH(QIcon::Mode, mode);
    QFETCH(int, size);
    // Two separate Fusion instances: the unique_ptr owns the one that gives the expected icon, and
    // the other is handed to PanelStyle.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    PanelStyle panel(QStyleFactory::create(QStringLiteral("fusion")));
    const QIcon expected = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon actual = panel.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);

    // The sizes offered and the rendered pixels must both match, so a different icon of the same
    // size would still fail.
    QCOMPARE(actual.availableSizes(mode), expected.availableSizes(mode));
    QCOMPARE(actual.availableSizes(), expected.availableSizes());
    QCOMPARE(actual.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());
}

QTEST_MAIN(TestPanelStyle)
#include "test_panel_style.moc"
