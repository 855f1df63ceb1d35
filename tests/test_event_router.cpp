/*
 * Checks that the event router delivers each reply, write, refusal and line event to listeners in
 * all five phases, in phase order, and that a frame a listener puts is announced only after every
 * phase has heard the event that caused it. A Room wires a serial port on a pseudo-terminal
 * through the link, the router, the stop keeper and two command writers. Each scenario feeds the
 * link a received frame or a run of polls, then compares the recorded "phase event" lines and the
 * writers' outcomes with the expected ones.
 */
#include "events/frames.h"
#include "link/command_writer.h"
#include "link/event_router.h"
#include "link/pump_link.h"
#include "link/stop_keeper.h"
#include "platform/serial_port.h"
#include "support/pty_pair.h"

#include <QtTest>

namespace {

// Indexed by the numeric value of pump::Phase, so this order must follow the enum for the recorded
// names to be right.
const char* const kPhaseNames[] = {"record", "judge", "show", "derive", "publish"};
// Indexed by int(e.state), so its order must follow the values of pump::LineState.
const char* const kLineNames[] = {"opened", "lost", "back", "stale", "fresh"};

// A real line on a pseudo-terminal, its link and router, the stop keeper, and one listener in
// each phase that writes down what it hears, as "phase event". The judge stops the pump on a
// current pressure above 1.5 MPa, as the pressure alarms do; the derive phase writes the run
// frame at the first reply after a silent spell, as a program does.
struct Room {
    PtyPair pty;
    SerialPort port;
    PumpLink link{port};
    EventRouter router{link};
    StopKeeper stops{router};
    CommandWriter autoStop{router, stops, pump::Origin::AutoStop};
    CommandWriter program{router, stops, pump::Origin::Program};
    QStringList heard;
    // What the judge and derive listeners' put calls returned, in call order; each scenario
    // compares it with its own expected list.
    QList<CommandSink::Outcome> outcomes;
    // Set by the derive line listener on a stale line and cleared by the next derive reply through
    // std::exchange, so only the first reply after a silent spell writes the run frame.
    bool runAgain = false;

    Room()
    {
        for (std::size_t i = 0; i < pump::kPhaseCount; ++i) {
            const auto phase = pump::Phase(i);
            const QString name = QString::fromLatin1(kPhaseNames[i]);
            router.onReply(phase, [this, name](const pump::Reply& r) {
                heard << name + QStringLiteral(" reply ") + QString::fromLatin1(r.frame);
            });
            router.onWritten(phase, [this, name](const pump::Written& w) {
                heard << name + QStringLiteral(" wrote ") + QString::fromLatin1(w.frame);
            });
            router.onRefused(phase, [this, name](const pump::Refused& r) {
                heard << name + QStringLiteral(" refused ") + QString::fromLatin1(r.frame);
            });
            router.onLine(phase, [this, name](const pump::LineEvent& e) {
                heard << name + QStringLiteral(" line ") + QString::fromLatin1(kLineNames[int(e.state)]);
            });
        }
        // Registered after the recorders; the test expects its stop to appear as "wrote" only
        // after all five phases have recorded the reply that caused it.
        router.onReply(pump::Phase::Judge, [this](const pump::Reply& r) {
            if (r.code == frames::Code::CurrentPressure && r.value && *r.value > 1.5)
                outcomes << autoStop.put(frames::kStop);
        });
        router.onLine(pump::Phase::Derive, [this](const pump::LineEvent& e) {
            if (e.state == pump::LineState::Stale)
                runAgain = true;
        });
        router.onReply(pump::Phase::Derive, [this](const pump::Reply&) {
            if (std::exchange(runAgain, false))
                outcomes << program.put(frames::kRun);
        });
        // The stop keeper listens in the derive phase; the "fresh" scenario expects it to write
        // its kept stop right after every phase has heard the fresh event.
        router.add(pump::Phase::Derive, stops);
    }

