#pragma once

#include <QByteArray>

// Where commands send their frames.
class CommandSink {
public:
    enum class Outcome {
        Written,  // the frame went out
        Kept,     // a stop the line could not take now: kept, and written first when it can
        Refused,  // nothing went out; the refusal has been reported (and is told by the panel)
        Queued,   // asked for while a pump event was being told: written once all have heard it; a
                  // refusal then reaches the origin as writeRefused
    };

    virtual ~CommandSink() = default;
    virtual Outcome put(const QByteArray& frame) = 0;

    // True when the frame went out or is kept or queued to go out: a command that gets false must
    // not go on as if it had.
    bool send(const QByteArray& frame) { return put(frame) != Outcome::Refused; }
};
