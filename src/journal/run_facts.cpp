/*
 * Maps one journal entry back to the run fact it records, stamped with the entry's time. A
 * set-flow reply that has a value becomes a flow fact, a run or stop frame that was sent becomes a
 * run or stop fact, and a link entry whose code names a line state becomes a line fact. Any other
 * entry, or one of these whose code does not match, gives nothing.
 */
#include "journal/run_facts.h"

#include "events/frames.h"
#include "journal/journal_codes.h"

namespace journal {

std::optional<pump::RunFact> runFactOf(const JournalEntry& entry)
{
    using Kind = pump::RunFact::Kind;
    switch (entry.kind) {
    case JournalEntry::Kind::Reply:
        if (frames::isLetter(entry.code, frames::Code::SetFlow) && entry.value)
            return pump::RunFact{Kind::Flow, pump::LineState::Opened, *entry.value, entry.atMs};
        break;
    case JournalEntry::Kind::Sent:
        // Run and stop frames are the fixed ones: their letter tells them.
        if (frames::isLetter(entry.code, frames::Code::Run))
            return pump::RunFact{Kind::Run, pump::LineState::Opened, 0, entry.atMs};
        if (frames::isLetter(entry.code, frames::Code::Stop))
            return pump::RunFact{Kind::Stop, pump::LineState::Opened, 0, entry.atMs};
        break;
    case JournalEntry::Kind::Link:
        if (const std::optional<pump::LineState> state = lineStateOf(entry.code))
            return pump::RunFact{Kind::Line, *state, 0, entry.atMs};
        break;
    default: break;
    }
    return std::nullopt;
}

} // namespace journal
