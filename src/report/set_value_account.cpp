/*
 * Pairs each flow or pressure write with its confirmation. A Sent entry opens a pending write for
 * its code. A Reply whose value matches within kSameValue confirms and closes it. A write still
 * open when the next write of its code arrives, or when values is called, is settled as
 * unconfirmed. Only writes inside the span are counted or listed, but earlier ones still pend so
 * that replies can match them.
 */
#include "report/set_value_account.h"

#include "events/frames.h"
#include "journal/journal_entry.h"

#include <cmath>

namespace report {

namespace {

// Both sides are the "00.0" field read as a number: equal values read alike.
constexpr double kSameValue = 1e-6;

} // namespace

SetValueAccount::SetValueAccount(qint64 fromMs, qint64 toMs)
    : m_fromMs(fromMs), m_toMs(toMs)
{
}

void SetValueAccount::add(const JournalEntry& entry, qint64 atMs)
{
    const bool flow = frames::isLetter(entry.code, frames::Code::SetFlow);
    // Entries without a value, or with any other code, are ignored.
    if (!entry.value || (!flow && !frames::isLetter(entry.code, frames::Code::SetPressure)))
        return;
    std::optional<Pending>& pending = flow ? m_flow : m_pressure;
    if (entry.kind == JournalEntry::Kind::Sent) {
        // A write superseded by a newer one of the same code is settled first as unconfirmed.
        settle(pending);
        const bool counted = atMs >= m_fromMs && atMs <= m_toMs;
        pending = Pending{{{atMs, entry.utcOffsetSeconds}, flow ? 'L' : 'P', *entry.value}, counted};
        if (counted)
            ++(flow ? m_values.flowWritten : m_values.pressureWritten);
    } else if (entry.kind == JournalEntry::Kind::Reply && pending
               && std::abs(*entry.value - pending->written.value) < kSameValue) {
        // A matching reply to a write outside the span closes it without counting it. A reply that
        // does not match leaves the write open.
        if (pending->counted)
            ++(flow ? m_values.flowConfirmed : m_values.pressureConfirmed);
        pending.reset();
    }
}

void SetValueAccount::settle(std::optional<Pending>& pending)
{
    if (pending && pending->counted) {
        // At most kMaxListed unconfirmed writes are listed; any further ones are only counted.
        if (int(m_values.unconfirmed.size()) < kMaxListed)
            m_values.unconfirmed.push_back(pending->written);
        else
            ++m_values.unconfirmedNotListed;
    }
    pending.reset();
}

const SetValues& SetValueAccount::values()
{
    // Writes still open here end as unconfirmed, so values belongs after the last add.
    settle(m_flow);
    settle(m_pressure);
    return m_values;
}

} // namespace report
