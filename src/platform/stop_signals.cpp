/*
 * Carries SIGTERM, SIGINT and SIGHUP onto the event loop. A handler writes each caught number as
 * one byte into a pipe. A notifier on the pipe's read end calls readSignal, which emits received
 * with the signal's name. The pipe is a file-scope global that every instance shares.
 */
#include "platform/stop_signals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may only write: the number goes through a pipe to the event loop.
int g_pipe[2] = {-1, -1};

// Runs in signal context, so it only writes and restores errno, which write may change, before the
// interrupted code continues.
void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

constexpr int kCaught[] = {SIGTERM, SIGINT, SIGHUP};

QByteArray nameOf(int number)
{
    switch (number) {
    case SIGTERM: return QByteArrayLiteral("SIGTERM");
    case SIGINT: return QByteArrayLiteral("SIGINT");
    case SIGHUP: return QByteArrayLiteral("SIGHUP");
    default: return QByteArray::number(number);
    }
}

} // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent)
{
    if (::pipe(g_pipe) != 0)
        return;
    // FD_CLOEXEC keeps the pipe out of programs this process execs. The write end is non-blocking,
    // so with the pipe full the handler's write fails at once instead of blocking inside the
    // handler.
    for (int fd : g_pipe)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kCaught)
        ::sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    // Handlers go back to default before the pipe closes, so a later signal no longer writes into
    // it.
    for (int number : kCaught)
        ::signal(number, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void StopSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) == 1)
        emit received(nameOf(byte));
}

#else

StopSignals::StopSignals(QObject* parent)
    : QObject(parent)
{
}

StopSignals::~StopSignals() = default;

void StopSignals::readSignal()
{
}

#endif
