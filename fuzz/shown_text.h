#pragma once

#include <QString>

// What the harnesses ask of a message that may repeat sent text: escaped (no control or invisible
// character, no lone surrogate) and never longer than the fixed text around 40 code points of it.
inline bool isShownText(const QString& text, qsizetype longest)
{
    if (text.isEmpty() || text.size() > longest)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || (u >= 0x200b && u <= 0x200f) || (u >= 0x2028 && u <= 0x202e)
            || (u >= 0x2066 && u <= 0x2069) || QChar::isSurrogate(u))
            return false;
    }
    return true;
}
