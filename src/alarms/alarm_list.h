#pragma once

#include "events/alarm.h"
#include "events/alarm_events.h"

#include <QList>
#include <QObject>
#include <array>
#include <vector>

// Every alarm since the panel started, oldest first inside, newest first to those who ask.
// An active alarm of a kind is not raised again: a repeat is no new alarm.
class AlarmList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The new alarm's id, or 0 when one of that kind is already active.
    int raise(AlarmKind kind, const QString& message, std::optional<double> value, qint64 atMs);
    void clear(AlarmKind kind, qint64 atMs);
    // Ids that are unknown or already acknowledged are passed over.
    void acknowledge(const QList<int>& ids, qint64 atMs);
    void acknowledgeAll(qint64 atMs);

    bool isActive(AlarmKind kind) const { return m_activeAt[alarms::indexOf(kind)] >= 0; }
    // Newest first.
    QList<Alarm> all() const;
    // Active or unacknowledged, newest first.
    QList<Alarm> outstanding() const;
    bool hasActiveUnacknowledged() const;

signals:
    void raised(const Alarm& alarm);
    void cleared(const Alarm& alarm);
    void acknowledged(const Alarm& alarm);
    // The same three, as the journal takes them.
    void journalEvent(const alarms::Event& event);
    // After any of them.
    void changed();

private:
    bool acknowledgeAt(std::size_t index, qint64 atMs);
    void tell(const Alarm& alarm, alarms::Change change, qint64 atMs);

    std::vector<Alarm> m_alarms;
    // The index in m_alarms of each kind's active alarm, -1 when none is.
    std::array<qsizetype, alarms::kKindCount> m_activeAt = filled(-1);
    int m_nextId = 1;

    static constexpr std::array<qsizetype, alarms::kKindCount> filled(qsizetype value)
    {
        std::array<qsizetype, alarms::kKindCount> a{};
        a.fill(value);
        return a;
    }
};
