/*
 * Turns a RemoteStatus into the compact JSON of the status topic. Absent or unusable values are
 * written as JSON null rather than left out, so every key except "quit" is always present. The
 * helpers below convert one field each, and statusJson puts them into one object.
 */
#include "remote/status_json.h"

#include "journal/local_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace remote {

namespace {

// Null when there is no value or when it is NaN or infinite, since JSON has no way to write those.
QJsonValue number(std::optional<double> value)
{
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// An empty device name is written as null, not as "".
QJsonValue text(const QString& value)
{
    return value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

// Null when no program is running, otherwise its step, step count and state as one object.
QJsonValue program(const std::optional<RemoteStatus::Program>& program)
{
    if (!program)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("step"), qint64(program->step)},
                       {QStringLiteral("steps"), qint64(program->steps)},
                       {QStringLiteral("state"), program->state}};
}

QJsonArray alarms(const QList<RemoteStatus::Alarm>& alarms)
{
    QJsonArray array;
    for (const RemoteStatus::Alarm& alarm : alarms)
        array.append(QJsonObject{{QStringLiteral("kind"), alarm.kind},
                                 {QStringLiteral("message"), alarm.message},
                                 {QStringLiteral("active"), alarm.active},
                                 {QStringLiteral("acknowledged"), alarm.acknowledged}});
    return array;
}

// The buffer is exactly kIsoTimeLength long with no room for a terminator, so the length is passed
// to fromLatin1 explicitly.
QString isoTime(qint64 atMs, int utcOffsetSeconds)
{
    char time[journal::kIsoTimeLength];
    journal::writeIsoTime(atMs, utcOffsetSeconds, time);
    return QString::fromLatin1(time, journal::kIsoTimeLength);
}

} // namespace

QByteArray statusJson(const RemoteStatus& status, bool quit)
{
    QJsonObject document{
        {QStringLiteral("version"), status.version},
        {QStringLiteral("device"), text(status.device)},
        {QStringLiteral("line"), status.line},
        {QStringLiteral("pressure_MPa"), number(status.pressure)},
        {QStringLiteral("set_flow_ml_min"), number(status.setFlow)},
        {QStringLiteral("set_pressure_MPa"), number(status.setPressure)},
        {QStringLiteral("setpoints_confirmed"), status.setpointsConfirmed},
        {QStringLiteral("pump"), status.pump},
        {QStringLiteral("program"), program(status.program)},
        {QStringLiteral("alarms"), alarms(status.alarms)},
        {QStringLiteral("events_dropped"), status.eventsDropped},
        {QStringLiteral("time"), isoTime(status.atMs, status.utcOffsetSeconds)},
    };
    // The key is added only when true, so a reader must treat a missing "quit" as false.
    if (quit)
        document.insert(QStringLiteral("quit"), true);
    // Compact gives a single line with no whitespace between tokens.
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace remote
