#include "link/port_connection.h"

#include "events/frames.h"
#include "link/pump_link.h"
#include "platform/port_names.h"

#include <QTimer>

PortConnection::PortConnection(PumpLink& link, QTimer& pollTimer, QObject* parent)
    : QObject(parent)
    , m_link(link)
    , m_pollTimer(pollTimer)
{
}

void PortConnection::open(const QString& answer)
{
    if (answer.trimmed().isEmpty())
        return;
    const portnames::Answer port = portnames::resolve(answer);
    if (const auto* invalid = std::get_if<portnames::Invalid>(&port))
        return refuse(pump::PortRefusal::Kind::InvalidAnswer, invalid->answer);
    if (const auto* outOfRange = std::get_if<portnames::OutOfRange>(&port))
        return refuse(pump::PortRefusal::Kind::CannotOpen, outOfRange->answer, QStringLiteral("端口号超出范围"));
    const QString device = std::get<portnames::Device>(port).path;
    const bool wasOpen = m_link.isOpen();
    if (!m_link.open(device)) {
        const QString reason = m_link.errorString();
        // Reopening the device in use needs it released first; when it does not come back the
        // line is lost like any other and reopened by the poll, a loss of the port command's
        // own making.
        if (wasOpen && !m_link.isOpen())
            m_link.giveUp(reason);
        return refuse(pump::PortRefusal::Kind::CannotOpen, device, reason);
    }
    m_pollTimer.start();
}

void PortConnection::pollTick()
{
    // Quietly, every tick, until a lost device is back.
    if (!m_link.isOpen() && !m_link.reopen())
        return;
    m_link.pollDue();
    emit pollDue();
    m_link.write(frames::kPoll, pump::Origin::Poll);
}

void PortConnection::closeStep()
{
    m_link.closePort();
}

void PortConnection::refuse(pump::PortRefusal::Kind kind, const QString& subject, const QString& reason)
{
    emit refused({kind, subject, reason});
}
