#pragma once

#include <QString>
#include <optional>
#include <qcustomplot.h>

class HistoryModel;
class QIODevice;

// The history as a wide table for spreadsheets: one row per current-pressure reply.
namespace history {

// The header and the rows whose time lies in keys (seconds since the epoch, both ends included).
void writeCsv(const HistoryModel& model, QCPRange keys, QIODevice& out);

// Replaces the file at path with that table, all or nothing; the reason when it could not.
std::optional<QString> saveCsv(const HistoryModel& model, QCPRange keys, const QString& path);

} // namespace history
