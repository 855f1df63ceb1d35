/*
 * Converts between milliseconds since the Unix epoch and a fixed 29-character local ISO 8601 text
 * with a ±HH:MM offset, using day-count arithmetic on the proleptic Gregorian calendar instead of
 * the system's date routines. writeIsoTime splits a moment into whole days and milliseconds of the
 * day with floorDiv, turns the days into a date with civilFromDays and puts each field at a fixed
 * position. parseIsoTime checks those same positions, reads the digits, validates the date with
 * daysInMonth and rebuilds the moment with daysFromCivil.
 */
#include "journal/local_time.h"

#include <QDateTime>
#include <algorithm>
#include <cstdlib>

namespace journal {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date (the era arithmetic avoids any table).
qint64 daysFromCivil(qint64 y, int m, int d)
{
    // Counts years from March, so that February and any leap day end the year; 1970-01-01 is
    // worked as year 1969, month index 10, and comes out as day 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month;
    int day;
};

Civil civilFromDays(qint64 z)
{
    // The inverse of daysFromCivil: day 0 gives mp 10, so month 1 and day 1, and year 369 + 1600 +
    // 1 = 1970, the +1 undoing the March-based year for January and February.
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(qint64 y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward negative infinity, so moments before 1970 fall on the right day: floorDiv(-1,
    // 1000) is -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void putDigits(char* out, qint64 value, int width)
{
    // Writes exactly width digits from right to left, padding with zeros and dropping higher
    // digits: month 7 with width 2 gives "07".
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// The number in a run of digits, or -1 when any character is not a digit.
int readDigits(std::string_view text, size_t at, size_t width)
{
    // Reads text[at] to text[at + width - 1] without a bounds check; parseIsoTime checks the
    // length before any call.
    int value = 0;
    for (size_t i = at; i < at + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The first millisecond of year 0000 and the last of year 9999, the range that four year digits
// can hold.
const qint64 kFirstLocalMs = daysFromCivil(0, 1, 1) * kMsPerDay;
const qint64 kLastLocalMs = daysFromCivil(10000, 1, 1) * kMsPerDay - 1;

} // namespace

int LocalOffset::at(qint64 msSinceEpoch)
{
    const qint64 second = floorDiv(msSinceEpoch, 1000);
    // Only a new second asks the system again; the minimum sentinel makes the first call ask.
    if (second != m_second) {
        const int offset = QDateTime::fromMSecsSinceEpoch(msSinceEpoch).offsetFromUtc();
        // Rounds to the nearest minute, halves away from zero: 19800 (+05:30) stays 19800, and
        // 3599 becomes 3600.
        m_offsetSeconds = (offset + (offset >= 0 ? 30 : -30)) / 60 * 60;
        m_second = second;
    }
    return m_offsetSeconds;
}

void writeIsoTime(qint64 msSinceEpoch, int utcOffsetSeconds, char* out)
{
    // Example: moment 0 with offset 3600 gives local 3600000, day 0 and hour 1, written as
    // 1970-01-01T01:00:00.000+01:00; out must hold 29 characters, and no terminator is added.
    const qint64 local = std::clamp(msSinceEpoch + qint64(utcOffsetSeconds) * 1000, kFirstLocalMs, kLastLocalMs);
    const qint64 days = floorDiv(local, kMsPerDay);
    const qint64 msOfDay = local - days * kMsPerDay;
    const Civil date = civilFromDays(days);
    putDigits(out, date.year, 4);
    out[4] = '-';
    putDigits(out + 5, date.month, 2);
    out[7] = '-';
    putDigits(out + 8, date.day, 2);
    out[10] = 'T';
    putDigits(out + 11, msOfDay / 3'600'000, 2);
    out[13] = ':';
    putDigits(out + 14, msOfDay / 60'000 % 60, 2);
    out[16] = ':';
    putDigits(out + 17, msOfDay / 1000 % 60, 2);
    out[19] = '.';
    putDigits(out + 20, msOfDay % 1000, 3);
    const int offsetMinutes = std::abs(utcOffsetSeconds) / 60;
    // The sign comes from the seconds, so an offset of -1800 is written -00:30 even though its
    // hours are zero.
    out[23] = utcOffsetSeconds < 0 ? '-' : '+';
    putDigits(out + 24, offsetMinutes / 60 % 100, 2);
    out[26] = ':';
    putDigits(out + 27, offsetMinutes % 60, 2);
}

std::optional<IsoTime> parseIsoTime(std::string_view text)
{
    // Punctuation and length are checked before any digits are read, so every readDigits call
    // stays inside the text.
    if (text.size() != kIsoTimeLength || text[4] != '-' || text[7] != '-' || text[10] != 'T'
        || text[13] != ':' || text[16] != ':' || text[19] != '.' || text[26] != ':'
        || (text[23] != '+' && text[23] != '-'))
        return std::nullopt;
    const int year = readDigits(text, 0, 4);
    const int month = readDigits(text, 5, 2);
    const int day = readDigits(text, 8, 2);
    const int hour = readDigits(text, 11, 2);
    const int minute = readDigits(text, 14, 2);
    const int second = readDigits(text, 17, 2);
    const int ms = readDigits(text, 20, 3);
    const int offsetHours = readDigits(text, 24, 2);
    const int offsetMinutes = readDigits(text, 27, 2);
    // A field holding a non-digit reads as -1 and fails here; daysInMonth rejects a day such as
    // 2023-02-29.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0
        || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0
        || offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
        return std::nullopt;
    const int offset = (text[23] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    const qint64 local = daysFromCivil(year, month, day) * kMsPerDay
                         + ((hour * 60 + minute) * 60 + second) * qint64(1000) + ms;
    // Subtracting the offset turns local time into UTC, so parsing what writeIsoTime wrote for an
    // in-range moment with a whole-minute offset gives back that moment.
    return IsoTime{local - qint64(offset) * 1000, offset};
}

} // namespace journal
