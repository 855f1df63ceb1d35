#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP brought onto the event loop, so that the panel ends by its close
// path (the port closed, the journal flushed and ended) instead of in the middle of a write;
// also while a modal box waits, whose loop serves the notifier too. Where the system has no such
// signals nothing is caught. One at a time in a process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    // The signal's name: "SIGTERM", "SIGINT" or "SIGHUP".
    void received(const QByteArray& name);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
