#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <limits>

// Refused commands for the journal, at most one line a second of the clock: the first refusal of a
// second with its reason at once, the others of that second counted and told as one line when the
// second ends, so that a flood of refusals does not become a flood of lines.
class RefusalRecord : public QObject {
    Q_OBJECT
public:
    // wallMs: milliseconds since the epoch, whose seconds are counted.
    explicit RefusalRecord(std::function<qint64()> wallMs, QObject* parent = nullptr);

    void refused(const QString& reason);

signals:
    void line(const QString& text, qint64 atMs);

private:
    void secondEnded();
    void tellCounted(qint64 atMs);

    std::function<qint64()> m_wallMs;
    qint64 m_second = std::numeric_limits<qint64>::min(); // of the last refusal told with its reason
    int m_counted = 0;                                     // the others of that second
    QTimer m_end;
};
