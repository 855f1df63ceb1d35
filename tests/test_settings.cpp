/*
 * Tests for SettingsFile and LastFolder, each run on a fresh temporary folder that init creates
 * before every test function and data row. Reads go through value<T>, which takes a key, a default
 * and a rule that turns the stored text into an optional value. The result carries the value and,
 * when the rule refused the text, that text as rejected. setValue returns nullopt on success or a
 * message on failure. A second SettingsFile opened on the same path stands for the next run.
 */
#include "platform/last_folder.h"
#include "platform/settings_file.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A rule of the kind later settings have: a whole number from 1 to 10.
std::optional<int> oneToTen(const QString& text)
{
    // toInt fails on letters and on empty text, so ok stays false and nullopt comes back; "11"
    // parses but fails the range, while "7" gives 7.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 1 && value <= 10 ? std::optional<int>(value) : std::nullopt;
}

// Accepts every text, so string settings never report a rejected value.
std::optional<QString> anyText(const QString& text)
{
    return text;
}

// Opening WriteOnly truncates any existing file; the test fails if the file cannot be opened or if
// fewer bytes than given are written.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A missing file reads as an empty array, so a before-and-after comparison also works when no file
// was ever made.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void defaultPathFollowsXdgConfigHome_data();
    void defaultPathFollowsXdgConfigHome();
    void valuesAreReadByTheirRule_data();
    void valuesAreReadByTheirRule();
    void valuesWrittenAreThereForTheNextRun();
    void aFileThatCannotBeWrittenIsTold();
    void aMalformedFileIsWrittenAfresh();
    void choosersStartInTheLastFolderWhileItIsThere_data();
    void choosersStartInTheLastFolderWhileItIsThere();

private:
    // Held by pointer so that init can replace it for every test; each QTemporaryDir removes its
    // folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies in a subfolder that does not exist yet, so any write has to create that folder.
    QString m_path;
};

void SettingsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("duravel-panel/duravel-panel.conf"));
}

void SettingsTest::defaultPathFollowsXdgConfigHome_data()
{
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("expected");
    // The expected path when XDG_CONFIG_HOME gives nothing usable: the .config folder under home.
    const QString home = QDir::home().filePath(QStringLiteral(".config/duravel-panel/duravel-panel.conf"));
    QTest::newRow("set") << QByteArray("/srv/config") << "/srv/config/duravel-panel/duravel-panel.conf";
    QTest::newRow("unset") << QByteArray() << home;
    // A relative value is treated as if the variable were unset.
    QTest::newRow("relative, which the rule ignores") << QByteArray("config") << home;
}

void SettingsTest::defaultPathFollowsXdgConfigHome()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Puts the variable back when the row ends, even if the comparison fails and returns early.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", saved); });
    // An empty column value stands for an unset variable.
    if (configHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
    QCOMPARE(SettingsFile::defaultPath(), expected);
}

void SettingsTest::valuesAreReadByTheirRule_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("value");
    // A null QString means nothing was rejected; the empty but non-null "" in the empty row means
    // an empty stored text was rejected.
    QTest::addColumn<QString>("rejected");
    QTest::newRow("no file") << QByteArray() << 5 << QString();
    QTest::newRow("no such key") << QByteArray("[alarms]\nother=3\n") << 5 << QString();
    QTest::newRow("kept") << QByteArray("[alarms]\nlevel=7\n") << 7 << QString();
    QTest::newRow("blanks around") << QByteArray("[alarms]\nlevel = 8 \n") << 8 << QString();
    QTest::newRow("out of range") << QByteArray("[alarms]\nlevel=11\n") << 5 << "11";
    QTest::newRow("no number") << QByteArray("[alarms]\nlevel=high\n") << 5 << "high";
    QTest::newRow("empty") << QByteArray("[alarms]\nlevel=\n") << 5 << "";
    // The rejected text is expected as "1,2", so the rule must be given the whole value and not
    // only its first item.
    QTest::newRow("commas, read as a list") << QByteArray("[alarms]\nlevel=1,2\n") << 5 << "1,2";
}

