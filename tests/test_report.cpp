#include "journal/line_format.h"
#include "journal/local_time.h"
#include "report/read_report.h"
#include "report/report_chart.h"
#include "report/report_pdf.h"
#include "support/pdf_tool.h"
#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

// 2026-03-01 10:00:00 UTC; the journal's local time is eight hours ahead.
constexpr qint64 kStart = 1'772'359'200'000;
constexpr int kOffset = 8 * 3600;

qint64 at(double seconds)
{
    return kStart + qint64(seconds * 1000);
}

// A journal line at a second of the run: its columns after the time.
QByteArray line(double seconds, const char* rest)
{
    QByteArray time(journal::kIsoTimeLength, '\0');
    journal::writeIsoTime(at(seconds), kOffset, time.data());
    return time + ',' + rest + '\n';
}

// A run of three minutes: the pump started, the line lost and back (the program held meanwhile),
// a two-step program with a ramp, a high-pressure alarm, stopped; a torn line at its end.
QByteArray runJournal()
{
    return QByteArray(journal::kHeader) + '\n'
           + line(0, "session,,user,,lab（Li Lei）") + line(0, "session,,host,,bench-1")
           + line(0, "session,,version,,1.2.0") + line(0, "link,,opened,,/dev/ttyUSB0")
           + line(0, "session,,device,,0403:6001 A10K")
           + line(1, "reply,00,N,0.5,Q00N00.5Y")
           + line(2, "sent,00,L,10,Q00L10.0Y") + line(3, "reply,00,L,10,Q00L10.0Y")
           + line(4, "sent,00,P,1.5,Q00P01.5Y") + line(5, "reply,00,P,1,Q00P01.0Y")
           + line(6, "sent,00,R,,Q00R0000Y")
           + line(10, "reply,00,N,1,Q00N01.0Y") + line(20, "reply,00,N,2,Q00N02.0Y")
           + line(30, "program,,start,,ramp.csv") + line(30, "program,,step,1,\"1,20,,ramp\"")
           + line(40, "link,,lost,,/dev/ttyUSB0: gone") + line(40, "program,,hold,1,lost")
           + line(50, "link,,back,,/dev/ttyUSB0") + line(50, "program,,continue,1,")
           + line(60, "reply,00,L,15,Q00L15.0Y")
           + line(70, "reply,00,N,1.2,Q00N01.2Y") + line(80, "reply,00,N,1.4,Q00N01.4Y")
           + line(100, "program,,step,2,\"0.5,5,1.2,step\"") + line(105, "reply,00,N,1.9,Q00N01.9Y")
           + line(110, "alarm,,high,1.9,压力过高") + line(115, "alarm_acknowledged,,high,1.9,压力过高")
           + line(120, "alarm_cleared,,high,,压力过高") + line(130, "program,,finished,,")
           + line(140, "sent,00,S,,Q00S0000Y") + line(150, "reply,00,N,0.2,Q00N00.2Y")
           + line(160, "sent,00,P,1.2,Q00P01.2Y") + line(161, "reply,00,P,1.2,Q00P01.2Y")
           + line(170, "quit,,close,,泵：停止");
}

