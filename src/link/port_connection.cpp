#include "link/port_connection.h"

#include "link/frames.h"
#include "link/pump_link.h"
#include "platform/dialogs.h"
#include "platform/port_names.h"

#include <QTimer>

namespace {

const QString kErrorTitle = QStringLiteral("通信错误");

QString portsFound()
{
    const QStringList ports = portnames::availablePorts();
    return ports.isEmpty() ? QStringLiteral("未找到串口")
                           : QStringLiteral("可用串口：") + ports.join(QStringLiteral(", "));
}

} // namespace

PortConnection::PortConnection(PumpLink& link, Dialogs& dialogs, QTimer& pollTimer, QObject* parent)
    : QObject(parent)
    , m_link(link)
    , m_dialogs(dialogs)
    , m_pollTimer(pollTimer)
{
    connect(&m_link, &PumpLink::lineChanged, this, [this](const pump::LineEvent& event) {
        if (event.state == pump::LineState::Lost && !m_givingUp)
            tellLoss(event.device, event.reason);
    });
}

void PortConnection::portCommand()
{
    const auto answer = m_dialogs.prompt(QStringLiteral("Input communication port"),
                                         QStringLiteral("Commport"), QStringLiteral("1"));
    if (answer)
        openAnswer(*answer);
}

void PortConnection::openAnswer(const QString& answer)
{
    if (answer.trimmed().isEmpty())
        return;
    const portnames::Answer port = portnames::resolve(answer);
    if (const auto* invalid = std::get_if<portnames::Invalid>(&port)) {
        m_dialogs.message(QStringLiteral("端口号无效：%1").arg(invalid->answer), kErrorTitle);
        return;
    }
    if (const auto* outOfRange = std::get_if<portnames::OutOfRange>(&port)) {
        refuse(outOfRange->answer, QStringLiteral("端口号超出范围"));
        return;
    }
    const QString device = std::get<portnames::Device>(port).path;
    const bool wasOpen = m_link.isOpen();
    if (!m_link.open(device)) {
        const QString reason = m_link.errorString();
        // Reopening the device in use needs it released first; when it does not come back the
        // line is lost like any other, and reopened by the poll, but the operator hears of it
        // only once, by the refusal.
        if (wasOpen && !m_link.isOpen()) {
            m_givingUp = true;
            m_link.giveUp(reason);
            m_givingUp = false;
        }
        refuse(device, reason);
        return;
    }
    m_pollTimer.start();
}

void PortConnection::pollTick()
{
    // Quietly, every tick, until a lost device is back: the operator has been told already.
    if (!m_link.isOpen() && !m_link.reopen())
        return;
    m_link.pollDue();
    m_link.write(frames::kPoll, pump::Origin::Poll);
}

void PortConnection::closeStep()
{
    m_link.closePort();
}

void PortConnection::tellLoss(const QString& device, const QString& reason)
{
    m_lossUntold = true;
    // Queued: the message waits for the operator, and it must not wait inside the port's own signal.
    QMetaObject::invokeMethod(this, [this, text = QStringLiteral("串口连接中断：%1 %2").arg(device, reason)] {
        m_lossUntold = false;
        m_dialogs.message(text, kErrorTitle);
    }, Qt::QueuedConnection);
}

void PortConnection::refuse(const QString& device, const QString& reason)
{
    m_dialogs.message(QStringLiteral("无法打开串口 %1：%2\n%3").arg(device, reason, portsFound()),
                      kErrorTitle);
}
