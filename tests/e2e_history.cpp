// The history window end to end: the real window against the simulated pump.

#include "history/history_model.h"
#include "history/history_window.h"
#include "platform/text_rules.h"
#include "support/window_rig.h"

#include <QtTest>
#include <cmath>

class E2eHistory : public QObject {
    Q_OBJECT
private slots:
    void historyShowsTheWholeSessionAsItGrows();
};

void E2eHistory::historyShowsTheWholeSessionAsItGrows()
{
    WindowRig rig;
    rig.recordReplies();
    QVERIFY(rig.connect({}));
    QVERIFY(QTest::qWaitFor([&] { return rig.applied.size() >= 2; }, 6000));

    rig.choose("history");
    auto* window = rig.window.findChild<HistoryWindow*>(QStringLiteral("historyWindow"));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("运行曲线"));
    QVERIFY(window->isFollowing());

    // Replies that came before the window was opened are there, and those after it join them.
    const qsizetype before = rig.applied.size();
    QVERIFY(QTest::qWaitFor([&] { return rig.applied.size() >= before + 2; }, 6000));
    QList<double> pressures;
    for (const QByteArray& frame : std::as_const(rig.applied))
        if (frame[3] == 'N')
            if (const auto value = textrules::toNumber(QString::fromLatin1(frame.mid(4, 4))))
                pressures << *value;
    QList<double> shown;
    for (const QCPGraphData& point : *window->shownModel()->pressure())
        if (!std::isnan(point.value))
            shown << point.value;
    QCOMPARE(shown, pressures);

    // One window, raised when chosen again.
    rig.choose("history");
    QCOMPARE(rig.window.findChildren<HistoryWindow*>().size(), 1);
}

QTEST_MAIN(E2eHistory)
#include "e2e_history.moc"
