/*
 * Turns journal entries into series over time. add clamps each entry's time so that keys never
 * decrease, records changes of UTC offset, and feeds run facts to the run-state rule and the
 * volume counter. It then dispatches on the entry's kind to the step series, pressure samples,
 * alarm marks or plan, extends every step series to the entry's key and emits grown. When the
 * pressure series sheds old samples, on append or in keepNewest, forgetBefore trims the other
 * series to the oldest sample left, so that everything covers the same span.
 */
#include "history/history_model.h"

#include "events/alarm.h"
#include "events/frames.h"
#include "journal/journal_codes.h"
#include "journal/run_facts.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

HistoryModel::HistoryModel(QObject* parent)
    : QObject(parent)
    , m_pressure(QSharedPointer<SampleSeries>::create())
{
}

void HistoryModel::add(const JournalEntry& entry)
{
    // A clock set back must not unsort the series: such an entry takes the newest time so far.
    const qint64 ms = m_firstMs ? std::max(entry.atMs, m_lastMs) : entry.atMs;
    if (!m_firstMs)
        m_firstMs = ms;
    m_lastMs = ms;
    // An offset is recorded only when it differs from the last one. m_offsets therefore holds
    // change points in time order, which is what utcOffsetAt's binary search needs.
    if (m_offsets.empty() || m_offsets.back().seconds != entry.utcOffsetSeconds)
        m_offsets.push_back({ms, entry.utcOffsetSeconds});

    const double key = keyOf(ms);
    const QByteArray& code = entry.code;
    if (std::optional<pump::RunFact> fact = journal::runFactOf(entry)) {
        fact->atMs = ms;
        m_volume.add(*fact);
        // The run spans are set only when the rule reports that it accepted the fact.
        if (m_runState.add(*fact)) {
            m_pumpRunning.set(key, m_runState.state() == pump::RunState::Running ? 1 : 0);
            m_pumpUnknown.set(key, m_runState.state() == pump::RunState::Unknown ? 1 : 0);
        }
    }
    switch (entry.kind) {
    case JournalEntry::Kind::Reply:
        addReply(entry, key);
        break;
    case JournalEntry::Kind::Sent: // the run state above
        break;
    case JournalEntry::Kind::Link:
        addLink(code, key);
        break;
    case JournalEntry::Kind::Run:
        if (const std::optional<run::Step> step = journal::runStepOf(code))
            m_timedRun.set(key, *step == run::Step::Start || *step == run::Step::Continue ? 1 : 0);
        break;
    case JournalEntry::Kind::Alarm:
        m_alarmMarks.add(key, entry.text);
        // The session before may have left the pump running: unknown until run or stop.
        if (journal::alarmKindOf(entry.code) == AlarmKind::Unfinished && m_runState.assumeUnknown()) {
            m_pumpRunning.set(key, 0);
            m_pumpUnknown.set(key, 1);
        }
        break;
    case JournalEntry::Kind::AlarmCleared:
    case JournalEntry::Kind::AlarmAcknowledged:
    case JournalEntry::Kind::Remote: // its frames tell what it did
    case JournalEntry::Kind::Quit:
    case JournalEntry::Kind::Session:
        break;
    case JournalEntry::Kind::Program:
        // The plan receives the set flow holding at this entry's time.
        m_plan.add(entry, key, m_setFlow.valueAt(key));
        break;
    }
    // Extending every step series to the newest key draws its last value up to this moment.
    for (StepSeries* series : steps())
        series->extendTo(key);
    emit grown();
}

void HistoryModel::extendTo(qint64 ms)
{
    // Does nothing before the first entry, and for times that are not after the newest one.
    if (!m_firstMs || ms <= m_lastMs)
        return;
    m_lastMs = ms;
    for (StepSeries* series : steps())
        series->extendTo(keyOf(ms));
    emit grown();
}

