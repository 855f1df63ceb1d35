/*
 * Draws one key face: a rounded blue tile with a top-to-bottom gradient and a faint highlight
 * line, then either a white triangle for Up and Down or a centred white label. Each mark is drawn
 * twice, first as a dark translucent shadow offset by (0.6, 0.8), then in white over it. keyFace
 * fills a blank canvas of kKeyFaceSize and paints the tile before the mark, so the mark lies on
 * top.
 */
#include "artwork/artwork_drawing.h"

#include "artwork/artwork_canvas.h"

#include <QPainter>
#include <QPainterPath>

namespace artwork {
namespace {

using drawing::kKeyFaceSize;

void paintTile(QPainter& p)
{
    // Inset by half a pixel so that the 1-pixel pen falls on whole pixels instead of straddling
    // two.
    const QRectF tile = QRectF(QPointF(0, 0), kKeyFaceSize).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient body(tile.topLeft(), tile.bottomLeft());
    body.setColorAt(0.0, QColor(62, 124, 222));
    body.setColorAt(0.5, QColor(38, 94, 196));
    body.setColorAt(1.0, QColor(26, 70, 168));
    p.setPen(QPen(QColor(150, 200, 255), 1));
    p.setBrush(body);
    p.drawRoundedRect(tile, 3, 3);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(3, 1.5), QPointF(kKeyFaceSize.width() - 3, 1.5));
}

void paintTriangle(QPainter& p, bool up)
{
    const QPointF c(kKeyFaceSize.width() / 2.0, kKeyFaceSize.height() / 2.0);
    const double half = 6.5, rise = 5.5;
    // For Up, sign is -1: the apex sits 5.5 pixels above the centre and the base 4.4 below it;
    // Down mirrors this.
    const double sign = up ? -1 : 1;
    const QPolygonF triangle{c + QPointF(0, sign * rise), c + QPointF(-half, -sign * rise * 0.8),
                             c + QPointF(half, -sign * rise * 0.8)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 70, 110));
    p.drawPolygon(triangle.translated(0.6, 0.8));
    p.setBrush(Qt::white);
    p.drawPolygon(triangle);
}

void paintGlyph(QPainter& p, const QString& text)
{
    // One character is set at 14 points and a word at 11; a label of four or more characters, such
    // as STOP, passes true as latinFont's second argument.
    const bool word = text.size() > 1;
    p.setFont(canvas::latinFont(word ? 11 : 14, text.size() > 3));
    const QRectF area(QPointF(0, 0), kKeyFaceSize);
    p.setPen(QColor(0, 20, 70, 110));
    p.drawText(area.translated(0.6, 0.8), Qt::AlignCenter, text);
    p.setPen(Qt::white);
    p.drawText(area, Qt::AlignCenter, text);
}

QString glyphText(KeyFace face)
{
    switch (face) {
    case KeyFace::L: return QStringLiteral("L");
    case KeyFace::P: return QStringLiteral("P");
    case KeyFace::Run: return QStringLiteral("RUN");
    case KeyFace::Stop: return QStringLiteral("STOP");
    case KeyFace::Up:
    case KeyFace::Down: return {};
    // Relies on the remaining faces following Digit0 in order: a face three past Digit0 shows "3".
    default: return QString::number(static_cast<int>(face) - static_cast<int>(KeyFace::Digit0));
    }
}

} // namespace

QImage drawing::keyFace(KeyFace face)
{
    QImage image = canvas::blank(kKeyFaceSize);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintTile(p);
    if (face == KeyFace::Up || face == KeyFace::Down)
        paintTriangle(p, face == KeyFace::Up);
    else
        paintGlyph(p, glyphText(face));
    // The painter is ended before the image is returned, so all drawing is done first.
    p.end();
    return image;
}

} // namespace artwork
