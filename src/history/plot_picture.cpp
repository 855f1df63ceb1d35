#include "history/plot_picture.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>
#include <qcustomplot.h>

namespace history {
namespace {

QFont titleFont(const QCustomPlot& plot)
{
    QFont font = plot.font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    font.setBold(true);
    return font;
}

// The band above the chart that holds the title, in the chart's pixels.
int titleHeight(const QCustomPlot& plot)
{
    return QFontMetrics(titleFont(plot), &plot).height() * 2;
}

// The title in its band, then the chart below it; the painter in the chart's own pixels.
void drawPicture(QCustomPlot& plot, const QString& title, QCPPainter& painter)
{
    const int band = titleHeight(plot);
    painter.fillRect(QRect(0, 0, plot.width(), band), Qt::white);
    painter.setFont(titleFont(plot));
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, plot.width(), band), Qt::AlignCenter, title);
    painter.translate(0, band);
    plot.toPainter(&painter, plot.width(), plot.height());
}

bool writePdf(QCustomPlot& plot, const QString& title, QIODevice& out)
{
    const QSize page(plot.width(), plot.height() + titleHeight(plot));
    // At the screen's resolution a font's points come out as large as in the window; at the
    // writer's own 1200 dots per inch they would be drawn 1200 / 96 times too large.
    const int dpi = plot.logicalDpiX();
    QPdfWriter writer(&out);
    writer.setResolution(dpi);
    writer.setPageSize(QPageSize(QSizeF(page) * 72.0 / dpi, QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QCPPainter painter;
    if (!painter.begin(&writer))
        return false;
    // Drawn in the chart's own pixels onto the whole page, as lines and text rather than a picture.
    painter.setWindow(QRect(QPoint(), page));
    painter.setMode(QCPPainter::pmVectorized);
    drawPicture(plot, title, painter);
    return painter.end();
}

bool writePng(QCustomPlot& plot, const QString& title, QIODevice& out)
{
    QPixmap picture(plot.width(), plot.height() + titleHeight(plot));
    picture.fill(Qt::white);
    QCPPainter painter;
    if (!painter.begin(&picture))
        return false;
    drawPicture(plot, title, painter);
    painter.end();
    return picture.save(&out, "PNG");
}

} // namespace

std::optional<QString> savePicture(QCustomPlot& plot, const QString& title, const QString& path)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const bool drawn = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? writePdf(plot, title, file)
                                                                                      : writePng(plot, title, file);
        if (!drawn)
            file.cancelWriting();
        if (file.commit())
            return std::nullopt;
    }
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
}

} // namespace history
