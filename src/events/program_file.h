#pragma once

#include "events/program_step.h"
#include "events/step_check.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <variant>

// Program files: CSV in UTF-8, the header line below, one step a line
// (minutes, flow in ml/min, pressure limit in MPa or blank, step or ramp), "#" comment lines and
// blank lines, LF or CRLF, no quoting, the point as decimal separator.
namespace program {

inline constexpr char kHeader[] = "minutes,flow_ml_min,pressure_MPa,mode";
// Larger files are refused unread: a thousand steps and their comments fit many times over.
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Why a file was refused as a whole: the line (from 1, the header being 1) and what is wrong
// there; line 0 when the file could not be read at all.
struct FileRefusal {
    int line = 0;
    QString reason;
};

std::variant<Program, FileRefusal> parseProgram(QByteArrayView bytes);
std::variant<Program, FileRefusal> readProgramFile(const QString& path);

// The file's text: the header, then each step's line, LF line ends.
QByteArray programText(const Program& program);
// Replaces the file whole, or leaves it as it was; the reason when it could not.
std::optional<QString> writeProgramFile(const QString& path, const Program& program);

// A step exactly as its line in a file: "30,20,1.5,ramp", "30,20,,step".
QString stepLine(const Step& step);
// A file's step line read and checked; the journal's program steps are read back with it too.
Checked<Step> stepOfLine(QStringView line);
// A number as the files write it: the shortest text that reads back as the same value.
QString numberText(double value);

} // namespace program
