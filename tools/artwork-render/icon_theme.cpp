/*
 * Writes the application icon as an icon theme lays it out: one scalable SVG painted on a 64 by 64
 * canvas, then a PNG for each size in kSizes. Each file goes through QSaveFile, so it appears
 * under its name only once committed. A failure is reported on standard error with its path, and
 * write still attempts the remaining files.
 */
#include "icon_theme.h"

#include "artwork/artwork_drawing.h"

#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cstdio>

namespace icon_theme {
namespace {

bool failed(const QString& path, const QString& reason)
{
    std::fprintf(stderr, "duravel-artwork-render: %s: %s\n", qPrintable(path), qPrintable(reason));
    return false;
}

bool writePng(const QDir& dir, const QString& iconName, int size)
{
    // The size fills both %1 places, so 16 gives "hicolor/16x16/apps".
    const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
    if (!dir.mkpath(folder))
        return failed(dir.filePath(folder), QStringLiteral("cannot make the folder"));
    QSaveFile file(dir.filePath(folder + QLatin1Char('/') + iconName + QStringLiteral(".png")));
    if (!file.open(QIODevice::WriteOnly) || !artwork::drawing::icon(size).save(&file, "PNG") || !file.commit())
        return failed(file.fileName(), file.errorString());
    return true;
}

bool writeSvg(const QDir& dir, const QString& iconName)
{
    const QString folder = QStringLiteral("hicolor/scalable/apps");
    if (!dir.mkpath(folder))
        return failed(dir.filePath(folder), QStringLiteral("cannot make the folder"));
    QSaveFile file(dir.filePath(folder + QLatin1Char('/') + iconName + QStringLiteral(".svg")));
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.fileName(), file.errorString());
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(QSize(64, 64));
    svg.setViewBox(QRect(0, 0, 64, 64));
    svg.setTitle(iconName);
    QPainter painter(&svg);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every detail: a drawing is shown large as often as small.
    artwork::drawing::paintIcon(painter, 64);
    // The painter must end before the commit so the SVG is complete when it is saved.
    if (!painter.end() || !file.commit())
        return failed(file.fileName(), file.errorString());
    return true;
}

} // namespace

bool write(const QDir& dir, const QString& iconName)
{
    bool written = writeSvg(dir, iconName);
    // The non-short-circuit &= still writes every size after one has failed.
    for (const int size : kSizes)
        written &= writePng(dir, iconName, size);
    return written;
}

} // namespace icon_theme
