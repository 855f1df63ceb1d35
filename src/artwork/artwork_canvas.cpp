/*
 * Gives the drawing code a surface matched to the screen's pixel density and a single bold sans
 * face.
 */
#include "artwork/artwork_canvas.h"

#include <QGuiApplication>

namespace artwork::canvas {

QImage blank(QSize size)
{
    // Falls back to a ratio of 1 when no application object exists.
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // At a ratio of 2, a request for 39 x 21 makes a 78 x 42 buffer that still paints as 39 x 21.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

QFont latinFont(int pixelSize, bool condensed)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    if (condensed)
        font.setStretch(QFont::Condensed);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace artwork::canvas
