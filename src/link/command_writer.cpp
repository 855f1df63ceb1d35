#include "link/command_writer.h"

#include "link/port_connection.h"
#include "link/pump_link.h"
#include "platform/dialogs.h"

CommandWriter::CommandWriter(PumpLink& link, pump::Origin origin, const PortConnection& connection,
                             Dialogs& dialogs)
    : m_link(link)
    , m_origin(origin)
    , m_connection(connection)
    , m_dialogs(dialogs)
{
}

bool CommandWriter::send(const QByteArray& frame)
{
    const bool wasOpen = m_link.isOpen();
    if (m_link.write(frame, m_origin))
        return true;
    // A failure on an open line, or on one whose loss is still to be told, is that loss: the
    // operator hears of it once, as a lost line.
    if (!wasOpen && !m_connection.lossBeingTold())
        m_dialogs.message(QStringLiteral("串口未打开，命令未发送"), QStringLiteral("通信错误"));
    return false;
}
