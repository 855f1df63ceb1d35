/*
 * appendPiece writes one character or surrogate pair in its shown form. It reports how many source
 * units it consumed and how many code points it produced. escaped joins the pieces for the whole
 * text; shown stops before the piece that would pass kMaxShown.
 */
#include "platform/echo.h"

namespace echo {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool isInvisible(char16_t c)
{
    return (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

void appendHex(char16_t c, int digits, QString& out)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The highest nibble comes first: for 0x1B with two digits the shifts are 4 then 0, giving 1B.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.append(QLatin1Char(kHex[(c >> shift) & 0xf]));
}

// Appends the character (or surrogate pair) at i as it is shown; its length in the text goes to
// length, and the code points appended are returned.
qsizetype appendPiece(QStringView text, qsizetype i, qsizetype& length, QString& out)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        out.append(text.sliced(i, 2));
        length = 2;
        return 1;
    }
    length = 1;
    if (isControl(c)) {
        out.append(QLatin1String("\\x"));
        appendHex(c, 2, out);
        // The escape's own characters count: \x plus two digits makes 4 code points.
        return 4;
    }
    if (isInvisible(c) || QChar::isSurrogate(c)) {
        out.append(QLatin1String("\\u"));
        appendHex(c, 4, out);
        return 6;
    }
    out.append(QChar(c));
    return 1;
}

} // namespace

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); i += length)
        appendPiece(text, i, length, out);
    return out;
}

QString shown(QStringView text)
{
    QString out;
    qsizetype points = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // The piece is built separately, so a piece that would overflow is dropped whole rather
        // than cut inside an escape.
        QString piece;
        qsizetype length = 0;
        const qsizetype piecePoints = appendPiece(text, i, length, piece);
        if (points + piecePoints > kMaxShown)
            break;
        out += piece;
        points += piecePoints;
        i += length;
    }
    // The ellipsis follows only when input remains: 41 plain characters give 40 of them and the
    // ellipsis.
    if (i < text.size())
        out += QChar(0x2026);
    return out;
}

} // namespace echo
