#include "runtimer/run_timer.h"

#include "events/frames.h"
#include "link/command_sink.h"
#include "platform/dialogs.h"
#include "platform/text_rules.h"

#include <QLabel>
#include <QTimer>

RunTimer::RunTimer(QTimer& clockTimer, const RunClock& clock, CommandSink& sink, CommandSink& automatic,
                   Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_clockTimer(clockTimer)
    , m_clock(clock)
    , m_sink(sink)
    , m_automatic(automatic)
    , m_dialogs(dialogs)
{
}

void RunTimer::set()
{
    const std::optional<QString> answer = m_dialogs.prompt(QStringLiteral("请输入设定时间 单位 分 "),
                                                           QStringLiteral("时间设定"), QStringLiteral("0"));
    if (!answer || answer->trimmed().isEmpty())
        return;
    const std::optional<double> minutes = textrules::toNumber(*answer);
    if (!minutes) {
        m_dialogs.message(QStringLiteral("时间设定错误!"), QStringLiteral("错误"));
        return;
    }
    // No range test: zero or a negative time stops the run at its first tick.
    m_timeset = *minutes;
}

// Start and continue count only once the pump has been told to run; a run frame that could
// not be written leaves everything as it was.
void RunTimer::start()
{
    if (!m_sink.send(frames::kRun))
        return;
    m_tset = 0;
    m_on = true;
    m_clockTimer.start();
    // The captions keep the last run's time until the first tick.
    showClock(true);
    announce(run::Step::Start, m_tset);
}

// Pause, end and the auto-stop stop the clock even when the stop frame could not be written:
// the operator has been told, and a clock counting on would only repeat the failed stop.
void RunTimer::pause()
{
    m_clockTimer.stop();
    m_sink.send(frames::kStop);
    announce(run::Step::Pause, m_tset);
}

void RunTimer::resume()
{
    if (!m_sink.send(frames::kRun))
        return;
    // Counts on from the paused count; tset is left alone.
    m_on = true;
    m_clockTimer.start();
    announce(run::Step::Continue, m_tset);
}

void RunTimer::end()
{
    m_timeset = 0.0;
    m_on = false;
    m_clockTimer.stop();
    m_sink.send(frames::kStop);
    showClock(false);
    announce(run::Step::Stop, m_tset);
}

void RunTimer::tick()
{
    const qint32 elapsed = ++m_tset;
    m_clock.lhour.setText(textrules::wholeText(elapsed / 3600));
    m_clock.lmin.setText(textrules::wholeText(elapsed % 3600 / 60));
    m_clock.lsed.setText(textrules::wholeText(elapsed % 60));
    if (elapsed < m_timeset * 60.0)
        return;
    // The run is over at this tick, whether the stop goes out now or is kept for the line's return.
    m_clockTimer.stop();
    m_tset = 0;
    m_on = false;
    m_automatic.send(frames::kStop);
    // Stamped now, after the stop frame's own entry and before any box the panel may show.
    announce(run::Step::Finished, elapsed, QDateTime::currentMSecsSinceEpoch());
}

bool RunTimer::isCounting() const
{
    return m_on && m_clockTimer.isActive();
}

void RunTimer::showClock(bool shown)
{
    for (QLabel* label : {&m_clock.lhour, &m_clock.lmin, &m_clock.lsed, &m_clock.Label1, &m_clock.Label2, &m_clock.Label3})
        label->setVisible(shown);
}

void RunTimer::announce(run::Step step, qint32 elapsed, qint64 atMs)
{
    emit stepped({step, elapsed, atMs});
}
