#include "history/alarm_marks.h"

AlarmMarks::AlarmMarks()
    : m_data(QSharedPointer<QCPGraphDataContainer>::create())
{
}

void AlarmMarks::add(double key, const QString& message)
{
    // Entries come in time order (the model sees to it), so a mark always goes at the end.
    m_data->add(QCPGraphData(key, 0));
    m_messages.push_back(message);
}

void AlarmMarks::trimBefore(double key)
{
    const int before = m_data->size();
    m_data->removeBefore(key);
    m_messages.erase(m_messages.begin(), m_messages.begin() + (before - m_data->size()));
}

QStringList AlarmMarks::messagesBetween(double lower, double upper) const
{
    QStringList messages;
    auto first = m_data->findBegin(lower, false);
    for (auto it = first; it != m_data->constEnd() && it->key <= upper; ++it) {
        if (it->key >= lower)
            messages.append(m_messages[std::size_t(it - m_data->constBegin())]);
    }
    return messages;
}
