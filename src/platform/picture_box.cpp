/*
 * Keeps a persistent image the size of the widget, draws lines in user coordinates onto it, and
 * paints from it on each paint event. Drawing goes through a Lines batch that borrows the box's
 * long-lived painter, maps both ends with toPixels, and collects the pixel rectangles it touched,
 * so that its destructor asks for a single repaint of their union. cls wipes the image and
 * resizeEvent copies it onto a new one; both close the painter first, and painter() reopens it
 * with the fore pen at the next line.
 */
#include "platform/picture_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Far outside any screen, yet small enough for the rasteriser: a value too large to draw is
// clamped here and its line leaves the box as a steep one would.
constexpr double kDrawableLimit = 1.0e5;

// NaN, as 0/0 gives when both corners share a coordinate and the point lies on it, has nowhere to
// be clamped to and becomes 0.
double drawable(double pixels)
{
    if (std::isnan(pixels))
        return 0.0;
    return std::clamp(pixels, -kDrawableLimit, kDrawableLimit);
}

} // namespace

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent fills or copies every pixel it is asked for, so Qt need not erase the widget
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setScale(QPointF topLeft, QPointF bottomRight)
{
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
}

void PictureBox::setForeColor(const QColor& colour)
{
    m_foreColor = colour;
    m_forePen = QPen(colour, 0);
}

QColor PictureBox::foreColor() const
{
    return m_foreColor;
}

QPointF PictureBox::toPixels(QPointF user) const
{
    const double x = (user.x() - m_topLeft.x()) / (m_bottomRight.x() - m_topLeft.x()) * width();
    const double y = (user.y() - m_topLeft.y()) / (m_bottomRight.y() - m_topLeft.y()) * height();
    return {drawable(x), drawable(y)};
}

void PictureBox::line(QPointF from, QPointF to)
{
    line(from, to, m_foreColor);
}

void PictureBox::line(QPointF from, QPointF to, const QColor& colour)
{
    // A batch of one line; its destructor repaints just that line's area.
    Lines(*this).line(from, to, colour);
}

PictureBox::Lines::Lines(PictureBox& box)
    : m_box(box)
    , m_painter(box.painter())
{
}

PictureBox::Lines::~Lines()
{
    // Clipping is left on the shared painter otherwise, and the next batch would inherit it.
    unclip();
    if (!m_touched.isEmpty())
        m_box.update(m_touched);
}

QPainter* PictureBox::painter()
{
    if (m_surface.isNull())
        m_surface = blankSurface();
    // Before the box has a size there is nothing to draw on.
    if (m_surface.isNull())
        return nullptr;
    if (!m_painter.isActive()) {
        m_painter.begin(&m_surface);
        // The pen is set again at each opening, so a surface wiped by cls starts over in the fore
        // colour.
        m_painter.setPen(m_forePen);
    }
    return &m_painter;
}

void PictureBox::Lines::line(QPointF from, QPointF to)
{
    line(from, to, m_box.m_foreColor);
}

void PictureBox::Lines::line(QPointF from, QPointF to, const QColor& colour)
{
    // No surface yet because the box has no size: the line is dropped.
    if (!m_painter)
        return;
    const QPointF start = m_box.toPixels(from);
    const QPointF end = m_box.toPixels(to);
    // Two pixels beyond the line all round hold every pixel it lights, whatever the rounding.
    QRect touched = QRectF(start, end).normalized().adjusted(-2.0, -2.0, 2.0, 2.0).toAlignedRect();
    if (m_clip) {
        // A line wholly outside the clip lights nothing, so it is neither drawn nor repainted.
        touched &= *m_clip;
        if (touched.isEmpty())
            return;
    }
    // Compared by colour, so that a run of lines in one colour sets the pen only once.
    if (m_painter->pen().color() != colour)
        m_painter->setPen(m_box.penFor(colour));
    m_painter->drawLine(start, end);
    m_touched |= touched;
}

void PictureBox::Lines::clip(QPointF corner, QPointF oppositeCorner)
{
    if (!m_painter)
        return;
    const QRectF area = QRectF(m_box.toPixels(corner), m_box.toPixels(oppositeCorner)).normalized();
    // toAlignedRect rounds outward, so fractional edges widen the clip rather than cut it.
    m_clip = area.adjusted(-1.0, -1.0, 1.0, 1.0).toAlignedRect();
    m_painter->setClipRect(*m_clip);
}

void PictureBox::Lines::unclip()
{
    if (m_clip)
        m_painter->setClipping(false);
    m_clip.reset();
}

const QPen& PictureBox::penFor(const QColor& colour)
{
    if (colour == m_foreColor)
        return m_forePen;
    // Every colour but the fore colour shares this one cached pen, rebuilt only when the colour
    // changes.
    if (m_otherPen.color() != colour)
        m_otherPen = QPen(colour, 0);
    return m_otherPen;
}

void PictureBox::cls()
{
    if (m_surface.isNull())
        return;
    // The painter is closed before the fill; the next line reopens it through painter().
    if (m_painter.isActive())
        m_painter.end();
    m_surface.fill(palette().color(QPalette::Base));
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_surface.isNull()) {
        painter.fillRect(event->rect(), palette().color(QPalette::Base));
        return;
    }
    // The source rectangle is scaled by the image's device pixel ratio, since the surface holds
    // device pixels while the event rectangle is in widget pixels.
    painter.drawImage(event->rect(), m_surface,
                      QRectF(QPointF(event->rect().topLeft()) * m_surface.devicePixelRatio(),
                             QSizeF(event->rect().size()) * m_surface.devicePixelRatio()));
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_surface.isNull())
        return;
    if (m_painter.isActive())
        m_painter.end();
    // The old drawing is kept at the top-left: a larger box gains background at the right and
    // bottom, a smaller one crops.
    QImage resized = blankSurface();
    QPainter painter(&resized);
    painter.drawImage(QPointF(0, 0), m_surface);
    painter.end();
    m_surface = resized;
}

QImage PictureBox::blankSurface() const
{
    const qreal ratio = devicePixelRatioF();
    QImage blank(size() * ratio, QImage::Format_RGB32);
    blank.setDevicePixelRatio(ratio);
    blank.fill(palette().color(QPalette::Base));
    return blank;
}