    // Returns the five lines one event produces, one per phase in phase order, for example "reply
    // X" as "record reply X" through "publish reply X".
    QStringList phases(const QString& event) const
    {
        QStringList all;
        for (const char* phase : kPhaseNames)
            all << QString::fromLatin1(phase) + QLatin1Char(' ') + event;
        return all;
    }
};

} // namespace

class TestEventRouter : public QObject {
    Q_OBJECT
private slots:
    void phasesHearEachEventInOrderAndWritesWaitForThem_data();
    void phasesHearEachEventInOrderAndWritesWaitForThem();
};

void TestEventRouter::phasesHearEachEventInOrderAndWritesWaitForThem_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("a reply: every phase, in order") << "reply";
    QTest::newRow("a reply above the high level: the stop after every phase heard it") << "high";
    QTest::newRow("a silent line answers: the kept stop after fresh, the run after the reply") << "fresh";
    QTest::newRow("a queued frame the line refuses: told as refused") << "refused";
}

void TestEventRouter::phasesHearEachEventInOrderAndWritesWaitForThem()
{
    QFETCH(QString, scenario);
    Room room;
    QVERIFY(room.pty.isValid());
    QVERIFY(room.link.open(room.pty.device()));
    // Clears whatever opening the port recorded, so only what each scenario causes is compared.
    room.heard.clear();
    const QString stop = QString::fromLatin1(frames::kStop);
    const QString run = QString::fromLatin1(frames::kRun);

    QStringList expected;
    QList<CommandSink::Outcome> outcomes;
    if (scenario == QLatin1String("reply")) {
        room.link.received("Q01N01.0Y");
        expected = room.phases(QStringLiteral("reply Q01N01.0Y"));
    } else if (scenario == QLatin1String("high")) {
        room.link.received("Q01N01.9Y");
        expected = room.phases(QStringLiteral("reply Q01N01.9Y")) + room.phases(QStringLiteral("wrote ") + stop);
        outcomes = {CommandSink::Outcome::Queued};
        // The stop must also arrive at the far side of the pseudo-terminal, not just be announced
        // as written.
        QCOMPARE(room.pty.readAtLeast(9, 5000), frames::kStop);
    } else if (scenario == QLatin1String("fresh")) {
        for (int poll = 0; poll < 4; ++poll) // the fourth finds three unanswered
            room.link.pollDue();
        // A stop to the silent pump: written at once, and kept for when it answers.
        QCOMPARE(room.autoStop.put(frames::kStop), CommandSink::Outcome::Kept);
        // Drops the events of the polls and of the kept write, so only what the answer causes is
        // compared.
        room.heard.clear();
        room.link.received("Q01N01.0Y");
        // Expected order: fresh in all phases, then the keeper's kept stop, then the reply, then
        // the run frame the derive listener puts because the stale event had set runAgain.
        expected = room.phases(QStringLiteral("line fresh")) + room.phases(QStringLiteral("wrote ") + stop)
                   + room.phases(QStringLiteral("reply Q01N01.0Y")) + room.phases(QStringLiteral("wrote ") + run);
        // Only the run put lands in outcomes; the stop's Kept result was checked directly above.
        outcomes = {CommandSink::Outcome::Queued};
        // The kept stop was written at fresh, so the keeper no longer holds one.
        QVERIFY(!room.stops.pending());
    } else {
        // Closing the port from a show-phase listener, after the judge has already queued its
        // stop, makes the line refuse that queued frame when its turn to be written comes.
        room.router.onReply(pump::Phase::Show, [&room](const pump::Reply&) { room.link.closePort(); });
        room.link.received("Q01N01.9Y");
        expected = room.phases(QStringLiteral("reply Q01N01.9Y")) + room.phases(QStringLiteral("refused ") + stop);
        // The judge's put still reports Queued; the refusal only arrives later, as an event.
        outcomes = {CommandSink::Outcome::Queued};
        // The keeper keeps the stop the line refused after it had been queued.
        QVERIFY(room.stops.pending());
    }
    QCOMPARE(room.heard, expected);
    QCOMPARE(room.outcomes, outcomes);
}

// None of these tests uses widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestEventRouter)
#include "test_event_router.moc"
