#include "remote/refusal_record.h"

namespace {

constexpr qint64 kSecondMs = 1000;

qint64 secondOf(qint64 ms)
{
    return ms >= 0 ? ms / kSecondMs : (ms - kSecondMs + 1) / kSecondMs;
}

int untilEndOf(qint64 second, qint64 nowMs)
{
    return int((second + 1) * kSecondMs - nowMs);
}

} // namespace

RefusalRecord::RefusalRecord(std::function<qint64()> wallMs, QObject* parent)
    : QObject(parent)
    , m_wallMs(std::move(wallMs))
{
    m_end.setSingleShot(true);
    m_end.setTimerType(Qt::PreciseTimer);
    connect(&m_end, &QTimer::timeout, this, &RefusalRecord::secondEnded);
}

void RefusalRecord::refused(const QString& reason)
{
    const qint64 now = m_wallMs();
    const qint64 second = secondOf(now);
    if (second == m_second) {
        ++m_counted;
        if (!m_end.isActive())
            m_end.start(untilEndOf(second, now));
        return;
    }
    // A count whose timer has not come yet still goes before the new second's first line.
    m_end.stop();
    tellCounted(now);
    m_second = second;
    emit line(reason, now);
}

void RefusalRecord::secondEnded()
{
    const qint64 now = m_wallMs();
    // The timer measures time, the clock tells the second: wait for the clock.
    if (secondOf(now) == m_second) {
        m_end.start(untilEndOf(m_second, now));
        return;
    }
    tellCounted(now);
}

void RefusalRecord::tellCounted(qint64 atMs)
{
    if (m_counted == 0)
        return;
    emit line(QStringLiteral("另有 %1 条命令被拒绝").arg(m_counted), atMs);
    m_counted = 0;
}
