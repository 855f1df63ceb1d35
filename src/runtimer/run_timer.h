#pragma once

#include "events/run_events.h"

#include <QDateTime>
#include <QObject>

class CommandSink;
class Dialogs;
class QLabel;
class QTimer;

// The six labels of the run clock, shown and hidden together in this order.
struct RunClock {
    QLabel& lhour;
    QLabel& lmin;
    QLabel& lsed;
    QLabel& Label1;
    QLabel& Label2;
    QLabel& Label3;
};

// The timed run: the operator sets minutes, starts the pump, and the clock counts the seconds
// up and stops the pump by itself when the set time is reached. Each step taken is announced.
class RunTimer : public QObject {
    Q_OBJECT
public:
    // clockTimer paces the ticks; its interval is the window's to set. The operator's commands
    // write through sink, the stop at the set time through automatic.
    RunTimer(QTimer& clockTimer, const RunClock& clock, CommandSink& sink, CommandSink& automatic, Dialogs& dialogs,
             QObject* parent = nullptr);

    void set();
    void start();
    void pause();
    void resume();
    void end();
    // One elapsed second: the clock timer's timeout.
    void tick();

    // Elapsed seconds of the run; 32 bits, so runs beyond 546 minutes count on.
    qint32 tset() const { return m_tset; }
    // The set time, in minutes.
    double timeset() const { return m_timeset; }
    // On from start (or continue) until end or the set time, paused or not.
    bool isOn() const { return m_on; }
    // On and not paused: the clock counts.
    bool isCounting() const;

signals:
    void stepped(const run::Event& event);

private:
    void showClock(bool shown);
    void announce(run::Step step, qint32 elapsed, qint64 atMs = QDateTime::currentMSecsSinceEpoch());

    QTimer& m_clockTimer;
    RunClock m_clock;
    CommandSink& m_sink;
    CommandSink& m_automatic;
    Dialogs& m_dialogs;
    qint32 m_tset = 0;
    double m_timeset = 0.0;
    bool m_on = false;
};