QString writeJournal(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("2026-03-01T18-00-00.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// A program of many steps, to carry the step table over pages.
QByteArray longProgramJournal(int steps)
{
    QByteArray text = QByteArray(journal::kHeader) + '\n' + line(0, "link,,opened,,/dev/pts/4")
                      + line(0, "program,,start,,long.csv");
    for (int i = 1; i <= steps; ++i)
        text += line(i * 60 - 60, QByteArray("program,,step,") + QByteArray::number(i) + ",\"1," + QByteArray::number(i % 50)
                                      + ",,step\"");
    return text + line(steps * 60, "program,,finished,,");
}

const report::Made kMade{{at(200), kOffset}, QStringLiteral("office-2"), QStringLiteral("duravel-panel 9.8.7")};

// The text of a PDF, each page's on its own (pdftotext ends a page with a form feed).
QStringList pdfPages(const QString& path)
{
    const std::optional<QString> text = pdfTool("pdftotext", {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!text)
        return {};
    QStringList pages = text->split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A field of pdfinfo's answer ("Title", "Pages", ...).
QString pdfInfo(const QString& path, const QString& field, const QStringList& more = {})
{
    const std::optional<QString> info = pdfTool("pdfinfo", more + QStringList{path});
    const QRegularExpression row(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = row.match(info.value_or(QString()));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

struct Ran {
    int status = -1;
    QString out;
    QString err;
};

// The real panel with arguments, settings in config (its [report] folder inside the test's folder).
Ran runPanel(const QStringList& arguments, const QString& config)
{
    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // it chooses offscreen itself
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    panel.setProcessEnvironment(environment);
    panel.start(testpaths::panel(), arguments);
    if (!panel.waitForFinished(60000))
        return {};
    return {panel.exitStatus() == QProcess::NormalExit ? panel.exitCode() : -1,
            QString::fromLocal8Bit(panel.readAllStandardOutput()), QString::fromLocal8Bit(panel.readAllStandardError())};
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void wholeRunFromItsJournal();
    void spanLeavesOutWhatLiesOutside();
    void unreadableJournalsRefused_data();
    void unreadableJournalsRefused();
    void pdfReadsBackAsTheRun();
    void longTablesContinueOnNumberedPages();
    void commandLineMakesTheReport();
};

void TestReport::wholeRunFromItsJournal()
{
    QTemporaryDir dir;
    const QByteArray whole = runJournal();
    const QString path = writeJournal(dir, whole + line(171, "reply,00,N").chopped(1));
    QString error;
    const auto content = report::readReport({path, std::nullopt, std::nullopt, 170}, &error);
    QVERIFY2(content, qPrintable(error));

    QCOMPARE(content->head.user, QStringLiteral("lab（Li Lei）"));
    QCOMPARE(content->head.host, QStringLiteral("bench-1"));
    QCOMPARE(content->head.version, QStringLiteral("1.2.0"));
    QCOMPARE(content->head.devices, QStringList{QStringLiteral("/dev/ttyUSB0（0403:6001 A10K）")});

    // Commanded to run from 6 s until the loss at 40 s; unknown from there until the stop.
    const report::Summary& s = content->summary;
    QCOMPARE(s.start.ms, at(0));
    QCOMPARE(s.end.ms, at(170));
    QCOMPARE(s.end.utcOffsetSeconds, kOffset);
    QCOMPARE(s.runningMs, 34'000);
    QCOMPARE(s.unknownMs, 100'000);
    QCOMPARE(s.lineDownCount, 1);
    QCOMPARE(s.lineDownMs, 10'000);
    QVERIFY(std::abs(s.volumeMl - 34.0 * 10 / 60) < 1e-9);
    // The readings that stood while it ran: 0.5 from 6 s, 1 from 10 s, 2 from 20 s until 40 s.
    QCOMPARE(s.pressureMin, 0.5);
    QCOMPARE(s.pressureMax, 2.0);
    QVERIFY(s.pressureMean && std::abs(*s.pressureMean - 52.0 / 34) < 1e-9);

    const report::SetValues& v = content->setValues;
    QCOMPARE(v.flowWritten, 1);
    QCOMPARE(v.flowConfirmed, 1);
    QCOMPARE(v.pressureWritten, 2);
    QCOMPARE(v.pressureConfirmed, 1);
    QCOMPARE(v.unconfirmed.size(), 1u);
    QCOMPARE(v.unconfirmed[0].at.ms, at(4));
    QCOMPARE(v.unconfirmed[0].letter, 'P');
    QCOMPARE(v.unconfirmed[0].value, 1.5);

    QCOMPARE(content->programs.size(), 1u);
    const report::ProgramRun& run = content->programs[0];
    QCOMPARE(run.name, QStringLiteral("ramp.csv"));
    QCOMPARE(run.ending, QStringLiteral("完成"));
    QCOMPARE(run.steps.size(), 2u);
    const report::StepRow& ramp = run.steps[0];
    QCOMPARE(ramp.plannedStart.ms, at(30));
    QCOMPARE(ramp.start.ms, at(30));
    QCOMPARE(ramp.end->ms, at(100));
    QCOMPARE(ramp.heldMs, 10'000);
    QCOMPARE(ramp.holdCauses, QStringList{QStringLiteral("lost")});
    QVERIFY(ramp.ramp);
    QCOMPARE(ramp.flowFrom, 10.0);
    QCOMPARE(ramp.flowTo, 20.0);
    QCOMPARE(ramp.confirmedFlow, 15.0);
    QCOMPARE(ramp.pressureLimit, std::nullopt);
    QCOMPARE(ramp.pressureMin, 1.2);
    QCOMPARE(ramp.pressureMax, 1.4);
    QVERIFY(std::abs(ramp.volumeMl - 10.0 * 10 / 60) < 1e-9);
    const report::StepRow& second = run.steps[1];
    QCOMPARE(second.number, 2);
    QCOMPARE(second.plannedStart.ms, at(90));
    QCOMPARE(second.minutes, 0.5);
    QCOMPARE(second.end->ms, at(130));
    QVERIFY(!second.ramp);
    QCOMPARE(second.flowFrom, 5.0);
    QCOMPARE(second.pressureLimit, 1.2);
    QCOMPARE(second.pressureMax, 1.9);
    QCOMPARE(second.volumeMl, 0.0);

    QCOMPARE(content->alarms.size(), 1u);
    const report::AlarmRow& alarm = content->alarms[0];
    QCOMPARE(alarm.raised.ms, at(110));
    QCOMPARE(alarm.kind, QByteArray("high"));
    QCOMPARE(alarm.message, QStringLiteral("压力过高"));
    QCOMPARE(alarm.acknowledged->ms, at(115));
    QCOMPARE(alarm.cleared->ms, at(120));

    // The plan stands still while held and goes on by the time held; a break after the program.
    const std::vector<report::Point>& plan = content->panes.plan;
    QCOMPARE(plan.size(), 7u);
    QCOMPARE(plan[1].ms, at(40));
    QVERIFY(std::abs(plan[1].value - (10 + 10.0 * 10 / 60)) < 1e-9);
    QCOMPARE(plan[2].value, plan[1].value);
    QCOMPARE(plan[3].ms, at(100));
    QCOMPARE(plan[3].value, 20.0);
    QCOMPARE(plan[4].value, 5.0);
    QVERIFY(std::isnan(plan[6].value));
    // One column a second: the reading at 10 s in column 10.
    QCOMPARE(content->panes.pressure.size(), 170u);
    QVERIFY(content->panes.pressure[10].any);
    QCOMPARE(content->panes.pressure[10].max, 1.0f);
    QVERIFY(!content->panes.pressure[11].any);
    // The line lost at 40 s breaks the pressure line before the next reading.
    QVERIFY(!content->panes.pressure[20].breakBefore);
    QVERIFY(content->panes.pressure[70].breakBefore);
    QVERIFY(!content->panes.pressure[80].breakBefore);
    QCOMPARE(content->panes.setFlow.back().value, 15.0);

    // The bytes up to the torn line, and their hash.
    QCOMPARE(content->journal.fileName, QStringLiteral("2026-03-01T18-00-00.csv"));
    QCOMPARE(content->journal.bytes, whole.size());
    QCOMPARE(content->journal.sha256, QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex());
}

void TestReport::spanLeavesOutWhatLiesOutside()
{
    QTemporaryDir dir;
    const QByteArray whole = runJournal();
    const QString path = writeJournal(dir, whole);
    QString error;
    const auto content = report::readReport({path, at(101), at(125), 24}, &error);
    QVERIFY2(content, qPrintable(error));
    const report::Summary& s = content->summary;
    QCOMPARE(s.start.ms, at(101));
    QCOMPARE(s.end.ms, at(125));
    QCOMPARE(s.runningMs, 0);
    QCOMPARE(s.unknownMs, 24'000);
    QCOMPARE(s.lineDownCount, 0);
    QCOMPARE(content->setValues.flowWritten + content->setValues.pressureWritten, 0);
    // The program reaches in with its second step only; the alarm lies inside.
    QCOMPARE(content->programs.size(), 1u);
    QCOMPARE(content->programs[0].steps.size(), 1u);
    QCOMPARE(content->programs[0].steps[0].number, 2);
    QCOMPARE(content->alarms.size(), 1u);
    // What stood at the span's start opens the set values' steps.
    QCOMPARE(content->panes.setFlow.front().ms, at(101));
    QCOMPARE(content->panes.setFlow.front().value, 15.0);
    // The whole file is named, whatever the span.
    QCOMPARE(content->journal.bytes, whole.size());
}

void TestReport::unreadableJournalsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("missing.csv (");
    QTest::newRow("not a journal") << QByteArray("a,b\n1,2\n") << QStringLiteral("不是运行记录");
    QTest::newRow("the header alone") << QByteArray(journal::kHeader) + '\n' << QStringLiteral("中没有记录");
}

void TestReport::unreadableJournalsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = bytes.isEmpty() ? dir.filePath(QStringLiteral("missing.csv")) : writeJournal(dir, bytes);
    QString error;
    QVERIFY(!report::readReport({path, std::nullopt, std::nullopt, 10}, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestReport::pdfReadsBackAsTheRun()
{
    QTemporaryDir dir;
    const QByteArray whole = runJournal();
    QString error;
    const auto content = report::readReport({writeJournal(dir, whole), std::nullopt, std::nullopt, report::kChartColumns}, &error);
    QVERIFY2(content, qPrintable(error));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(report::writeReportPdf(pdf, *content, kMade), std::nullopt);
    const QStringList pages = pdfPages(pdf);
    if (pages.isEmpty())
        QSKIP("poppler-utils are not installed");
    const QString text = pages.join(QString());
    // The head as the journal tells it, and who made the report.
    QVERIFY(text.contains(QStringLiteral("运行报告")));
    QVERIFY(text.contains(QStringLiteral("计算机 bench-1，面板版本 1.2.0，操作人 lab（Li Lei）")));
    QVERIFY(text.contains(QStringLiteral("/dev/ttyUSB0（0403:6001 A10K）")));
    QVERIFY(text.contains(QStringLiteral("2026-03-01 18:03:20 +08:00，计算机 office-2，duravel-panel 9.8.7")));
    QVERIFY(text.contains(QStringLiteral("2026-03-01 18:00:00 +08:00")));
    QVERIFY(text.contains(QStringLiteral("约 5.67 ml（估算）")));
    QVERIFY(text.contains(QStringLiteral("1 次，共 0:00:10")));
    // The step table against the program: planned and actual times, the hold, the flows.
    const QRegularExpression ramp(QStringLiteral("\\b1\\s+18:00:30\\s+1\\s+18:00:30\\s+18:01:40\\s+0:00:10 lost\\s+10 → 20\\s+15\\s+—"));
    QVERIFY2(ramp.match(text).hasMatch(), qPrintable(text));
    const QRegularExpression second(QStringLiteral("\\b2\\s+18:01:30\\s+0.5\\s+18:01:40\\s+18:02:10\\s+—\\s+5\\s+—\\s+1.2\\s+1.9～1.9"));
    QVERIFY2(second.match(text).hasMatch(), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("程序 ramp.csv（2026-03-01 18:00:30 +08:00，完成）")));
    // The alarm row against the journal.
    const QRegularExpression alarm(QStringLiteral("18:01:50\\s+high\\s+压力过高\\s+18:01:55\\s+18:02:00"));
    QVERIFY2(alarm.match(text).hasMatch(), qPrintable(text));
    // The bytes named and their hash, as head -c N FILE | sha256sum checks them.
    QVERIFY(text.contains(QString::number(whole.size())));
    QVERIFY(text.contains(QString::fromLatin1(QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex())));
    // Each page's foot; the lines to sign on the last.
    for (int i = 0; i < pages.size(); ++i)
        QVERIFY(pages[i].contains(QStringLiteral("第 %1 页，共 %2 页").arg(i + 1).arg(pages.size())));
    for (const char* label : {"操作人：", "审核人：", "日期："})
        QVERIFY(pages.last().contains(QString::fromUtf8(label)));

    QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("运行报告 2026-03-01T18-00-00.csv"));
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Creator")), QStringLiteral("duravel-panel 9.8.7"));
    QVERIFY(pdfInfo(pdf, QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")));
    const std::optional<QString> meta = pdfTool("pdfinfo", {QStringLiteral("-meta"), pdf});
    // As an element or as an attribute, both of which XMP allows.
    QVERIFY(meta && QRegularExpression(QStringLiteral("pdfaid:part(>|=\\\")1")).match(*meta).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("pdfaid:conformance(>|=\\\")B")).match(*meta).hasMatch());
}

void TestReport::longTablesContinueOnNumberedPages()
{
    QTemporaryDir dir;
    QString error;
    const auto content =
        report::readReport({writeJournal(dir, longProgramJournal(120)), std::nullopt, std::nullopt, report::kChartColumns}, &error);
    QVERIFY2(content, qPrintable(error));
    QCOMPARE(content->programs[0].steps.size(), 120u);
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    QCOMPARE(report::writeReportPdf(pdf, *content, kMade), std::nullopt);
    const QStringList pages = pdfPages(pdf);
    if (pages.isEmpty())
        QSKIP("poppler-utils are not installed");
    QVERIFY(pages.size() >= 3);
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QString::number(pages.size()));
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY2(pages[i].contains(QStringLiteral("第 %1 页，共 %2 页").arg(i + 1).arg(pages.size())), qPrintable(pages[i]));
        // The column titles again at the top of each page the table continues on; the signatures last.
        if (i > 0)
            QVERIFY(pages[i].contains(QStringLiteral("计划开始")) || pages[i].contains(QStringLiteral("报警")));
        QCOMPARE(pages[i].contains(QStringLiteral("审核人：")), i == pages.size() - 1);
    }
    // Every step once, the last with its planned start two hours minus a minute in.
    const QString text = pages.join(QString());
    QVERIFY(QRegularExpression(QStringLiteral("\\b120\\s+19:59:00\\s+1\\s+19:59:00\\s+20:00:00")).match(text).hasMatch());
    QVERIFY(text.contains(QStringLiteral("无")));
}

void TestReport::commandLineMakesTheReport()
{
    QTemporaryDir dir;
    const QByteArray whole = runJournal();
    const QString journal = writeJournal(dir, whole);
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString folder = dir.filePath(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(config + QStringLiteral("/duravel-panel")));
    QFile settings(config + QStringLiteral("/duravel-panel/duravel-panel.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[report]\nfolder=" + folder.toUtf8() + "\n");
    settings.close();

    // Into the reports' folder, named by the journal; the path on standard output.
    Ran ran = runPanel({QStringLiteral("--report"), journal}, config);
    QCOMPARE(ran.status, 0);
    const QString made = QDir(folder).filePath(QStringLiteral("运行报告-2026-03-01T18-00-00.pdf"));
    QCOMPARE(ran.out, made + QLatin1Char('\n'));
    QVERIFY(QFile::exists(made));

    // A span and a file of its own.
    const QString output = dir.filePath(QStringLiteral("span.pdf"));
    ran = runPanel({QStringLiteral("--report"), journal, QStringLiteral("--output"), output, QStringLiteral("--from"),
                    QStringLiteral("2026-03-01T18:01:41.000+08:00"), QStringLiteral("--to"), QStringLiteral("2026-03-01T18:02:05.000+08:00")},
                   config);
    QCOMPARE(ran.status, 0);
    const QStringList pages = pdfPages(output);
    if (!pages.isEmpty()) {
        QVERIFY(pages[0].contains(QStringLiteral("2026-03-01 18:01:41 +08:00")));
        QVERIFY(!QRegularExpression(QStringLiteral("\\b1\\s+18:00:30")).match(pages[0]).hasMatch());
    }

    // A journal that cannot be read: one line naming it. A bad TIME: the usage.
    ran = runPanel({QStringLiteral("--report"), dir.filePath(QStringLiteral("none.csv"))}, config);
    // (Qt may warn of its environment on the same stream, on lines of its own.)
    QCOMPARE(ran.status, 1);
    const QStringList said = ran.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^duravel-panel: ")));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].contains(QStringLiteral("none.csv")), qPrintable(ran.err));
    ran = runPanel({QStringLiteral("--report"), journal, QStringLiteral("--from"), QStringLiteral("yesterday")}, config);
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.err.contains(QStringLiteral("--from: yesterday")), qPrintable(ran.err));
}

QTEST_MAIN(TestReport)
#include "test_report.moc"
