/*
 * Keeps every alarm raised, oldest first, with at most one active alarm of each kind, whose index
 * m_activeAt holds (-1 when none). Each raise, clear and acknowledgement emits its own signal and
 * a journal event; raise and clear also emit changed, and acknowledgements emit it once per call.
 * Ids come from m_nextId, so they grow along the vector, which lets acknowledge search by id.
 */
#include "alarms/alarm_list.h"

#include <algorithm>

int AlarmList::raise(AlarmKind kind, const QString& message, std::optional<double> value, qint64 atMs)
{
    qsizetype& active = m_activeAt[alarms::indexOf(kind)];
    // A kind that is already active is not raised again, and 0 is returned instead of an id.
    if (active >= 0)
        return 0;
    Alarm alarm;
    alarm.id = m_nextId++;
    alarm.kind = kind;
    alarm.raisedAtMs = atMs;
    alarm.message = message;
    alarm.value = value;
    // The index is the size before push_back, for example 3 when three alarms are already held.
    active = qsizetype(m_alarms.size());
    m_alarms.push_back(alarm);
    emit raised(alarm);
    tell(alarm, alarms::Change::Raised, atMs);
    emit changed();
    return alarm.id;
}

void AlarmList::clear(AlarmKind kind, qint64 atMs)
{
    qsizetype& active = m_activeAt[alarms::indexOf(kind)];
    if (active < 0)
        return;
    Alarm& alarm = m_alarms[std::size_t(active)];
    // Marked inactive before any signal, so a listener can raise the same kind again.
    active = -1;
    alarm.active = false;
    alarm.clearedAtMs = atMs;
    const Alarm copy = alarm; // a listener may raise another and move the list
    emit cleared(copy);
    tell(copy, alarms::Change::Cleared, atMs);
    emit changed();
}

void AlarmList::acknowledge(const QList<int>& ids, qint64 atMs)
{
    bool any = false;
    for (int id : ids) {
        // Ids grow with the index, so the alarm is found by search rather than by scan.
        auto it = std::lower_bound(m_alarms.begin(), m_alarms.end(), id,
                                   [](const Alarm& alarm, int wanted) { return alarm.id < wanted; });
        // An id that is not held is skipped. For example, with ids 1, 2 and 3 at indexes 0 to 2,
        // id 2 is found at index 1.
        if (it != m_alarms.end() && it->id == id)
            any |= acknowledgeAt(std::size_t(it - m_alarms.begin()), atMs);
    }
    // changed goes out once for the whole batch, and only when some alarm was newly acknowledged.
    if (any)
        emit changed();
}

void AlarmList::acknowledgeAll(qint64 atMs)
{
    bool any = false;
    for (std::size_t i = 0; i < m_alarms.size(); ++i)
        any |= acknowledgeAt(i, atMs);
    if (any)
        emit changed();
}

bool AlarmList::acknowledgeAt(std::size_t index, qint64 atMs)
{
    Alarm& alarm = m_alarms[index];
    // An alarm that is already acknowledged keeps its first time and emits nothing.
    if (alarm.acknowledged)
        return false;
    alarm.acknowledged = true;
    alarm.acknowledgedAtMs = atMs;
    const Alarm copy = alarm;
    emit acknowledged(copy);
    tell(copy, alarms::Change::Acknowledged, atMs);
    return true;
}

void AlarmList::tell(const Alarm& alarm, alarms::Change change, qint64 atMs)
{
    const std::string_view name = alarms::kindName(alarm.kind);
    emit journalEvent({change, QByteArray(name.data(), qsizetype(name.size())), alarm.value, alarm.message, atMs});
}

QList<Alarm> AlarmList::all() const
{
    // Newest first, because the vector is oldest first.
    return QList<Alarm>(m_alarms.rbegin(), m_alarms.rend());
}

QList<Alarm> AlarmList::outstanding() const
{
    QList<Alarm> list;
    for (auto it = m_alarms.rbegin(); it != m_alarms.rend(); ++it) {
        if (it->isOutstanding())
            list.append(*it);
    }
    return list;
}

bool AlarmList::hasActiveUnacknowledged() const
{
    // Only active alarms are looked at, so a cleared but unacknowledged alarm does not count.
    return std::any_of(m_activeAt.begin(), m_activeAt.end(),
                       [this](qsizetype at) { return at >= 0 && !m_alarms[std::size_t(at)].acknowledged; });
}
