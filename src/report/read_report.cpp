/*
 * Builds a report's content from one snapshot of a journal file. The file's bytes are measured and
 * hashed first, and their first and last lines give the default span. The journal is then read
 * once, and each entry is fed to every account, up to the measured bytes only. Finally the
 * accounts fill the content, with the program runs clipped to the span the summary settles on.
 */
#include "report/read_report.h"

#include "journal/journal_codes.h"
#include "journal/journal_reader.h"
#include "journal/line_format.h"
#include "report/alarm_account.h"
#include "report/journal_bytes.h"
#include "report/pane_series.h"
#include "report/program_account.h"
#include "report/run_account.h"
#include "report/set_value_account.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace report {

namespace {

// Nothing when the line does not parse, as for an empty line.
std::optional<qint64> timeOf(const QByteArray& line)
{
    const std::optional<JournalEntry> entry = journal::parseLine(line);
    return entry ? std::optional(entry->atMs) : std::nullopt;
}

// Who wrote the journal and which devices it opened, up to the span's end.
class HeadAccount {
public:
    // An opened link lists its device; a later Device fact replaces that plain name with the name
    // followed by the fact's text. User, host and version keep the first value seen.
    void add(const JournalEntry& entry)
    {
        if (entry.kind == JournalEntry::Kind::Link && journal::lineStateOf(entry.code) == pump::LineState::Opened) {
            m_opened = entry.text;
            if (!m_head.devices.contains(entry.text))
                m_head.devices.append(entry.text);
            return;
        }
        if (entry.kind != JournalEntry::Kind::Session)
            return;
        const std::optional<journal::SessionFact> fact = journal::sessionFactOf(entry.code);
        if (fact == journal::SessionFact::Device) {
            const QString named = QStringLiteral("%1（%2）").arg(m_opened, entry.text);
            m_head.devices.removeOne(m_opened);
            if (!m_head.devices.contains(named))
                m_head.devices.append(named);
            return;
        }
        QString* field = fact == journal::SessionFact::User    ? &m_head.user
                         : fact == journal::SessionFact::Host  ? &m_head.host
                         : fact == journal::SessionFact::Version ? &m_head.version
                                                                   : nullptr;
        if (field && field->isEmpty())
            *field = entry.text;
    }
    const Head& head() const { return m_head; }

private:
    Head m_head;
    QString m_opened;
};

} // namespace

std::optional<Content> readReport(const Request& request, QString* error)
{
    const std::optional<JournalBytes> bytes = journalBytes(request.journal, error);
    if (!bytes)
        return std::nullopt;
    const std::optional<qint64> firstMs = timeOf(bytes->firstLine);
    const std::optional<qint64> lastMs = timeOf(bytes->lastLine);
    // Without bounds in the request, the span runs from the first to the last line's time. If
    // those do not parse, it is unbounded.
    const qint64 fromMs = request.fromMs.value_or(firstMs.value_or(std::numeric_limits<qint64>::min()));
    const qint64 toMs = request.toMs.value_or(lastMs.value_or(std::numeric_limits<qint64>::max()));

    HeadAccount head;
    RunAccount run(fromMs, toMs);
    SetValueAccount setValues(fromMs, toMs);
    ProgramAccount programs;
    AlarmAccount alarms(fromMs, toMs);
    // The panes get 0 instead of the extremes, since max minus min would overflow PaneSeries's
    // span subtraction.
    PaneSeries panes(request.fromMs.value_or(firstMs.value_or(0)), request.toMs.value_or(lastMs.value_or(0)),
                     request.columns);
    std::optional<Moment> first; // the journal's first and last entries
    Moment last;
    qint64 latestMs = std::numeric_limits<qint64>::min();
    // Lines a panel appended after the bytes were counted are not this report's.
    qint64 consumed = bytes->headerBytes;
    // Each line counts with one byte for its line end. With covered at 1000, a header of 100 and
    // lines of 449 bytes, the totals are 550 and 1000, so two lines are read and a third (1450) is
    // not.
    const auto wanted = [&](QByteArrayView line) {
        consumed += line.size() + 1;
        return consumed <= bytes->covered;
    };
    const auto onEntry = [&](const JournalEntry& entry) {
        // A clock set back must not unsort the run: such an entry takes the newest time so far.
        const qint64 at = latestMs = std::max(entry.atMs, latestMs);
        if (at <= toMs)
            head.add(entry);
        run.add(entry, at);
        setValues.add(entry, at);
        programs.add(entry, at);
        alarms.add(entry, at);
        panes.add(entry, at);
        if (!first)
            first = Moment{at, entry.utcOffsetSeconds};
        // last follows the newest entry not past the span's end. Before any entry reaches the
        // span, it keeps following, so it is the entry nearest the span.
        if (at <= toMs || last.ms < fromMs)
            last = {at, entry.utcOffsetSeconds};
    };
    if (!journal::read(request.journal, onEntry, error, wanted))
        return std::nullopt;
    // The file held no entries, even if its lines were all readable.
    if (!first) {
        *error = QStringLiteral("%1 中没有记录").arg(QDir::toNativeSeparators(request.journal));
        return std::nullopt;
    }

    Content content;
    content.head = head.head();
    // The span asked for, within the journal's; at the offsets of the entries nearest.
    content.summary.start = {std::max(fromMs, first->ms), first->utcOffsetSeconds};
    content.summary.end = {std::max(std::min(toMs, latestMs), content.summary.start.ms), last.utcOffsetSeconds};
    run.fill(content.summary, content.summary.end.ms);
    content.setValues = setValues.values();
    std::sort(content.setValues.unconfirmed.begin(), content.setValues.unconfirmed.end(),
              [](const Written& a, const Written& b) { return a.at.ms < b.at.ms; });
    content.panes = panes.panes();
    // The plan line is written straight into the panes.
    content.programs = programs.runs(content.summary.start.ms, content.summary.end.ms, run.volume(), &content.panes.plan);
    alarms.fill(content);
    // Names the journal by its file name, the bytes covered and their hash, so later appends do
    // not change what the report claims.
    content.journal = {QFileInfo(request.journal).fileName(), bytes->covered, bytes->sha256Hex};
    return content;
}

} // namespace report
