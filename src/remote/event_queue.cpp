#include "remote/event_queue.h"

#include "journal/line_format.h"
#include "journal/local_time.h"

#include <QJsonDocument>
#include <QJsonObject>

void EventQueue::add(const JournalEntry& entry)
{
    if (size() == kCapacity) {
        m_entries.pop_front();
        ++m_dropped;
    }
    m_entries.push_back(entry);
}

void EventQueue::flush(const std::function<bool(const QByteArray& payload)>& publish)
{
    while (!m_entries.empty() && publish(remote::eventJson(m_entries.front())))
        m_entries.pop_front();
}

namespace remote {

QByteArray eventJson(const JournalEntry& entry)
{
    char time[journal::kIsoTimeLength];
    journal::writeIsoTime(entry.atMs, entry.utcOffsetSeconds, time);
    const std::string_view event = journal::kindName(entry.kind);
    QByteArray value;
    if (entry.value)
        journal::appendPlainNumber(*entry.value, value);
    const QJsonObject document{
        {QStringLiteral("time"), QString::fromLatin1(time, journal::kIsoTimeLength)},
        {QStringLiteral("event"), QString::fromLatin1(event.data(), qsizetype(event.size()))},
        {QStringLiteral("pump"), QString::fromUtf8(entry.pump)},
        {QStringLiteral("code"), QString::fromUtf8(entry.code)},
        {QStringLiteral("value"), QString::fromLatin1(value)},
        {QStringLiteral("text"), entry.text},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace remote
