#include "link/pump_link.h"

#include "link/frames.h"
#include "platform/serial_port.h"
#include "platform/text_rules.h"

#include <QDateTime>

namespace {

// Polls without a reply frame before the line counts as stale: 4.5 s at the poll's pace.
constexpr int kUnansweredPollsAllowed = 3;
const QString kSettings = QStringLiteral("9600,n,8,1");

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

PumpLink::PumpLink(SerialPort& port, QObject* parent)
    : QObject(parent)
    , m_port(port)
{
    connect(&m_port, &SerialPort::received, this, [this](const QByteArray& bytes) { received(bytes); });
    connect(&m_port, &SerialPort::lineLost, this, &PumpLink::lose);
}

bool PumpLink::open(const QString& device)
{
    if (!m_port.open(device, *LineSettings::parse(kSettings)))
        return false;
    m_lostDevice.clear();
    m_unansweredPolls = 0;
    m_stale = false;
    announce(pump::LineState::Opened, device);
    return true;
}

QString PumpLink::errorString() const
{
    return m_port.errorString();
}

bool PumpLink::isOpen() const
{
    return m_port.isOpen();
}

void PumpLink::giveUp(const QString& reason)
{
    m_port.close();
    lose(reason);
}

void PumpLink::closePort()
{
    m_port.close();
}

bool PumpLink::reopen()
{
    if (m_lostDevice.isEmpty() || !m_port.open(m_lostDevice, *LineSettings::parse(kSettings)))
        return false;
    const QString device = m_lostDevice;
    m_lostDevice.clear();
    m_unansweredPolls = 0;
    announce(pump::LineState::Back, device);
    return true;
}

void PumpLink::pollDue()
{
    if (m_unansweredPolls >= kUnansweredPollsAllowed && !m_stale) {
        m_stale = true;
        announce(pump::LineState::Stale, m_port.device());
    }
    ++m_unansweredPolls;
}

bool PumpLink::write(const QByteArray& frame, pump::Origin origin)
{
    if (!m_port.write(frame))
        return false;
    emit frameWritten({frame, origin, now()});
    return true;
}

void PumpLink::received(QByteArrayView bytes)
{
    m_stream.feed(bytes, [this](QByteArrayView frame) { apply(frame); });
}

void PumpLink::apply(QByteArrayView frame)
{
    m_unansweredPolls = 0;
    if (m_stale) {
        m_stale = false;
        announce(pump::LineState::Fresh, m_port.device());
    }
    pump::Reply reply;
    reply.frame = frame.toByteArray();
    reply.code = frame[frames::kLetterAt];
    reply.pump = frame.sliced(1, 2).toByteArray();
    reply.valueText = QString::fromLatin1(frame.sliced(frames::kValueAt, frames::kValueLength));
    reply.value = textrules::toNumber(reply.valueText);
    reply.atMs = now();
    emit replyApplied(reply);
}

void PumpLink::lose(const QString& reason)
{
    m_lostDevice = m_port.device();
    // A lost line is not also stale: no polls go out until it is back.
    m_stale = false;
    announce(pump::LineState::Lost, m_lostDevice, reason);
}

void PumpLink::announce(pump::LineState state, const QString& device, const QString& reason)
{
    emit lineChanged({state, device, reason, now()});
}
