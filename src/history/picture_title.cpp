/*
 * Builds a saved picture's title from the journal's file name, or the live run's name when the
 * path is empty, followed by the view's start and end in the model's local time.
 */
#include "history/picture_title.h"

#include "history/history_model.h"

#include <QFileInfo>
#include <qcustomplot.h>

namespace history {

QString pictureTitle(const QString& journalPath, const HistoryModel& model, const QCPRange& keys)
{
    const QString name = journalPath.isEmpty() ? QStringLiteral("当前运行") : QFileInfo(journalPath).fileName();
    const QDateTime from = model.localTime(HistoryModel::msOf(keys.lower));
    const QDateTime to = model.localTime(HistoryModel::msOf(keys.upper));
    const QString dateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Within one day the end needs no date.
    const QString end = to.toString(from.date() == to.date() ? QStringLiteral("HH:mm:ss") : dateTime);
    return QStringLiteral("运行记录 %1    %2 至 %3").arg(name, from.toString(dateTime), end);
}

} // namespace history
