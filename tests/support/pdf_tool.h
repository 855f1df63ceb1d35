#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a poppler tool (pdftotext, pdfinfo) prints for these arguments; nothing when the tool is
// not installed, so that the caller can skip.
std::optional<QString> pdfTool(const char* tool, const QStringList& arguments);
