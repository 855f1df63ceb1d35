#pragma once

#include <QByteArray>

// Where commands send their frames. True when the frame went out; otherwise the refusal has been
// reported (and is told by the panel), and the command must not go on as if it had.
class CommandSink {
public:
    virtual ~CommandSink() = default;
    virtual bool send(const QByteArray& frame) = 0;
};
