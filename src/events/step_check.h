#pragma once

#include "events/program_step.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <variant>

// The rules of a step, for every way one comes in: a program file's line, a row of the program
// window's table, a remote command. The reasons are the operator's, in Chinese, and name the field;
// a field's text they repeat is cut short (echo::shown).
namespace program {

struct Problem {
    QString reason;
};

template <typename T>
using Checked = std::variant<T, Problem>;

// Minutes of at least a second and at most a week, flow and pressure limit from 0 to the pump's limits.
std::optional<Problem> checkStep(const Step& step);

// One field's text, by the panel's number rules (blanks around allowed), then its range.
Checked<double> minutesFrom(QStringView text);
Checked<double> flowFrom(QStringView text);
// Blank: nothing, the limit in force is kept.
Checked<std::optional<double>> pressureFrom(QStringView text);
// "step" or "ramp".
Checked<Mode> modeFrom(QStringView text);

// The four fields of a file line, each checked in turn; the first problem found.
Checked<Step> stepFrom(QStringView minutes, QStringView flow, QStringView pressure, QStringView mode);

} // namespace program
