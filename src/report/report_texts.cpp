/*
 * Formats moments, durations and numbers as report text. Each time passes through local, which
 * places the millisecond instant in a fixed-offset zone built from the moment's own
 * utcOffsetSeconds, so the text shows the journal's wall-clock time and not the machine's.
 */
#include "report/report_texts.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace report::texts {

namespace {

QDateTime local(const Moment& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.ms, QTimeZone(at.utcOffsetSeconds));
}

QString offset(int seconds)
{
    // The sign is written separately and the seconds below a minute are dropped: -19800 s becomes
    // 330 minutes, "-05:30".
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString dateTime(const Moment& at)
{
    return local(at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + offset(at.utcOffsetSeconds);
}

QString clock(const Moment& at, const Moment& day)
{
    const QDateTime time = local(at);
    // Both dates are read in each moment's own offset before they are compared.
    return time.date() == local(day).date() ? time.toString(QStringLiteral("HH:mm:ss"))
                                            : time.toString(QStringLiteral("MM-dd HH:mm:ss"));
}

QString duration(qint64 ms)
{
    // A negative span reads "0:00:00"; 3723000 ms reads "1:02:03".
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString number(std::optional<double> value, int decimals)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    QString text = QString::number(*value, 'f', decimals);
    // Zeros are trimmed only after a decimal point, so "100" keeps its zeros while "2.50" becomes
    // "2.5" and "3.00" becomes "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative value rounds to "-0.00", which trims to "-0" and is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString orUnrecorded(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("未记录") : text;
}

} // namespace report::texts
