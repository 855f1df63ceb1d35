/*
 * Writes the report as an A4 PDF/A-1b at 600 dpi. layOut places the sections in a fixed order with
 * the chart after the journal facts. paintReport runs it twice: first with a painterless Pager to
 * count pages, then with a painter and that count so each foot can show it. writeReportPdf paints
 * into a .part file and renames it into place.
 */
#include "report/report_pdf.h"

#include "report/pager.h"
#include "report/report_chart.h"
#include "report/report_pages.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

namespace report {

namespace {

// The chart block gets this height, or only what is left on the page if less.
constexpr double kPanesHeightMm = 110;

void layOut(Pager& pager, const Content& content, const Made& made)
{
    paintHead(pager, content, made);
    paintSummary(pager, content);
    paintJournal(pager, content.journal);
    pager.skip(pager.mm(3));
    // The panes never split across pages. Their box runs from the top returned by take to the
    // cursor after it.
    const double top = pager.take(std::min(pager.mm(kPanesHeightMm), pager.room()));
    if (QPainter* painter = pager.painter())
        paintPanes(*painter, QRectF(pager.left(), top, pager.width(), pager.y() - top), pager.mm(1), content.panes,
                   content.summary.start.utcOffsetSeconds);
    paintPrograms(pager, content);
    paintAlarms(pager, content);
    paintUnconfirmed(pager, content);
    paintSignatures(pager);
}

} // namespace

// Returns the page count, or 0 when the painter cannot begin on the device.
int paintReport(QPagedPaintDevice& device, const Content& content, const Made& made)
{
    // Counted first, so that every page's foot can name the count.
    Pager counting(device, nullptr, 0);
    layOut(counting, content, made);
    const int pages = counting.finish();
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    Pager pager(device, &painter, pages);
    layOut(pager, content, made);
    pager.finish();
    return pages;
}

std::optional<QString> writeReportPdf(const QString& path, const Content& content, const Made& made)
{
    // Written beside its place and moved there whole, so that a failure leaves no half a report.
    const QString partial = path + QStringLiteral(".part");
    bool painted = false;
    {
        // The writer lives in its own scope, so the file is closed before its size is checked and
        // it is renamed.
        QPdfWriter writer(partial);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(600);
        writer.setTitle(QStringLiteral("运行报告 %1").arg(content.journal.fileName));
        writer.setCreator(made.version);
        painted = paintReport(writer, content, made) > 0;
    }
    QFile written(partial);
    // No pages, or a missing or empty file, counts as failure and the part file is removed.
    if (!painted || !written.exists() || written.size() == 0) {
        written.remove();
        return QStringLiteral("%1 (无法写入)").arg(QDir::toNativeSeparators(path));
    }
    // Any earlier report at the path is removed first, because QFile::rename does not overwrite an
    // existing file.
    QFile::remove(path);
    if (!written.rename(path)) {
        const QString reason = written.errorString();
        written.remove();
        return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), reason);
    }
    return std::nullopt;
}

} // namespace report
