#pragma once

#include <QString>
#include <QStringList>

class SettingsFile;

namespace report {

// [report] in the settings file: where reports go and whether one is made at a program's end.
struct ReportSettings {
    QString folder;           // Documents/duravel-panel unless set
    bool afterProgram = true;
    // What the operator is told of values that broke their rule (they stay in the file).
    QStringList problems;
};

ReportSettings reportSettings(SettingsFile& settings);

// The name a report is given in the folder: by the journal's name, or by a program's start.
QString reportFileName(const QString& stem);

} // namespace report
