#pragma once

#include "events/run_fact.h"
#include "journal/journal_entry.h"

#include <optional>

namespace journal {

// What a journal line tells of the pump's run (a line state, a run or stop frame written, a set
// flow reported), as the link told it when the line was written.
std::optional<pump::RunFact> runFactOf(const JournalEntry& entry);

} // namespace journal