void SettingsTest::valuesAreReadByTheirRule()
{
    QFETCH(QByteArray, file);
    QFETCH(int, value);
    QFETCH(QString, rejected);
    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        // Adds an unrelated section so the test can show that reading leaves the rest of the file
        // alone.
        writeFile(m_path, file + "[other]\nkept=yes\n");
    }
    SettingsFile settings(m_path);
    const auto read = settings.value<int>(QStringLiteral("alarms/level"), 5, oneToTen);
    QCOMPARE(read.value, value);
    // Compares against isNull rather than isEmpty, so an empty rejection is told apart from no
    // rejection.
    QCOMPARE(read.rejected.has_value(), !rejected.isNull());
    if (read.rejected)
        QCOMPARE(*read.rejected, rejected);
    // A rejected value stays in the file for the person to fix, and is told again at the next
    // start; the rest of the file stays too.
    const QByteArray before = fileBytes(m_path);
    // Equal bytes show that reading never rewrote the file; in the no-file row both reads are
    // empty, so reading also creates no file.
    SettingsFile again(m_path);
    const auto reread = again.value<int>(QStringLiteral("alarms/level"), 5, oneToTen);
    QCOMPARE(reread.value, value);
    QCOMPARE(reread.rejected, read.rejected);
    QCOMPARE(fileBytes(m_path), before);
    if (!file.isEmpty())
        QCOMPARE(again.value<QString>(QStringLiteral("other/kept"), QString(), anyText).value, QStringLiteral("yes"));
}

void SettingsTest::valuesWrittenAreThereForTheNextRun()
{
    // Commas, quotes, an equals sign and Han characters, as a folder name may have them.
    const QString text = QStringLiteral("/home/op/数据, 2026 \"a=b\"; c");
    // Only setValue can have made the file, its missing folder included.
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(SettingsFile(m_path).setValue(QStringLiteral("folders/last"), text), std::nullopt);
    // Written at once, in the INI form the README shows, folder made as needed.
    QVERIFY(fileBytes(m_path).startsWith("[folders]\nlast="));
    SettingsFile next(m_path);
    QCOMPARE(next.value<QString>(QStringLiteral("folders/last"), QString(), anyText).value, text);
}

void SettingsTest::aFileThatCannotBeWrittenIsTold()
{
    // Its folder would have to be where a file is.
    writeFile(m_dir->filePath(QStringLiteral("file")), "x");
    // The folder cannot be made, because a plain file already has the name "file".
    const QString path = m_dir->filePath(QStringLiteral("file/duravel-panel.conf"));
    SettingsFile settings(path);
    // The expected message ends with the path in native separators.
    QCOMPARE(settings.setValue(QStringLiteral("folders/last"), QStringLiteral("/tmp")),
             QStringLiteral("设置文件无法写入：%1").arg(QDir::toNativeSeparators(path)));
}

void SettingsTest::aMalformedFileIsWrittenAfresh()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
    // The first header has no closing bracket; the key after the valid [alarms] header must still
    // read as 3.
    writeFile(m_path, "[folders\nlast=/x\n[alarms]\nlevel=3\n");
    SettingsFile settings(m_path);
    QCOMPARE(settings.value<int>(QStringLiteral("alarms/level"), 5, oneToTen).value, 3);
    QCOMPARE(settings.setValue(QStringLiteral("folders/last"), QStringLiteral("/y")), std::nullopt);
    QCOMPARE(SettingsFile(m_path).value<QString>(QStringLiteral("folders/last"), QString(), anyText).value,
             QStringLiteral("/y"));
}

void SettingsTest::choosersStartInTheLastFolderWhileItIsThere_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("startsThere");
    QTest::addColumn<bool>("told");
    // FOLDER is replaced with the temporary folder path before the row is used.
    QTest::newRow("none yet") << QString() << false << false;
    QTest::newRow("a folder") << "FOLDER" << true << false;
    // A stick pulled out may come back with it.
    QTest::newRow("a folder gone") << "FOLDER/gone" << false << false;
    // A relative path both falls back and produces a notice.
    QTest::newRow("relative, edited in") << "some/folder" << false << true;
}

void SettingsTest::choosersStartInTheLastFolderWhileItIsThere()
{
    QFETCH(QString, stored);
    QFETCH(bool, startsThere);
    QFETCH(bool, told);
    stored.replace(QLatin1String("FOLDER"), m_dir->path());
    SettingsFile settings(m_path);
    // An empty stored value writes nothing, so the key stays absent.
    if (!stored.isEmpty())
        QCOMPARE(settings.setValue(QLatin1String(LastFolder::kKey), stored), std::nullopt);

    const QString fallback = m_dir->filePath(QStringLiteral("fallback"));
    std::optional<QString> notice;
    // startIn returns the stored text only when it is used; in every other row it returns the
    // fallback.
    QCOMPARE(LastFolder(settings).startIn(&notice, fallback), startsThere ? stored : fallback);
    QCOMPARE(notice.has_value(), told);
    if (notice)
        QCOMPARE(*notice, QStringLiteral("last=%1：不是绝对路径，使用默认值 无（从文档文件夹开始）").arg(stored));
    // What start-up tells of it is the same line; whatever it is, the file keeps it.
    QCOMPARE(LastFolder::problem(settings), notice);
    // Neither startIn nor problem removes the key, whatever it holds.
    QCOMPARE(fileBytes(m_path).contains("last="), !stored.isEmpty());
}

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
