/*
 * Paints a titled table through a Pager. paintTable keeps the title on a page only if its header
 * and two rows fit below it, then paints each row in a band of fixed height at the top the pager's
 * take gives, and repeats the header row after every page break. paintRow draws one band cell by
 * cell, left to right by column width, cuts overflowing text short, and rules a light line under
 * it.
 */
#include "report/report_table.h"

#include "report/pager.h"

#include <QFontMetricsF>

namespace report {

namespace {

void paintRow(Pager& pager, const QFont& font, const std::vector<TableColumn>& columns, const QStringList& cells,
              double top, double height)
{
    QPainter* painter = pager.painter();
    // Without a painter nothing is drawn, though the caller has already taken the band's height
    // from the pager.
    if (!painter)
        return;
    painter->setFont(font);
    const QFontMetricsF metrics(font, &pager.device());
    double left = pager.left();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const double width = pager.mm(columns[i].widthMm);
        // Each cell is inset 0.8 mm on both sides: a 30 mm column leaves 28.4 mm for its text.
        const QRectF cell(left + pager.mm(0.8), top, width - pager.mm(1.6), height);
        // A row with fewer strings than columns leaves the missing cells empty.
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(cells.value(qsizetype(i)), Qt::ElideRight, cell.width()));
        left += width;
    }
    painter->setPen(QPen(QColor(0xb0, 0xb0, 0xb0), pager.mm(0.1)));
    // The rule ends at the sum of the column widths, so it is as wide as the table, not the page.
    painter->drawLine(QPointF(pager.left(), top + height), QPointF(left, top + height));
    // The pen goes back to black so text painted afterwards is not grey.
    painter->setPen(Qt::black);
}

} // namespace

void paintTable(Pager& pager, const QString& title, const std::vector<TableColumn>& columns,
                const std::vector<QStringList>& rows)
{
    const QFont titleFont = reportFont(11, true);
    const QFont headFont = reportFont(7, true);
    const QFont bodyFont = reportFont(7);
    const double rowHeight = pager.lineHeight(bodyFont) * 1.3;
    QStringList heads;
    for (const TableColumn& column : columns)
        heads.append(column.title);
    // The title never stands alone at a page's foot.
    if (pager.room() < pager.mm(3) + pager.lineHeight(titleFont) + 3 * rowHeight)
        pager.breakPage();
    else
        pager.skip(pager.mm(3));
    pager.line(titleFont, title);
    paintRow(pager, headFont, columns, heads, pager.take(rowHeight), rowHeight);
    for (const QStringList& row : rows) {
        // Rows are never split: one that does not fit goes whole to the next page, under a new
        // header row.
        if (pager.room() < rowHeight) {
            pager.breakPage();
            paintRow(pager, headFont, columns, heads, pager.take(rowHeight), rowHeight);
        }
        paintRow(pager, bodyFont, columns, row, pager.take(rowHeight), rowHeight);
    }
}

} // namespace report
