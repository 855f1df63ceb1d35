/*
 * Holds a stepwise value as points in a container shared with the plot. Each change writes a point
 * at its time, and the last point is a tail that extendTo moves forward. valueAt and trimBefore
 * take the last point at or before a time as the value holding then.
 */
#include "history/step_series.h"

StepSeries::StepSeries()
    : m_data(QSharedPointer<QCPGraphDataContainer>::create())
{
}

void StepSeries::set(double key, double value)
{
    // The first value gets two points: its start, and the tail that extendTo will move.
    if (m_data->isEmpty()) {
        m_data->add(QCPGraphData(key, value));
        m_data->add(QCPGraphData(key, value));
        return;
    }
    auto tail = m_data->end() - 1;
    if (tail->value == value)
        return;
    // The tail becomes the step, and a new tail follows it.
    *tail = QCPGraphData(key, value);
    m_data->add(QCPGraphData(key, value));
}

void StepSeries::extendTo(double key)
{
    if (!m_data->isEmpty())
        (m_data->end() - 1)->key = key;
}

void StepSeries::trimBefore(double key)
{
    const std::optional<double> holding = valueAt(key);
    if (!holding)
        return;
    m_data->removeBefore(key);
    // When no point is left at key, one is added so that the held value still starts there.
    if (m_data->isEmpty() || m_data->constBegin()->key > key)
        m_data->add(QCPGraphData(key, *holding));
}

std::optional<double> StepSeries::valueAt(double key) const
{
    auto after = std::upper_bound(m_data->constBegin(), m_data->constEnd(), key,
                                  [](double k, const QCPGraphData& point) { return k < point.key; });
    if (after == m_data->constBegin())
        return std::nullopt;
    return (after - 1)->value;
}
