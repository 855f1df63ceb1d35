/*
 * Tracks, for SetFlow and SetPressure each, the last value written and the last value the pump
 * reported, in one Letter per code. A written set frame with a numeric value becomes pending and
 * joins recent. A reply confirms it when its text equals the sent text. Otherwise the reply raises
 * a mismatch, unless its text matches a value sent within kInFlightMs, which counts as an older
 * write's echo. pollTick counts ticks while a value is pending and raises unconfirmed at
 * kUnconfirmedAtTick. Each change emits confirmationChanged, so the labels ask confirmed again.
 */
#include "alarms/read_back.h"

#include "alarms/alarm_list.h"
#include "events/frames.h"
#include "platform/text_rules.h"

#include <algorithm>

namespace {

AlarmKind unconfirmedKind(frames::Code code)
{
    return code == frames::Code::SetFlow ? AlarmKind::UnconfirmedFlow : AlarmKind::UnconfirmedPressure;
}

AlarmKind mismatchKind(frames::Code code)
{
    return code == frames::Code::SetFlow ? AlarmKind::MismatchFlow : AlarmKind::MismatchPressure;
}

// A reported value as the message shows it: by the "00.0" pattern when it is a number.
QString reportedForMessage(const QString& labelText)
{
    const std::optional<double> value = textrules::toNumber(labelText);
    return value ? textrules::pattern00_0(*value) : labelText;
}

} // namespace

ReadBack::ReadBack(AlarmList& alarms, QObject* parent)
    : QObject(parent)
    , m_alarms(alarms)
{
}

// Any other code yields nullptr, which frameWritten and replied use to pass over frames that are
// not set values.
ReadBack::Letter* ReadBack::letterOf(frames::Code code)
{
    return code == frames::Code::SetFlow ? &m_flow : code == frames::Code::SetPressure ? &m_pressure : nullptr;
}

const ReadBack::Letter* ReadBack::letterOf(frames::Code code) const
{
    // The const lookup reuses the non-const one. It only returns a pointer and changes nothing.
    return const_cast<ReadBack*>(this)->letterOf(code);
}

void ReadBack::frameWritten(QByteArrayView frame, qint64 atMs)
{
    const std::optional<frames::Fields> fields = frames::fields(frame);
    Letter* letter = fields ? letterOf(fields->code) : nullptr;
    if (!letter)
        return;
    const frames::Code code = fields->code;
    const QString valueText = QString::fromLatin1(fields->value);
    // Our senders write the value by the "00.0" pattern; a field that is no number cannot be
    // read back and is not waited for.
    const std::optional<double> value = textrules::toNumber(valueText);
    if (!value)
        return;
    const Sent sent{valueText, *value, atMs};
    letter->pending = sent;
    // A new write restarts the tick count toward unconfirmed.
    letter->ticksPending = 0;
    // Old entries are dropped before the new one is added, so recent holds only sends still inside
    // the in-flight window.
    std::erase_if(letter->recent, [atMs](const Sent& s) { return atMs - s.atMs > kInFlightMs; });
    letter->recent.push_back(sent);
    // A fresh write clears the unconfirmed and mismatch alarms the previous write of this code may
    // have left.
    clearAlarms(code, atMs);
    emit confirmationChanged();
}

void ReadBack::replied(QByteArrayView frame, qint64 atMs)
{
    const std::optional<frames::Fields> fields = frames::isFrame(frame) ? frames::fields(frame) : std::nullopt;
    Letter* letter = fields ? letterOf(fields->code) : nullptr;
    if (!letter)
        return;
    const frames::Code code = fields->code;
    const QString labelText = frames::setValueText(*fields);
    // The reported value is kept whether or not anything is pending, so confirmed can hold for a
    // value set without this panel's write.
    letter->reported = labelText;
    letter->reportedValue = textrules::toNumber(labelText);
    if (letter->pending) {
        // Compared as text, so the reply must read exactly as the written value text.
        if (labelText == letter->pending->valueText) {
            letter->pending.reset();
            clearAlarms(code, atMs);
        } else if (!wasRecentlySent(*letter, labelText, atMs)) {
            const double sent = letter->pending->value;
            m_alarms.raise(mismatchKind(code), alarms::mismatchMessage(mismatchKind(code), reportedForMessage(labelText), sent),
                           sent, atMs);
        }
    }
    emit confirmationChanged();
}

void ReadBack::pollTick(qint64 atMs)
{
    for (frames::Code code : {frames::Code::SetFlow, frames::Code::SetPressure}) {
        Letter& letter = *letterOf(code);
        // Because the test is !=, unconfirmed is raised once, at exactly the kUnconfirmedAtTick-th
        // tick. The count is advanced only while something is pending.
        if (!letter.pending || ++letter.ticksPending != kUnconfirmedAtTick)
            continue;
        const double sent = letter.pending->value;
        m_alarms.raise(unconfirmedKind(code), alarms::unconfirmedMessage(unconfirmedKind(code), sent), sent, atMs);
    }
}

// Only the reported values are forgotten; a pending write keeps waiting for its echo.
void ReadBack::lineOpened()
{
    for (Letter* letter : {&m_flow, &m_pressure}) {
        letter->reported.reset();
        letter->reportedValue.reset();
    }
    emit confirmationChanged();
}

bool ReadBack::wasRecentlySent(const Letter& letter, const QString& valueText, qint64 atMs) const
{
    return std::any_of(letter.recent.begin(), letter.recent.end(), [&](const Sent& s) {
        return atMs - s.atMs <= kInFlightMs && s.valueText == valueText;
    });
}

void ReadBack::clearAlarms(frames::Code code, qint64 atMs)
{
    m_alarms.clear(unconfirmedKind(code), atMs);
    m_alarms.clear(mismatchKind(code), atMs);
}

bool ReadBack::confirmed(frames::Code code, const QString& labelText) const
{
    const Letter* l = letterOf(code);
    // Until a reply arrives after the line opens, reported is empty and matches no label text, so
    // nothing counts as confirmed.
    return l && !l->pending && l->reported == labelText;
}

bool ReadBack::isPending(frames::Code code) const
{
    const Letter* l = letterOf(code);
    return l && l->pending;
}

std::optional<QString> ReadBack::reported(frames::Code code) const
{
    const Letter* l = letterOf(code);
    return l ? l->reported : std::nullopt;
}

std::optional<double> ReadBack::reportedValue(frames::Code code) const
{
    const Letter* l = letterOf(code);
    return l ? l->reportedValue : std::nullopt;
}
