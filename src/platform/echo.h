#pragma once

#include <QString>
#include <QStringView>

// Text that a person, a file or a client sent, made fit to be repeated in a message or the journal:
// control and invisible characters written as escapes, and a long text cut short, so that no
// message grows with what was sent and none can hide or reorder what stands around it.
namespace echo {

// The most code points of a sent text that a message repeats.
inline constexpr qsizetype kMaxShown = 40;

// Control characters (C0, DEL, C1) as \xNN; the invisible ones (zero-width, bidirectional
// controls, line and paragraph separators) and lone surrogates as \uNNNN; all else as it is.
QString escaped(QStringView text);

// The escaped text, at most kMaxShown code points of it (an escape and a surrogate pair kept
// whole), then "…" when something was left out. Reads no further into the text than it shows.
QString shown(QStringView text);

} // namespace echo
