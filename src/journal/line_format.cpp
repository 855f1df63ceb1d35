/*
 * Turns a journal entry into one six-column CSV line and reads such a line back. appendLine writes
 * time, event, pump, code, value and text, and quotes only the fields that need it. parseLine
 * splits a line into exactly six fields, undoing the quotes, and rejects the line when its time or
 * event name does not read, or when it has a value that is not a number.
 */
#include "journal/line_format.h"

#include "journal/local_time.h"
#include "platform/text_rules.h"

#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace journal {

namespace {

constexpr int kColumns = 6;


bool needsQuotes(QByteArrayView field)
{
    for (char c : field) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

void appendField(QByteArrayView field, QByteArray& out)
{
    // Plain fields, the usual case, go out as they are, with no copy.
    if (!needsQuotes(field)) {
        out.append(field);
        return;
    }
    // Each quote inside is doubled, so a"b is written as "a""b".
    out.append('"');
    for (char c : field) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

std::optional<JournalEntry::Kind> kindNamed(QByteArrayView name)
{
    const std::string_view text(name.data(), static_cast<size_t>(name.size()));
    // The index is the enum value, since kKindNames lists the names in the order of
    // JournalEntry::Kind.
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == text)
            return static_cast<JournalEntry::Kind>(i);
    }
    return std::nullopt;
}

std::optional<double> numberIn(QByteArrayView field)
{
    // Short fields, the usual case, are widened on the stack instead of in a new string.
    char16_t wide[64];
    // Fields longer than the stack buffer take the slower path through a heap string.
    if (field.size() > qsizetype(std::size(wide)))
        return textrules::toNumber(QString::fromLatin1(field));
    // Each byte is widened by its value, as Latin-1.
    for (qsizetype i = 0; i < field.size(); ++i)
        wide[i] = static_cast<unsigned char>(field[i]);
    return textrules::toNumber(QStringView(wide, field.size()));
}

// The line's fields with quotes undone; a quoted field's text is kept in its own buffer.
struct Fields {
    // Each view points into the line, or into unquoted when the field was quoted.
    std::array<QByteArrayView, kColumns> view;
    std::array<QByteArray, kColumns> unquoted;
};

// Reads a quoted field that starts at pos; false when it is not closed.
bool readQuoted(QByteArrayView line, qsizetype& pos, QByteArray& into)
{
    into.clear();
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c != '"') {
            into.append(c);
        } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
            into.append('"');
            ++pos;
        } else {
            // pos now sits just past the closing quote, where split expects a comma or the line
            // end.
            ++pos;
            return true;
        }
    }
    return false;
}

bool split(QByteArrayView line, Fields& fields)
{
    qsizetype pos = 0;
    for (int i = 0; i < kColumns; ++i) {
        if (pos < line.size() && line[pos] == '"') {
            if (!readQuoted(line, pos, fields.unquoted[i]))
                return false;
            fields.view[i] = fields.unquoted[i];
        } else {
            // An empty view may have no data at all, which memchr must never be handed.
            const char* begin = line.data() + pos;
            const void* comma = pos < line.size() ? std::memchr(begin, ',', static_cast<size_t>(line.size() - pos)) : nullptr;
            const qsizetype end = comma ? static_cast<const char*>(comma) - line.data() : line.size();
            fields.view[i] = line.sliced(pos, end - pos);
            // A quote inside an unquoted field makes the line unreadable.
            if (end > pos && std::memchr(begin, '"', static_cast<size_t>(end - pos)))
                return false;
            pos = end;
        }
        const bool last = i == kColumns - 1;
        // Every field but the last must end at a comma and the last at the line end, so a line
        // with too few or too many fields is rejected.
        if (last ? pos != line.size() : pos >= line.size() || line[pos] != ',')
            return false;
        ++pos;
    }
    return true;
}

} // namespace

// The fewest significant digits that read back as the same double, written out in plain
// decimals (fixed notation alone would spell out a large value's binary digits); -0 is 0.
void appendPlainNumber(double value, QByteArray& out)
{
    if (!std::isfinite(value))
        return;
    // Also catches -0, which compares equal to 0.
    if (value == 0) {
        out.append('0');
        return;
    }
    char scientific[32]; // -d.dddddddddddddddde-308
    const char* end = std::to_chars(scientific, scientific + sizeof scientific, value,
                                    std::chars_format::scientific).ptr;
    const char* e = std::find(static_cast<const char*>(scientific), end, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    const char* first = scientific;
    if (*first == '-') {
        out.append('-');
        ++first;
    }
    QByteArray digits(first, e - first);
    digits.remove(1, digits.size() > 1 ? 1 : 0); // the point after the first digit
    // For example, 1234.5 is written as 1.2345e+03, which gives digits 12345 and pointAt 4, so the
    // output is 1234.5. 0.00123 gives pointAt -2, so the output is 0.00123. 1e20 gives digits 1
    // followed by twenty zeros.
    const qsizetype pointAt = exponent + 1;
    if (pointAt <= 0) {
        out.append("0.").append(QByteArray(-pointAt, '0')).append(digits);
    } else if (pointAt >= digits.size()) {
        out.append(digits).append(QByteArray(pointAt - digits.size(), '0'));
    } else {
        out.append(digits.left(pointAt)).append('.').append(digits.mid(pointAt));
    }
}

void appendLine(const JournalEntry& entry, QByteArray& out)
{
    char time[kIsoTimeLength];
    writeIsoTime(entry.atMs, entry.utcOffsetSeconds, time);
    out.append(time, kIsoTimeLength);
    out.append(',');
    const std::string_view kind = kindName(entry.kind);
    out.append(kind.data(), qsizetype(kind.size()));
    out.append(',');
    appendField(entry.pump, out);
    out.append(',');
    appendField(entry.code, out);
    out.append(',');
    // Without a value the column is left empty, and parseLine reads that back as no value.
    if (entry.value)
        appendPlainNumber(*entry.value, out);
    out.append(',');
    appendField(entry.text.toUtf8(), out);
    out.append('\n');
}

std::optional<JournalEntry> parseLine(QByteArrayView line)
{
    Fields fields;
    if (!split(line, fields))
        return std::nullopt;
    const QByteArrayView time = fields.view[0];
    const auto at = parseIsoTime(std::string_view(time.data(), static_cast<size_t>(time.size())));
    const auto kind = kindNamed(fields.view[1]);
    if (!at || !kind)
        return std::nullopt;
    JournalEntry entry;
    entry.atMs = at->msSinceEpoch;
    entry.utcOffsetSeconds = at->utcOffsetSeconds;
    entry.kind = *kind;
    entry.pump = fields.view[2].toByteArray();
    entry.code = fields.view[3].toByteArray();
    // An empty column means no value. Text that is not a number rejects the whole line.
    if (!fields.view[4].isEmpty()) {
        entry.value = numberIn(fields.view[4]);
        if (!entry.value)
            return std::nullopt;
    }
    entry.text = QString::fromUtf8(fields.view[5]);
    return entry;
}

} // namespace journal
