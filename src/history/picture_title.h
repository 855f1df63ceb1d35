#pragma once

#include <QString>

class HistoryModel;
class QCPRange;

namespace history {

// The line above a saved picture: the journal's name (the live run's when it has no file yet)
// and the span of time in view, in the journal's local time.
QString pictureTitle(const QString& journalPath, const HistoryModel& model, const QCPRange& keys);

} // namespace history