bool HistoryModel::isLineDown() const
{
    return m_lineDown.valueAt(keyOf(m_lastMs)).value_or(0) == 1;
}

void HistoryModel::addReply(const JournalEntry& entry, double key)
{
    if (!entry.value || !std::isfinite(*entry.value))
        return;
    const double value = *entry.value;
    if (frames::isLetter(entry.code, frames::Code::CurrentPressure)) {
        appendSample(key, value);
        // The frame as the journal holds it, "Q01N01.2Y": the decimals between the point and "Y".
        const QString& frame = entry.text;
        if (frame.startsWith(QLatin1Char('Q')) && frame.endsWith(QLatin1Char('Y'))) {
            const qsizetype point = frame.lastIndexOf(QLatin1Char('.'));
            // The decimal count is the number of characters between the point and the final 'Y'.
            // For "Q01N01.2Y" (length 9, point at 6) it is 9 - 2 - 6 = 1; a frame with no point
            // gives 0.
            m_pressureDecimals.set(key, point < 0 ? 0 : double(frame.size() - 2 - point));
        }
    } else if (frames::isLetter(entry.code, frames::Code::SetPressure)) {
        m_setPressure.set(key, value);
    } else if (frames::isLetter(entry.code, frames::Code::SetFlow)) {
        m_setFlow.set(key, value);
    }
}

void HistoryModel::addLink(const QByteArray& code, double key)
{
    const std::optional<pump::LineState> state = journal::lineStateOf(code);
    if (!state)
        return;
    if (*state == pump::LineState::Lost || *state == pump::LineState::Stale) {
        m_lineDown.set(key, 1);
        // A break adds a single NaN: repeated Lost or Stale entries add no further break point.
        if (!m_pressure->endsInBreak())
            appendSample(key, std::numeric_limits<double>::quiet_NaN());
    } else {
        m_lineDown.set(key, 0);
    }
}

void HistoryModel::appendSample(double key, double value)
{
    // When append reports true, the other series are trimmed to the oldest pressure sample left.
    if (m_pressure->append(key, value))
        forgetBefore(m_pressure->constBegin()->key);
}

void HistoryModel::keepNewest()
{
    const int before = m_pressure->size();
    m_pressure->keepNewest(SampleSeries::kHeld);
    if (m_pressure->size() < before)
        forgetBefore(m_pressure->constBegin()->key);
}

void HistoryModel::forgetBefore(double key)
{
    for (StepSeries* series : steps())
        series->trimBefore(key);
    m_alarmMarks.trimBefore(key);
    m_plan.trimBefore(key);
}

double HistoryModel::pumpedMl(double from, double to) const
{
    return m_volume.millilitres(msOf(from), msOf(to));
}

std::optional<int> HistoryModel::pressureDecimals(double key) const
{
    if (const std::optional<double> decimals = m_pressureDecimals.valueAt(key))
        return int(*decimals);
    return std::nullopt;
}

pump::RunState HistoryModel::runStateAt(double key) const
{
    // Unknown outranks the running series, matching how the export reads the two.
    if (m_pumpUnknown.valueAt(key).value_or(0) == 1)
        return pump::RunState::Unknown;
    if (const std::optional<double> running = m_pumpRunning.valueAt(key))
        return *running == 1 ? pump::RunState::Running : pump::RunState::Stopped;
    return pump::RunState::Never;
}

int HistoryModel::utcOffsetAt(qint64 ms) const
{
    auto after = std::upper_bound(m_offsets.begin(), m_offsets.end(), ms,
                                  [](qint64 t, const OffsetChange& change) { return t < change.fromMs; });
    // Before the first change point, the first recorded offset applies; with none recorded, the
    // offset is 0.
    if (after == m_offsets.begin())
        return m_offsets.empty() ? 0 : m_offsets.front().seconds;
    return (after - 1)->seconds;
}

QDateTime HistoryModel::localTime(qint64 ms) const
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(utcOffsetAt(ms)));
}
