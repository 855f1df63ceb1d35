#include "broker/mqtt_loop.h"

#include <QSocketNotifier>
#include <mosquitto.h>

#include <cerrno>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

constexpr int kHousekeepingMs = 1000;

} // namespace

MqttLoop::MqttLoop(QObject* parent)
    : QObject(parent)
{
    m_housekeeping.setInterval(kHousekeepingMs);
    connect(&m_housekeeping, &QTimer::timeout, this, &MqttLoop::housekeeping);
}

MqttLoop::~MqttLoop() = default;

void MqttLoop::watch(mosquitto* mosq)
{
    m_mosq = mosq;
    const int socket = mosquitto_socket(mosq);
    m_reader = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(m_reader.get(), &QSocketNotifier::activated, this, &MqttLoop::read);
    m_writer = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    connect(m_writer.get(), &QSocketNotifier::activated, this, &MqttLoop::write);
    armWriter();
    m_housekeeping.start();
}

void MqttLoop::stop()
{
    // Told to stop before the socket goes: another connection may get its number at once. Deleted
    // later, as the notifier may be the one whose signal is being served.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&m_reader, &m_writer})
        if (*notifier) {
            (*notifier)->setEnabled(false);
            notifier->release()->deleteLater();
        }
    m_housekeeping.stop();
    m_mosq = nullptr;
}

void MqttLoop::armWriter()
{
    if (m_writer)
        m_writer->setEnabled(mosquitto_want_write(m_mosq));
}

void MqttLoop::read()
{
    const int socket = mosquitto_socket(m_mosq);
    const int rc = mosquitto_loop_read(m_mosq, 1);
    const int savedErrno = errno;
#ifdef Q_OS_LINUX
    // What the broker sent is acknowledged at once rather than up to 40 ms later: a broker that
    // holds small writes until the last one is acknowledged (Nagle's rule, the default) would
    // otherwise hold a command back behind its answer to our last status. Linux forgets the
    // setting after each read, so it is set again each time.
    if (socket >= 0) {
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
#endif
    emit served(rc, savedErrno);
}

void MqttLoop::write()
{
    const int rc = mosquitto_loop_write(m_mosq, 1);
    emit served(rc, errno);
}

void MqttLoop::housekeeping()
{
    const int rc = mosquitto_loop_misc(m_mosq);
    emit served(rc, errno);
}
