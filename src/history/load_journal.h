#pragma once

#include "history/history_model.h"

#include <QString>
#include <memory>

namespace history {

// A journal file read into a history of its own, keeping its newest samples; nothing, with the
// reason in *error, when the file cannot be read as a journal.
std::unique_ptr<HistoryModel> loadJournal(const QString& path, QString* error);

} // namespace history
