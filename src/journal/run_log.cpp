/*
 * Turns each panel event into one JournalEntry and emits it through the entry signal. entryAt
 * builds each entry, stamping the event time and the local offset at that time, and tell sends
 * each one out. Before the first entry, tell emits the session facts stored by openWith, so they
 * come ahead of whichever entry is first and carry its time. Frame bytes are made printable with
 * \xNN escapes and free text goes through echo::escaped, so each entry stays on one line.
 */
#include "journal/run_log.h"

#include "events/frames.h"
#include "journal/journal_codes.h"
#include "platform/echo.h"
#include "platform/text_rules.h"

namespace {

bool isPrintable(char16_t c)
{
    // Values below 0x20 and 0x7F are control characters; printable also escapes everything from
    // 0x80 up.
    return c >= 0x20 && c != 0x7f;
}

void appendEscape(unsigned value, QString& out)
{
    // Takes a byte value from 0 to 255: the high nibble gives the first hex digit and the low
    // nibble the second.
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.append(QLatin1String("\\x"));
    out.append(QLatin1Char(kHex[value >> 4]));
    out.append(QLatin1Char(kHex[value & 0xf]));
}

// A frame's bytes as text, those outside printable ASCII as \xNN, so that an entry is one line.
QString printable(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        // Example: the bytes 'P' and carriage return become P\x0D.
        if (c < 0x80 && isPrintable(c))
            text.append(QLatin1Char(byte));
        else
            appendEscape(c, text);
    }
    return text;
}

QByteArray printableBytes(QByteArrayView bytes)
{
    // Every character printable produces is ASCII, so the Latin-1 conversion loses nothing.
    return printable(bytes).toLatin1();
}

bool isSetpoint(frames::Code code)
{
    return code == frames::Code::SetFlow || code == frames::Code::SetPressure;
}

} // namespace

JournalEntry RunLog::entryAt(qint64 atMs, JournalEntry::Kind kind)
{
    JournalEntry entry;
    entry.atMs = atMs;
    // Each entry carries the offset in force at its own moment, so entries on either side of a
    // daylight-saving change each keep their own offset.
    entry.utcOffsetSeconds = m_localOffset.at(atMs);
    entry.kind = kind;
    return entry;
}

void RunLog::openWith(const SessionFacts& facts)
{
    m_opening = {{journal::SessionFact::User, facts.user},
                 {journal::SessionFact::Host, facts.host},
                 {journal::SessionFact::Version, facts.version}};
}

// openWith's facts go out once, before this entry and with its time; tellSession calls back into
// tell and finds the list already empty.
void RunLog::tell(const JournalEntry& entry)
{
    // Taken out first: the session's own lines come through here too.
    for (const auto& [fact, text] : std::exchange(m_opening, {}))
        tellSession(fact, text, entry.atMs);
    emit this->entry(entry);
}

void RunLog::tellSession(journal::SessionFact fact, const QString& text, qint64 atMs)
{
    JournalEntry entry = entryAt(atMs, JournalEntry::Kind::Session);
    entry.code = journal::sessionFactName(fact);
    entry.text = echo::escaped(text);
    tell(entry);
}

void RunLog::deviceOpened(const QString& identity, qint64 atMs)
{
    // Goes through tell like any other entry, so a device opened before anything else still
    // follows the opening facts.
    tellSession(journal::SessionFact::Device, identity, atMs);
}

void RunLog::replyApplied(const pump::Reply& reply)
{
    JournalEntry entry = entryAt(reply.atMs, JournalEntry::Kind::Reply);
    entry.pump = printableBytes(reply.pump);
    const char letter = frames::letter(reply.code);
    entry.code = printableBytes(QByteArrayView(&letter, 1));
    // Current pressure keeps the reply's number, while set flow and set pressure record the number
    // parsed from the text shown for them.
    if (reply.code == frames::Code::CurrentPressure)
        entry.value = reply.value;
    else if (isSetpoint(reply.code))
        entry.value = textrules::toNumber(reply.shownText);
    entry.text = printable(reply.frame);
    tell(entry);
}

