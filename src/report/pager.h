#pragma once

#include <QFont>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QRectF>
#include <QString>

namespace report {

// The report's pages as a column of blocks from the top down: a block that does not fit below
// the cursor starts a new page. Laid out twice: once without a painter to count the pages, then
// painted, each page's foot naming its number and the count.
class Pager {
public:
    // painter null: count only.
    Pager(QPagedPaintDevice& device, QPainter* painter, int pageCount);

    double mm(double millimetres) const { return millimetres * m_dotsPerMm; }
    // The printable column, in device dots.
    double left() const { return m_body.left(); }
    double width() const { return m_body.width(); }
    double bottom() const { return m_body.bottom(); }
    double y() const { return m_y; }
    QPainter* painter() const { return m_painter; }
    QPaintDevice& device() const { return m_device; }

    // The top of a block of this height, on a new page when it does not fit on this one.
    double take(double height);
    void skip(double height) { m_y += height; }
    // Ends this page; what follows starts at the next one's top.
    void breakPage();
    // What is left on this page below the cursor.
    double room() const { return m_body.bottom() - m_y; }
    // Ends the last page (its foot); the number of pages.
    int finish();

    // One line of text at the cursor, cut to the width with "…" when too long.
    void line(const QFont& font, const QString& text, double indent = 0);
    double lineHeight(const QFont& font) const;

private:
    void foot();

    QPagedPaintDevice& m_device;
    QPainter* m_painter;
    int m_pageCount;
    int m_page = 1;
    double m_dotsPerMm;
    QRectF m_body;
    double m_y;
};

// The report's faces: the Song face at the given size, bold or not.
QFont reportFont(double pointSize, bool bold = false);

} // namespace report
