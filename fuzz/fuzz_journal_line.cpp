// Any bytes as a journal line: nothing crashes, and a line that is taken, written again, reads
// back as the same entry and the same line.

#include "journal/line_format.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool same(const JournalEntry& a, const JournalEntry& b)
{
    return a.atMs == b.atMs && a.utcOffsetSeconds == b.utcOffsetSeconds && a.kind == b.kind && a.pump == b.pump
           && a.code == b.code && a.value == b.value && a.text == b.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<JournalEntry> entry = journal::parseLine(line);
    if (!entry)
        return 0;
    QByteArray written;
    journal::appendLine(*entry, written);
    // A line end stays inside a quoted field; the reader never hands one over.
    require(written.endsWith('\n') && (line.contains('\n') || written.count('\n') == 1));
    const std::optional<JournalEntry> back = journal::parseLine(QByteArrayView(written).chopped(1));
    require(back && same(*back, *entry));
    QByteArray again;
    journal::appendLine(*back, again);
    require(again == written);
    return 0;
}
