#pragma once

#include "report/report_content.h"

#include <QString>
#include <optional>

// How the report writes its values: times in the journal's local time with its offset,
// durations, numbers in the units the panel shows.
namespace report::texts {

// "2026-03-01 18:00:00 +08:00"
QString dateTime(const Moment& at);
// "18:00:00", or "03-02 18:00:00" on another day than day
QString clock(const Moment& at, const Moment& day);
// "1:02:03" (hours not bounded)
QString duration(qint64 ms);
// The shortest text of a value, at most `decimals` decimals; "—" for none.
QString number(std::optional<double> value, int decimals = 2);
// "未记录" where the journal does not say.
QString orUnrecorded(const QString& text);

} // namespace report::texts
