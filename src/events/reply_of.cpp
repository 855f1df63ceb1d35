/*
 * Builds the announced reply from a frame: its fields as received, the text the window shows, set
 * values by the frame rule, and the value as a number, stamped with when it arrived.
 */
#include "events/reply_of.h"

#include "platform/text_rules.h"

pump::Reply replyOf(QByteArrayView frame, qint64 atMs)
{
    // Dereferenced unchecked: the frame must have passed the frame check.
    const frames::Fields fields = *frames::fields(frame);
    pump::Reply reply;
    reply.frame = frame.toByteArray();
    reply.code = fields.code;
    reply.pump = fields.pump.toByteArray();
    reply.valueText = QString::fromLatin1(fields.value);
    const bool setValue = fields.code == frames::Code::SetPressure || fields.code == frames::Code::SetFlow;
    reply.shownText = setValue ? frames::setValueText(fields) : reply.valueText;
    reply.value = textrules::toNumber(reply.valueText);
    reply.atMs = atMs;
    return reply;
}
