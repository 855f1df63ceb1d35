#pragma once

#include <QByteArrayList>
#include <QJsonObject>

// An event from the events topic as the journal file's line would read (without its line end):
// its six fields in the journal's columns, each quoted as the CSV file quotes it.
inline QByteArray eventLine(const QJsonObject& event)
{
    QByteArrayList fields;
    for (const char* key : {"time", "event", "pump", "code", "value", "text"}) {
        QByteArray field = event.value(QLatin1String(key)).toString().toUtf8();
        if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))
            field = '"' + field.replace('"', "\"\"") + '"';
        fields << field;
    }
    return fields.join(',');
}
