#pragma once

#include <QtGlobal>
#include <limits>
#include <optional>
#include <string_view>

// Journal times: the machine's local UTC offset, and ISO 8601 local times with milliseconds and
// a ±HH:MM offset ("2026-12-12T14:05:01.123+01:00"), written and read by hand for speed.
namespace journal {

inline constexpr int kIsoTimeLength = 29;

// The local offset from UTC at a moment, in seconds, rounded to whole minutes so that ±HH:MM
// states it exactly. The system is asked at most once per second of event time: it is slow.
class LocalOffset {
public:
    int at(qint64 msSinceEpoch);

private:
    qint64 m_second = std::numeric_limits<qint64>::min();
    int m_offsetSeconds = 0;
};

// Writes the moment as local time with that offset, kIsoTimeLength characters, into out.
// Moments outside the years 0000 to 9999 are written as the nearest one inside.
void writeIsoTime(qint64 msSinceEpoch, int utcOffsetSeconds, char* out);

struct IsoTime {
    qint64 msSinceEpoch = 0;
    int utcOffsetSeconds = 0;
};

// Reads exactly the form writeIsoTime writes; anything else, or a date that does not exist, fails.
std::optional<IsoTime> parseIsoTime(std::string_view text);

} // namespace journal
