/*
 * Reads and writes program files: a header line, then one comma-separated line per step giving
 * minutes, flow, an optional pressure and the mode. parseProgram decodes line by line, skips
 * comments and blanks, hands each step line to stepFrom, and stops at the first problem with its
 * line number. readProgramFile caps the size before parsing. writeProgramFile writes programText
 * through QSaveFile, so a failed write leaves the old file in place.
 */
#include "events/program_file.h"

#include "events/program_texts.h"
#include "events/step_check.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <charconv>

namespace program {

namespace {

FileRefusal refusal(int line, const QString& reason)
{
    return FileRefusal{line, reason};
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    // Only one trailing carriage return is removed, so LF and CRLF line ends read the same.
    return line.endsWith('\r') ? line.chopped(1) : line;
}

bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

} // namespace

Checked<Step> stepOfLine(QStringView line)
{
    // Quotes are refused outright rather than read as CSV quoting, so a field can never hold a
    // comma.
    if (line.contains(QLatin1Char('"')))
        return Problem{QStringLiteral("字段中不能有引号")};
    const QList<QStringView> fields = line.split(QLatin1Char(','));
    // For example, "10,1.5,,ramp" splits into four fields, the third empty; "10,1.5" gives two and
    // is refused with that count.
    if (fields.size() != 4)
        return Problem{texts::fieldCount(fields.size())};
    return stepFrom(fields[0], fields[1], fields[2], fields[3]);
}

std::variant<Program, FileRefusal> parseProgram(QByteArrayView bytes)
{
    // A byte order mark is how some editors say UTF-8; it is not part of the header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    std::vector<Step> steps;
    int lineNumber = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        // A last line with no newline still counts, ending where the bytes end.
        const QByteArrayView raw = withoutLineEnd(bytes.sliced(at, (end < 0 ? bytes.size() : end) - at));
        at = next;
        ++lineNumber;

        // Each line gets a fresh stateless decoder, so an error belongs to that line alone.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decoder(raw);
        if (decoder.hasError())
            return refusal(lineNumber, QStringLiteral("不是 UTF-8 文本"));
        if (lineNumber == 1) {
            if (line != QLatin1String(kHeader))
                return refusal(1, QStringLiteral("首行应为 %1").arg(QLatin1String(kHeader)));
            continue;
        }
        if (line.startsWith(QLatin1Char('#')) || isBlank(line))
            continue;
        // The limit is checked before parsing, so the refusal names the first line past it.
        if (qsizetype(steps.size()) == kMaxSteps)
            return refusal(lineNumber, QStringLiteral("步数超过 %1").arg(kMaxSteps));
        Checked<Step> step = stepOfLine(line);
        if (const Problem* problem = std::get_if<Problem>(&step))
            return refusal(lineNumber, problem->reason);
        steps.push_back(std::get<Step>(step));
    }
    if (lineNumber == 0)
        return refusal(1, QStringLiteral("文件是空的"));
    // A header followed only by comments or blanks ends here, with the last line's number.
    if (steps.empty())
        return refusal(lineNumber, texts::noSteps());
    return Program(std::move(steps));
}

std::variant<Program, FileRefusal> readProgramFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusal(0, file.errorString());
    if (file.size() > kMaxFileBytes)
        return refusal(0, QStringLiteral("文件过大（超过 %1 MB）").arg(kMaxFileBytes / (1024 * 1024)));
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refusal(0, file.errorString());
    return parseProgram(bytes);
}

QByteArray programText(const Program& program)
{
    // numberText and the mode words are plain ASCII, so toLatin1 loses nothing.
    QByteArray text = QByteArray(kHeader) + '\n';
    for (const Step& step : program.steps())
        text += stepLine(step).toLatin1() + '\n';
    return text;
}

std::optional<QString> writeProgramFile(const QString& path, const Program& program)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray text = programText(program);
    // A short write cancels, so QSaveFile discards its temporary file and the target stays as it
    // was.
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QString stepLine(const Step& step)
{
    return numberText(step.minutes) + QLatin1Char(',') + numberText(step.flow) + QLatin1Char(',')
        + (step.pressure ? numberText(*step.pressure) : QString()) + QLatin1Char(',')
        + (step.mode == Mode::Ramp ? QLatin1String("ramp") : QLatin1String("step"));
}

QString numberText(double value)
{
    // Negative zero compares equal to zero, so this replaces it; otherwise -0.0 would print as
    // "-0".
    if (value == 0)
        value = 0; // no "-0"
    char text[32];
    // With no format given, to_chars writes the shortest text that reads back to the same double:
    // 1.5 as "1.5", 10 as "10".
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, result.ptr - text);
}

} // namespace program
