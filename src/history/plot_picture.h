#pragma once

#include <QString>
#include <optional>

class QCustomPlot;

namespace history {

// Saves the chart as it stands under a title line: a PDF when path ends in ".pdf", a PNG
// otherwise. The file is replaced all or nothing; the reason when it could not be.
std::optional<QString> savePicture(QCustomPlot& plot, const QString& title, const QString& path);

} // namespace history
