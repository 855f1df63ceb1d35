#pragma once

#include "link/command_sink.h"

#include <QByteArrayList>

// A command sink for driving handlers one by one: records every frame, and can play a line
// that is not open (the real writer has told the operator by then).
class RecordingSink final : public CommandSink {
public:
    Outcome put(const QByteArray& frame) override
    {
        if (!open)
            return Outcome::Refused;
        frames.append(frame);
        return Outcome::Written;
    }

    bool open = true;
    QByteArrayList frames;
};
