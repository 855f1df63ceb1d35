#include "link/pump_link.h"

#include "events/frames.h"
#include "events/reply_of.h"
#include "platform/serial_port.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Polls without a reply frame before the line counts as stale: 4.5 s at the poll's pace.
constexpr int kUnansweredPollsAllowed = 3;
const QString kSettings = QStringLiteral("9600,n,8,1");

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A path with nothing behind it now: the device has not come back yet, which is no news.
bool isAbsent(const QString& device)
{
#ifdef Q_OS_WIN
    Q_UNUSED(device);
    return false;
#else
    return !QFileInfo::exists(device);
#endif
}

} // namespace

PumpLink::PumpLink(SerialPort& port, PortIdentityLookup identityOf, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_identityOf(std::move(identityOf))
{
    connect(&m_port, &SerialPort::received, this, [this](const QByteArray& bytes) { received(bytes); });
    connect(&m_port, &SerialPort::lineLost, this,
            [this](const QString& reason) { lose(reason, m_writing ? pump::Cause::WriteFailed : pump::Cause::LineFailed); });
}

bool PumpLink::open(const QString& device)
{
    if (!m_port.open(device, *LineSettings::parse(kSettings)))
        return false;
    m_identity = m_identityOf(device);
    m_lostDevice.clear();
    m_unansweredPolls = 0;
    m_stale = false;
    announce(pump::LineState::Opened, pump::Cause::PortCommand, device);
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
    lose(reason, pump::Cause::PortCommand);
}

void PumpLink::closePort()
{
    m_port.close();
}

bool PumpLink::reopen()
{
    if (m_lostDevice.isEmpty() || !isTheLostDevice() || !m_port.open(m_lostDevice, *LineSettings::parse(kSettings)))
        return false;
    const QString device = m_lostDevice;
    m_lostDevice.clear();
    m_unansweredPolls = 0;
    announce(pump::LineState::Back, pump::Cause::Reopened, device);
    return true;
}

bool PumpLink::isTheLostDevice()
{
    // Without an identity the path is the device, as with a link that now leads to another
    // pseudo-terminal: whatever holds it is taken back, as a re-plugged adapter is.
    if (!m_identity || isAbsent(m_lostDevice) || m_identityOf(m_lostDevice) == m_identity)
        return true;
    if (!m_otherDeviceTold) {
        m_otherDeviceTold = true;
        emit otherDeviceAtPath(m_lostDevice);
    }
    return false;
}

void PumpLink::pollDue()
{
    if (m_unansweredPolls >= kUnansweredPollsAllowed && !m_stale) {
        m_stale = true;
        announce(pump::LineState::Stale, pump::Cause::Unanswered, m_port.device());
    }
    ++m_unansweredPolls;
}

pump::WriteResult PumpLink::write(const QByteArray& frame, pump::Origin origin)
{
    const bool wasOpen = m_port.isOpen();
    m_writing = true;
    const bool written = wasOpen && m_port.write(frame);
    m_writing = false;
    if (written) {
        emit frameWritten({frame, origin, now()});
        return pump::WriteResult::Written;
    }
    const auto result = wasOpen ? pump::WriteResult::Failed : pump::WriteResult::NotOpen;
    emit writeRefused({frame, origin, result, now()});
    return result;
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
        announce(pump::LineState::Fresh, pump::Cause::Answered, m_port.device());
    }
    emit replyApplied(replyOf(frame, now()));
}

void PumpLink::lose(const QString& reason, pump::Cause cause)
{
    m_lostDevice = m_port.device();
    m_otherDeviceTold = false;
    // A lost line is not also stale: no polls go out until it is back.
    m_stale = false;
    announce(pump::LineState::Lost, cause, m_lostDevice, reason);
}

void PumpLink::announce(pump::LineState state, pump::Cause cause, const QString& device, const QString& reason)
{
    emit lineChanged({state, device, reason, now(), cause});
}
