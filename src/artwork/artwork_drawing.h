#pragma once

#include "artwork/artwork.h"

#include <QImage>
#include <array>

class QPainter;

// The pictures drawn afresh, at the screen's pixel density: the build draws them once to keep in
// the program, and a screen of another density has them drawn at start-up.
namespace artwork::drawing {

inline constexpr QSize kBackgroundSize(820, 616);
inline constexpr QSize kKeyFaceSize(39, 21);
inline constexpr std::array<int, 6> kIconSizes{16, 24, 32, 48, 64, 128};

QImage background();
QImage keyFace(KeyFace face);
// One square size of the window icon, in pixels whatever the density.
QImage icon(int size);
// The icon on a painter whose square of 64 units is the icon; size, in pixels, leaves out the
// details too fine to show at it.
void paintIcon(QPainter& painter, int size);

} // namespace artwork::drawing
