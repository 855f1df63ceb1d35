/*
 * Reads a journal file, entry by entry, into a fresh history model. It returns nothing if reading
 * fails and otherwise keeps only the newest samples.
 */
#include "history/load_journal.h"

#include "journal/journal_reader.h"

namespace history {

std::unique_ptr<HistoryModel> loadJournal(const QString& path, QString* error)
{
    auto model = std::make_unique<HistoryModel>();
    if (!journal::read(path, [&](const JournalEntry& entry) { model->add(entry); }, error))
        return nullptr;
    model->keepNewest();
    return model;
}

} // namespace history
