#include "link/command_writer.h"

#include "link/pump_link.h"

CommandWriter::CommandWriter(PumpLink& link, pump::Origin origin)
    : m_link(link)
    , m_origin(origin)
{
}

bool CommandWriter::send(const QByteArray& frame)
{
    return m_link.write(frame, m_origin) == pump::WriteResult::Written;
}
