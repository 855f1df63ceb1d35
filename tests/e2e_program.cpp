// A time program end to end: the real window against the simulated pump, steps of a few seconds.

#include "events/frames.h"
#include "link/pump_link.h"
#include "support/journal_file.h"
#include "support/pdf_tool.h"
#include "support/test_home.h"
#include "support/window_rig.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString writeProgram(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("method.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text);
    return path;
}

void press(QWidget& window, const char* name)
{
    window.findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

} // namespace

class E2eProgram : public QObject {
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }
    void stepsAndRampGoOutAtTheirTimesAndStopEndsTheProgram();
    void pulledLineHoldsTheProgramAndItGoesOnWhenTheLineIsBack();

private:
    std::unique_ptr<TestHome> m_home;
};

void E2eProgram::stepsAndRampGoOutAtTheirTimesAndStopEndsTheProgram()
{
    const QString reports = m_home->dir.filePath(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(m_home->config() + QStringLiteral("/duravel-panel")));
    QFile settings(m_home->config() + QStringLiteral("/duravel-panel/duravel-panel.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[report]\nfolder=" + reports.toUtf8() + "\n");
    settings.close();
    {
        WindowRig rig;
        QVERIFY(rig.connect({}));
        // 3 s at 10 ml/min, a 3 s ramp to 20, then 20 s at 5: STOP ends it in the third step.
        const QString path = writeProgram(rig.dir, "minutes,flow_ml_min,pressure_MPa,mode\n"
                                                   "0.05,10,1.5,step\n"
                                                   "# up to 20 in a straight line\n"
                                                   "0.05,20,,ramp\n"
                                                   "\n"
                                                   "0.333,5,1.8,step\n");
        rig.choose("program");
        auto* window = rig.window.findChild<QWidget*>(QStringLiteral("programWindow"));
        QVERIFY(window && window->isVisible());
        rig.dialogs.answerFile(path);
        press(*window, "programOpen");
        QVERIFY2(rig.dialogs.messages.isEmpty(), qPrintable(rig.dialogs.messages.value(0).text));
        press(*window, "programStart");

        QTRY_VERIFY_WITH_TIMEOUT(PumpSim::commandsReceived(rig.log).size() >= 7, 15000);
        press(rig.window, "Cmds");
        QTRY_VERIFY_WITH_TIMEOUT(PumpSim::commandsReceived(rig.log).last().frame == frames::kStop, 5000);
        QTest::qWait(2000);

        const QList<PumpSim::LogEntry> sent = PumpSim::commandsReceived(rig.log);
        QByteArrayList frames;
        for (const PumpSim::LogEntry& entry : sent)
            frames << entry.frame;
        // Start: limit, flow, run; then the ramp, each change of its "00.0" text at least 1.5 s
        // after the last and its value that of the moment it went out (10.1 at 3.15 s when the
        // timer is punctual; a late timer writes the later value); the third step's limit and
        // flow where the ramp would have ended, its end value left out; then the operator's stop,
        // and nothing after it.
        QVERIFY2(frames.size() >= 7, frames.join(' ').constData());
        QCOMPARE(frames.mid(0, 3), (QByteArrayList{"Q00P01.5Y", "Q00L10.0Y", frames::kRun}));
        QCOMPARE(frames.mid(frames.size() - 3), (QByteArrayList{"Q00P01.8Y", "Q00L05.0Y", frames::kStop}));
        const double t0 = sent[0].seconds;
        const auto at = [&](qsizetype i) { return sent[i].seconds - t0; };
        const auto near = [&](qsizetype i, double planned) {
            return std::abs(at(i) - planned) < 0.7
                       ? QString()
                       : QStringLiteral("%1 at %2 s, planned %3 s").arg(QString::fromLatin1(frames[i])).arg(at(i)).arg(planned);
        };
        for (qsizetype i : {0, 1, 2})
            QVERIFY2(near(i, 0).isEmpty(), qPrintable(near(i, 0)));
        double last = 10.0;
        for (qsizetype i = 3; i < frames.size() - 3; ++i) {
            QVERIFY2(frames[i].startsWith("Q00L") && frames[i].endsWith('Y'), frames[i].constData());
            const double value = frames[i].mid(4, 4).toDouble();
            QVERIFY2(value > last && value < 20.0, frames[i].constData());
            const double planned = 3.0 + (value - 10.0) * 0.3;
            QVERIFY2(near(i, planned).isEmpty(), qPrintable(near(i, planned)));
            if (i > 3)
                QVERIFY2(at(i) - at(i - 1) > 1.4, qPrintable(near(i, planned)));
            last = value;
        }
        QVERIFY2(frames.size() > 7, "the ramp wrote nothing");
        for (qsizetype i : {frames.size() - 3, frames.size() - 2})
            QVERIFY2(near(i, 6).isEmpty(), qPrintable(near(i, 6)));
        QVERIFY(window->findChild<QAbstractButton*>(QStringLiteral("programStart"))->isEnabled());

        // The program's report, made by a child panel while the window goes on; its path the line.
        auto* reportLine = window->findChild<QLabel*>(QStringLiteral("programReport"));
        QTRY_VERIFY2_WITH_TIMEOUT(reportLine->text().endsWith(QStringLiteral(".pdf")), qPrintable(reportLine->text()), 60000);
        QVERIFY2(reportLine->text().startsWith(QDir::toNativeSeparators(reports)), qPrintable(reportLine->text()));
        const std::optional<QString> text = pdfTool("pdftotext", {QStringLiteral("-layout"), reportLine->text(), QStringLiteral("-")});
        if (text) {
            QVERIFY2(text->contains(QStringLiteral("程序 method.csv")), qPrintable(*text));
            QVERIFY(text->contains(QStringLiteral("停止（operator）")));
            QVERIFY(QRegularExpression(QStringLiteral("\\b3\\s+\\S+\\s+0.333\\s")).match(*text).hasMatch());
        }
    }
    // The journal tells the program's course, with the STOP key as what ended it.
    QList<QByteArray> codes;
    QStringList texts;
    for (const JournalEntry& entry : only(readJournal(m_home->data()), JournalEntry::Kind::Program)) {
        codes << entry.code;
        texts << entry.text;
    }
    QCOMPARE(codes, (QList<QByteArray>{"start", "step", "step", "step", "stop"}));
    QCOMPARE(texts, (QStringList{"method.csv", "0.05,10,1.5,step", "0.05,20,,ramp", "0.333,5,1.8,step", "operator"}));
}

void E2eProgram::pulledLineHoldsTheProgramAndItGoesOnWhenTheLineIsBack()
{
    WindowRig rig;
    const QString link = rig.dir.filePath(QStringLiteral("pump"));
    QVERIFY(rig.connect({"--link", link, "--hangup-after", "2"}, link));
    const QString path = writeProgram(rig.dir, "minutes,flow_ml_min,pressure_MPa,mode\n"
                                               "0.1,12.5,1.2,step\n"
                                               "0.1,7.5,,step\n");
    rig.choose("program");
    auto* window = rig.window.findChild<QWidget*>(QStringLiteral("programWindow"));
    rig.dialogs.answerFile(path);
    press(*window, "programOpen");
    press(*window, "programStart");
    QTRY_VERIFY_WITH_TIMEOUT(rig.lineStates.contains(pump::LineState::Lost), 6000);
    // Held for 4 s while the line is away: the second step waits, and nobody knows whether the
    // pump runs.
    QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：未知"));
    auto* progress = window->findChild<QLabel*>(QStringLiteral("programProgress"));
    const auto pumped = [progress] {
        return progress->text().section(QStringLiteral("已泵出 "), 1).section(QLatin1Char(' '), 0, 0).toDouble();
    };
    QTest::qWait(600); // the progress line's next refresh
    const double atLoss = pumped();
    QTest::qWait(3400);
    QCOMPARE(pumped(), atLoss);
    // A restarted pump: stopped, at flow 0.
    const QString log2 = rig.dir.filePath(QStringLiteral("back.log"));
    PumpSim back;
    QVERIFY(!back.start({"--link", link, "--log", log2}).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(PumpSim::commandsReceived(log2).size() >= 4, 15000);

    const QList<PumpSim::LogEntry> after = PumpSim::commandsReceived(log2);
    // The current step's setpoints and run first, then the second step once its held-over time
    // has run.
    QCOMPARE(after[0].frame, QByteArray("Q00P01.2Y"));
    QCOMPARE(after[1].frame, QByteArray("Q00L12.5Y"));
    QCOMPARE(after[2].frame, frames::kRun);
    QCOMPARE(after[3].frame, QByteArray("Q00L07.5Y"));
    QCOMPARE(rig.label("pumpStatus").text(), QStringLiteral("泵：运行"));
    // About 4 s of the first step were left when the line went; its clock stood meanwhile.
    QVERIFY2(after[3].seconds - after[1].seconds > 2.5, qPrintable(QString::number(after[3].seconds - after[1].seconds)));
    QVERIFY(rig.dialogs.messages.size() == 1); // the loss alone

    // The volume counts 12 s of program time and not the hold: 6 s at 12.5 ml/min and 6 s at 7.5,
    // less the moments before each confirmation.
    QTRY_VERIFY_WITH_TIMEOUT(progress->text().startsWith(QStringLiteral("程序已结束")), 15000);
    QVERIFY2(pumped() > 1.6 && pumped() <= 2.0, qPrintable(progress->text()));
}

QTEST_MAIN(E2eProgram)
#include "e2e_program.moc"
