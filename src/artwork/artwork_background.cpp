#include "artwork/artwork_drawing.h"

#include "artwork/artwork_canvas.h"
#include "artwork/artwork_swirl.h"
#include "artwork/fonts.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace artwork {
namespace {

// Everything below is in pixels of the 820 x 616 picture; 15 twips make one pixel.
using drawing::kBackgroundSize;

// Picture1 (600, 4680, 9975 x 2175 twips) and its user scale: y = 2 at the top, -0.8 at the bottom.
constexpr QRectF kChartBox(40, 312, 665, 145);
constexpr double kChartTop = 2.0;
constexpr double kChartBottom = -0.8;

// The framed panel behind the value labels and the keypad (6450..9570 x 90..4320 twips), and its
// divider between the status labels and the keypad (2025 twips).
constexpr QRectF kPanel(430, 6, 208, 282);
constexpr double kPanelDivider = 135;

const QColor kInk(16, 34, 72);           // the chart heading, frame and figures
const QColor kFieldTop(214, 234, 252);   // the light-blue field
const QColor kFieldBottom(178, 210, 243);
const QColor kCyan(0, 238, 255);


void paintField(QPainter& p)
{
    QLinearGradient field(0, 0, 0, kBackgroundSize.height());
    field.setColorAt(0, kFieldTop);
    field.setColorAt(1, kFieldBottom);
    p.fillRect(QRect(QPoint(0, 0), kBackgroundSize), field);
}

// The model designation in large blue capitals outlined in red, set with a slight forward lean.
void paintModelName(QPainter& p)
{
    QFont font = canvas::latinFont(54);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("KVR6718"));
    const QRectF bounds = text.boundingRect();
    QTransform place;
    place.translate(262 - bounds.center().x(), 262);
    place.shear(-0.12, 0);
    text = place.map(text);
    const QRectF box = text.boundingRect();

    p.save();
    // A soft shadow lifts the letters off the swirl.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 10, 50, 60));
    p.drawPath(text.translated(3, 4));
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0.0, QColor(120, 196, 255));
    fill.setColorAt(0.45, QColor(26, 110, 240));
    fill.setColorAt(0.55, QColor(12, 76, 214));
    fill.setColorAt(1.0, QColor(6, 40, 150));
    p.setPen(QPen(QColor(230, 24, 24), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(text);
    p.restore();
}

// The tall framed panel behind the value labels and the keypad.
void paintPanel(QPainter& p)
{
    const QRectF frame = kPanel.adjusted(1, 1, -1, -1);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 70, 60));
    p.drawRoundedRect(frame.translated(2, 3), 10, 10);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0.0, QColor(104, 150, 226));
    fill.setColorAt(1.0, QColor(74, 118, 206));
    p.setBrush(fill);
    p.setPen(QPen(kCyan, 2));
    p.drawRoundedRect(frame, 10, 10);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(2.5, 2.5, -2.5, -2.5), 8, 8);
    p.setPen(QPen(kCyan, 1));
    p.drawLine(QPointF(frame.left() + 1, kPanelDivider + 0.5), QPointF(frame.right() - 1, kPanelDivider + 0.5));
    p.restore();
}

// Screw heads in the panel's corners.
void paintScrews(QPainter& p)
{
    const double inset = 9;
    const QPointF heads[] = {kPanel.topLeft() + QPointF(inset, inset), kPanel.topRight() + QPointF(-inset, inset),
                             kPanel.bottomLeft() + QPointF(inset, -inset),
                             kPanel.bottomRight() + QPointF(-inset, -inset)};
    p.save();
    for (const QPointF& at : heads) {
        QRadialGradient metal(at - QPointF(1.2, 1.2), 4.5);
        metal.setColorAt(0, QColor(240, 248, 255));
        metal.setColorAt(1, QColor(110, 140, 190));
        p.setPen(QPen(QColor(30, 60, 120), 0.8));
        p.setBrush(metal);
        p.drawEllipse(at, 3.4, 3.4);
        p.setPen(QPen(QColor(40, 70, 130), 1.0));
        p.drawLine(at + QPointF(-2, 1.2), at + QPointF(2, -1.2));
    }
    p.restore();
}

double chartY(double value)
{
    return kChartBox.top() + (kChartTop - value) / (kChartTop - kChartBottom) * kChartBox.height();
}

// The chart's heading, the frame around Picture1 and the y-axis figures to its left.
void paintChartFrame(QPainter& p)
{
    p.save();
    QFont heading = songFont(10);
    heading.setPixelSize(14);
    p.setFont(heading);
    p.setPen(kInk);
    p.drawText(QRectF(kChartBox.left(), 284, 400, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("泵当前压力（单位：MPa）"));

    const QRectF frame = kChartBox.adjusted(-0.5, -0.5, 0.5, 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 70, 45));
    p.drawRect(frame.translated(2, 2));
    // The box itself is white, as Picture1 is, and the frame sits on the pixels just outside it.
    p.setBrush(Qt::white);
    p.setPen(QPen(kInk, 1));
    p.drawRect(frame);

    p.setFont(canvas::latinFont(11));
    for (double value : {2.0, 1.5, 1.0, 0.5, 0.0}) {
        const double y = chartY(value);
        p.drawLine(QPointF(kChartBox.left() - 5, y), QPointF(kChartBox.left() - 1, y));
        p.drawText(QRectF(0, y - 8, kChartBox.left() - 7, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(value, 'f', 1));
    }
    p.restore();
}

} // namespace

QImage drawing::background()
{
    QImage image = canvas::blank(kBackgroundSize);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintField(p);
    swirl::paintGlow(p);
    swirl::paintArms(p);
    swirl::paintSparkles(p);
    paintModelName(p);
    paintPanel(p);
    paintScrews(p);
    paintChartFrame(p);
    p.end();
    return image;
}

} // namespace artwork
