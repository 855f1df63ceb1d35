#pragma once

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <qcustomplot.h>
#include <vector>

// The alarms raised in a run, as marks on the time axis: their times shared with the plot, their
// messages for the tool tip.
class AlarmMarks {
public:
    AlarmMarks();

    void add(double key, const QString& message);
    void trimBefore(double key);
    // The messages of the marks from key lower to key upper, oldest first.
    QStringList messagesBetween(double lower, double upper) const;

    // Every mark at value 0: the plot puts them where it wants them on an axis of their own.
    QSharedPointer<QCPGraphDataContainer> data() const { return m_data; }

private:
    QSharedPointer<QCPGraphDataContainer> m_data;
    std::vector<QString> m_messages; // in the order of m_data
};
