/*
 * Builds and takes apart pump frames. setpoint joins the start, pump number, letter, value and
 * end. fields reads a nine-byte frame by fixed positions, and a longer one around its first
 * capital after "Q". setValueText puts a point in place of the third character of a four-character
 * value field.
 */
#include "events/frames.h"

#include "platform/text_rules.h"

namespace frames {

namespace {

constexpr qsizetype kLetterAt = 3;
constexpr qsizetype kValueAt = 4;
constexpr qsizetype kValueLength = 4;

bool isCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

QByteArray setpoint(qint64 pump, Code code, double value)
{
    return kStart + textrules::pattern00(pump).toLatin1() + letter(code)
        + textrules::pattern00_0(value).toLatin1() + kEnd;
}

std::optional<Fields> fields(QByteArrayView frame)
{
    if (isFrame(frame))
        return Fields{frame.sliced(1, kLetterAt - 1), static_cast<Code>(frame[kLetterAt]),
                      frame.sliced(kValueAt, kValueLength)};
    // Anything of nine bytes or fewer that failed isFrame is refused here, as is a longer frame
    // without "Q" and "Y" at its ends.
    if (frame.size() <= kLength || frame.front() != kStart || frame.back() != kEnd)
        return std::nullopt;
    qsizetype at = 1;
    // For example, "Q123P12.5Y": the scan stops at "P" (index 4), giving pump "123" and value
    // "12.5"; with no capital before the "Y", the frame is refused.
    while (at < frame.size() - 1 && !isCapital(frame[at]))
        ++at;
    if (at == frame.size() - 1)
        return std::nullopt;
    return Fields{frame.sliced(1, at - 1), static_cast<Code>(frame[at]), frame.sliced(at + 1, frame.size() - at - 2)};
}

QString setValueText(const Fields& reply)
{
    const QByteArrayView value = reply.value;
    if (value.size() != kValueLength)
        return QString::fromLatin1(value);
    // For example, "0125" gives "01.5".
    const char text[] = {value[0], value[1], '.', value[3]};
    return QString::fromLatin1(text, kValueLength);
}

} // namespace frames
