#include "history/plot_picture.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>
#include <qcustomplot.h>

namespace history {
namespace {

bool writePdf(QCustomPlot& plot, QIODevice& out)
{
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QSizeF(plot.size()), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QCPPainter painter;
    if (!painter.begin(&writer))
        return false;
    // Drawn in the chart's own pixels onto the whole page, as lines and text rather than a picture.
    painter.setWindow(plot.rect());
    painter.setMode(QCPPainter::pmVectorized);
    plot.toPainter(&painter, plot.width(), plot.height());
    return painter.end();
}

} // namespace

std::optional<QString> savePicture(QCustomPlot& plot, const QString& path)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const bool drawn = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                               ? writePdf(plot, file)
                               : plot.toPixmap().save(&file, "PNG");
        if (!drawn)
            file.cancelWriting();
        if (file.commit())
            return std::nullopt;
    }
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
}

} // namespace history
