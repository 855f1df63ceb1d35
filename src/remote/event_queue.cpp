#include "remote/event_queue.h"

#include "journal/line_format.h"
#include "journal/local_time.h"

#include <QUtf8StringView>
#include <algorithm>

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

namespace {

// Text as a JSON string. Written by hand: an event goes out for every reply, and the general
// document builder costs ten times as much. Bytes that are not UTF-8 (none that the run log
// makes) go through QString, which replaces them.
void appendString(QByteArrayView utf8, QByteArray& out)
{
    static constexpr char kHex[] = "0123456789abcdef";
    if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })
        && !QUtf8StringView(utf8).isValidUtf8()) {
        appendString(QString::fromUtf8(utf8).toUtf8(), out);
        return;
    }
    out.append('"');
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\').append(c);
        } else if (byte < 0x20) {
            out.append("\\u00").append(kHex[byte >> 4]).append(kHex[byte & 0xf]);
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

} // namespace

QByteArray eventJson(const JournalEntry& entry)
{
    char time[journal::kIsoTimeLength];
    journal::writeIsoTime(entry.atMs, entry.utcOffsetSeconds, time);
    const std::string_view event = journal::kindName(entry.kind);
    QByteArray value;
    if (entry.value)
        journal::appendPlainNumber(*entry.value, value);
    const QByteArray text = entry.text.toUtf8();

    QByteArray json;
    json.reserve(96 + entry.pump.size() + entry.code.size() + text.size());
    json.append("{\"time\":");
    appendString(QByteArrayView(time, journal::kIsoTimeLength), json);
    json.append(",\"event\":");
    appendString(QByteArrayView(event.data(), qsizetype(event.size())), json);
    json.append(",\"pump\":");
    appendString(entry.pump, json);
    json.append(",\"code\":");
    appendString(entry.code, json);
    json.append(",\"value\":");
    appendString(value, json);
    json.append(",\"text\":");
    appendString(text, json);
    json.append('}');
    return json;
}

} // namespace remote
