#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// What the alarm list tells the journal: plain values, no widgets.
namespace alarms {

enum class Change { Raised, Cleared, Acknowledged };

struct Event {
    Change change = Change::Raised;
    QByteArray code;             // the kind's journal name
    std::optional<double> value; // the number concerned, when there is one
    QString message;
    qint64 atMs = 0;             // when it was raised, cleared or acknowledged
};

} // namespace alarms
