#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

class QSocketNotifier;
struct mosquitto;

// libmosquitto's network loop run from the event loop rather than a thread of its own: the
// socket of one connection under two notifiers (read whenever the broker sent something, write
// only while the library has something to send) and a timer for its keepalive and resends. It
// only serves the library; what each call brought is the client's to read.
class MqttLoop final : public QObject {
    Q_OBJECT
public:
    explicit MqttLoop(QObject* parent = nullptr);
    ~MqttLoop() override;

    // Serves the socket of mosq, which has just begun to connect.
    void watch(mosquitto* mosq);
    // Ends the serving before the library's object goes; may be called from within served().
    void stop();
    // Watches for room to write while the library has something to send.
    void armWriter();

signals:
    // One of the library's calls has returned: its code, and errno as the call left it.
    void served(int rc, int savedErrno);

private:
    void read();
    void write();
    void housekeeping();

    mosquitto* m_mosq = nullptr;
    std::unique_ptr<QSocketNotifier> m_reader;
    std::unique_ptr<QSocketNotifier> m_writer;
    QTimer m_housekeeping;
};
