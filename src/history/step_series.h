#pragma once

#include <QSharedPointer>
#include <optional>
#include <qcustomplot.h>

// A value that changes in steps over time (a set value, a span on or off), shared with the plot
// as a step line. Its last point follows the newest time, so the line reaches it.
class StepSeries {
public:
    StepSeries();

    // The value from key on; the same value again adds nothing.
    void set(double key, double value);
    // The newest time seen: the current value holds until then.
    void extendTo(double key);
    // Forgets the steps before key, keeping the value that holds at key.
    void trimBefore(double key);
    // The value holding at key; nothing before the first step.
    std::optional<double> valueAt(double key) const;

    QSharedPointer<QCPGraphDataContainer> data() const { return m_data; }

private:
    QSharedPointer<QCPGraphDataContainer> m_data;
};
