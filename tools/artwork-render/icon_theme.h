#pragma once

#include <QDir>

// The window's icon as a desktop installs it: under hicolor/<N>x<N>/apps/ at each usual size, and
// under hicolor/scalable/apps/ as a drawing, each named after the application.
namespace icon_theme {

inline constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Writes them all under dir; false, having said why on standard error, when one fails.
bool write(const QDir& dir, const QString& iconName);

} // namespace icon_theme