void RunLog::frameWritten(const pump::Written& written)
{
    if (written.origin == pump::Origin::Poll)
        return;
    JournalEntry entry = entryAt(written.atMs, JournalEntry::Kind::Sent);
    // A frame whose fields cannot be read is still recorded, with only its raw text and no pump,
    // code or value.
    if (const std::optional<frames::Fields> fields = frames::fields(written.frame)) {
        const char letter = frames::letter(fields->code);
        entry.pump = printableBytes(fields->pump);
        entry.code = printableBytes(QByteArrayView(&letter, 1));
        if (isSetpoint(fields->code))
            entry.value = textrules::toNumber(QString::fromLatin1(fields->value));
    }
    entry.text = printable(written.frame);
    tell(entry);
}

void RunLog::lineChanged(const pump::LineEvent& event)
{
    JournalEntry entry = entryAt(event.atMs, JournalEntry::Kind::Link);
    entry.code = journal::lineStateName(event.state);
    // A lost line adds its reason after the device, as "device: reason".
    entry.text = echo::escaped(event.state == pump::LineState::Lost
                                     ? QStringLiteral("%1: %2").arg(event.device, event.reason)
                                     : event.device);
    tell(entry);
}

void RunLog::runStep(const run::Event& event)
{
    JournalEntry entry = entryAt(event.atMs, JournalEntry::Kind::Run);
    entry.code = journal::runStepName(event.step);
    entry.value = event.elapsedSeconds;
    tell(entry);
}

namespace {

JournalEntry::Kind alarmKind(alarms::Change change)
{
    switch (change) {
    case alarms::Change::Raised: return JournalEntry::Kind::Alarm;
    case alarms::Change::Cleared: return JournalEntry::Kind::AlarmCleared;
    case alarms::Change::Acknowledged: return JournalEntry::Kind::AlarmAcknowledged;
    }
    // Reached only by a value outside the three changes.
    return JournalEntry::Kind::Alarm;
}

} // namespace

void RunLog::alarmEvent(const alarms::Event& event)
{
    JournalEntry entry = entryAt(event.atMs, alarmKind(event.change));
    entry.code = printableBytes(event.code);
    entry.value = event.value;
    entry.text = echo::escaped(event.message);
    tell(entry);
}

void RunLog::programEvent(const program::Event& event)
{
    JournalEntry entry = entryAt(event.atMs, JournalEntry::Kind::Program);
    entry.code = journal::programChangeName(event.change);
    // Only these three changes carry a step number.
    if (event.change == program::Change::Step || event.change == program::Change::Hold
        || event.change == program::Change::Continue)
        entry.value = event.step;
    entry.text = echo::escaped(event.text);
    tell(entry);
}

void RunLog::remoteCommand(const QByteArray& command, std::optional<double> value, const QString& id, qint64 atMs)
{
    JournalEntry entry = entryAt(atMs, JournalEntry::Kind::Remote);
    entry.code = printableBytes(command);
    // As the frame writes it, not as sent: 1e-320 is 00.0.
    entry.value = value ? textrules::toNumber(textrules::pattern00_0(*value)) : std::nullopt;
    entry.text = echo::escaped(id);
    tell(entry);
}

void RunLog::remoteRefused(const QString& text, qint64 atMs)
{
    remoteLine(journal::remoteLineName(journal::RemoteLine::Refused), text, atMs);
}

void RunLog::remoteNotSent(const QString& error, qint64 atMs)
{
    remoteLine(journal::remoteLineName(journal::RemoteLine::NotSent), error, atMs);
}

void RunLog::remoteLine(const QByteArray& code, const QString& text, qint64 atMs)
{
    JournalEntry entry = entryAt(atMs, JournalEntry::Kind::Remote);
    entry.code = code;
    // A reason repeats what was sent only as echo::shown has cut and escaped it: escaping again
    // changes nothing there, and keeps any other text to one line.
    entry.text = echo::escaped(text);
    tell(entry);
}

void RunLog::quit(journal::Quit how, const QString& text, qint64 atMs)
{
    JournalEntry entry = entryAt(atMs, JournalEntry::Kind::Quit);
    entry.code = journal::quitName(how);
    entry.text = text;
    tell(entry);
}
