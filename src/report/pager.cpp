/*
 * Lays the report out as blocks stacked down a body rectangle and breaks to a new page when a
 * block does not fit. The same layout is run twice: with a null painter it only advances the
 * cursor to count pages, and with a painter it draws. Each page's foot is drawn when the page
 * ends, through breakPage or finish.
 */
#include "report/pager.h"

#include "artwork/fonts.h"

#include <QFontMetricsF>

namespace report {

namespace {

constexpr double kMarginMm = 15;
constexpr double kFootMm = 8; // below the body: the page's number

} // namespace

QFont reportFont(double pointSize, bool bold)
{
    QFont font = songFont(pointSize);
    font.setBold(bold);
    return font;
}

// The dots per millimetre come from the vertical logical DPI; at 300 dpi that is 300 / 25.4 ≈
// 11.8.
Pager::Pager(QPagedPaintDevice& device, QPainter* painter, int pageCount)
    : m_device(device)
    , m_painter(painter)
    , m_pageCount(pageCount)
    , m_dotsPerMm(device.logicalDpiY() / 25.4)
{
    const QRectF page(0, 0, device.width(), device.height());
    // QPdfWriter and QPrinter both paint from the page's margins; ours are kept inside them.
    const double margin = std::max(0.0, mm(kMarginMm) - device.pageLayout().marginsPixels(device.logicalDpiY()).left());
    m_body = page.adjusted(margin, margin, -margin, -margin - mm(kFootMm));
    m_y = m_body.top();
}

double Pager::take(double height)
{
    // On a page that is still empty the block is placed even when it is too tall, so an oversized
    // block does not break page after page forever.
    if (m_y + height > m_body.bottom() && m_y > m_body.top())
        breakPage();
    const double top = m_y;
    m_y += height;
    return top;
}

void Pager::breakPage()
{
    foot();
    ++m_page;
    // In the counting pass only the page number advances.
    if (m_painter)
        m_device.newPage();
    m_y = m_body.top();
}

int Pager::finish()
{
    foot();
    return m_page;
}

double Pager::lineHeight(const QFont& font) const
{
    return QFontMetricsF(font, &m_device).lineSpacing();
}

void Pager::line(const QFont& font, const QString& text, double indent)
{
    const double height = lineHeight(font);
    const double top = take(height);
    if (!m_painter)
        return;
    m_painter->setFont(font);
    const QFontMetricsF metrics(font, &m_device);
    const QRectF box(m_body.left() + indent, top, m_body.width() - indent, height);
    m_painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, box.width()));
}

void Pager::foot()
{
    if (!m_painter)
        return;
    const QFont font = reportFont(8);
    m_painter->setFont(font);
    // The foot sits 2 mm below the body in a box 5 mm high, inside the 8 mm the body leaves free.
    const QRectF box(m_body.left(), m_body.bottom() + mm(2), m_body.width(), mm(5));
    m_painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter,
                        QStringLiteral("第 %1 页，共 %2 页").arg(m_page).arg(m_pageCount));
}

} // namespace report
