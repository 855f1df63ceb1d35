/*
 * Checks three things about the about window. It shows the facts it is handed, each in a label
 * named after that fact. The facts of the running program point at the standard data, settings and
 * documentation places. And the help menu's about item opens a single window however often it is
 * chosen. The labels are found by object name, so renaming one breaks these tests.
 */
#include "panel/about_window.h"
#include "panel/main_window.h"
#include "platform/settings_file.h"
#include "records/record_file.h"
#include "support/fake_dialogs.h"
#include "support/menu_bar.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QtTest>

class TestAboutWindow : public QObject {
    Q_OBJECT
private slots:
    void showsWhatItIsGiven();
    void toldWhereThisProgramKeepsItsFiles();
    void opensOnceFromTheHelpMenu();
};

void TestAboutWindow::showsWhatItIsGiven()
{
    // Each made-up fact differs from the others, so a label that shows the wrong fact fails the
    // comparison.
    const AboutFacts facts{"9.8.7", "licence text", "/records/mytext.txt", "/data/duravel-panel/runs",
                           "/config/duravel-panel/duravel-panel.conf", "/usr/share/doc/duravel-panel/README.md"};
    AboutWindow window(facts);

    QCOMPARE(window.windowTitle(), QStringLiteral("关于"));
    const QList<std::pair<const char*, QString>> shown{
        {"version", facts.version},       {"licence", facts.licence}, {"recordFile", facts.recordFile},
        {"journalFolder", facts.journalFolder}, {"settingsFile", facts.settingsFile}, {"readme", facts.readme}};
    // Each label is looked up by object name, and a missing label fails with that name as the
    // message.
    for (const auto& [name, text] : shown) {
        auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        QCOMPARE(label->text(), text);
    }
}

void TestAboutWindow::toldWhereThisProgramKeepsItsFiles()
{
    const AboutFacts facts = AboutFacts::ofThisProgram();

    // The version must be exactly three dot-separated numbers.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(facts.version).hasMatch());
    QVERIFY(facts.licence.contains(QStringLiteral("GPL-3.0-or-later")));
    // Every path is expected in the platform's native separators.
    QCOMPARE(facts.recordFile, QDir::toNativeSeparators(defaultRecordPath()));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The journal folder is duravel-panel/runs under the generic writable data location.
    QCOMPARE(facts.journalFolder, QDir::toNativeSeparators(data + QStringLiteral("/duravel-panel/runs")));
    QCOMPARE(facts.settingsFile, QDir::toNativeSeparators(SettingsFile::defaultPath()));
    // Installed programs sit in <prefix>/bin, their documents in <prefix>/share/doc/<name>.
    const QString prefix = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    QCOMPARE(facts.readme, QDir::toNativeSeparators(prefix + QStringLiteral("/share/doc/duravel-panel/README.md")));
}

void TestAboutWindow::opensOnceFromTheHelpMenu()
{
    FakeDialogs dialogs;
    MainWindow window(&dialogs);

    // barEntry finds the help entry on the menu bar. That entry must carry a menu with the same
    // object name and must be enabled.
    QAction* help = barEntry(window, "help");
    QVERIFY(help && help->menu());
    QCOMPARE(help->menu()->objectName(), QStringLiteral("help"));
    QVERIFY(help->isEnabled());
    auto* about = help->menu()->findChild<QAction*>(QStringLiteral("about"));
    QVERIFY(about);
    QCOMPARE(about->text(), QStringLiteral("关于"));

    // The item is chosen twice, and the second choice must not open another window.
    about->trigger();
    about->trigger();
    const QList<AboutWindow*> shown = window.findChildren<AboutWindow*>();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first()->isVisible());
    QCOMPARE(shown.first()->windowTitle(), QStringLiteral("关于"));
    // The version label of the opened window matches the running program's own facts.
    QCOMPARE(shown.first()->findChild<QLabel*>(QStringLiteral("version"))->text(), AboutFacts::ofThisProgram().version);
}

QTEST_MAIN(TestAboutWindow)
#include "test_about_window.moc"
