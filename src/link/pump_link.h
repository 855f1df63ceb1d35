#pragma once

#include "events/pump_events.h"
#include "link/reply_stream.h"
#include "platform/port_identity.h"

#include <QObject>
#include <QString>

class SerialPort;

// The one source of pump events. It reads reply frames off the line, writes frames for whoever
// asks, and keeps the line's state (opened, lost, back, stale, fresh); everything else that
// wants to know what happened on the line listens to its signals. It holds no widget and tells
// the operator nothing itself.
class PumpLink : public QObject {
    Q_OBJECT
public:
    // identityOf says who a device is; the system's own answer unless a test makes one up.
    explicit PumpLink(SerialPort& port, PortIdentityLookup identityOf = portIdentity, QObject* parent = nullptr);

    // The port command's open: on success the line is this device, and a lost one is forgotten.
    // On failure errorString() says why; the line in use, if any, stays as it was.
    bool open(const QString& device);
    QString errorString() const;
    bool isOpen() const;

    // The port command gives the line up (it had to release it and could not get it back): it is
    // lost, and reopened like any lost line.
    void giveUp(const QString& reason);
    // The close step: the port is released, and nothing is announced.
    void closePort();
    // The automatic reopen of a lost line; true once it is open again. A device at the lost
    // line's path that is not the one the port command opened is not taken.
    bool reopen();
    // A poll is about to go out; three unanswered in a row make the line stale.
    void pollDue();

    // Writes one frame in one write.
    pump::WriteResult write(const QByteArray& frame, pump::Origin origin);

    // Bytes as the line delivers them; every whole reply frame among them is applied in order.
    void received(QByteArrayView bytes);

signals:
    void replyApplied(const pump::Reply& reply);
    void frameWritten(const pump::Written& written);
    void writeRefused(const pump::Refused& refused);
    void lineChanged(const pump::LineEvent& event);
    // Another device holds the lost line's path; the link waits for its own. Told once a loss.
    void otherDeviceAtPath(const QString& device);

private:
    void apply(QByteArrayView frame);
    void lose(const QString& reason, pump::Cause cause);
    bool isTheLostDevice();
    void announce(pump::LineState state, pump::Cause cause, const QString& device,
                  const QString& reason = QString());

    SerialPort& m_port;
    PortIdentityLookup m_identityOf;
    ReplyStream m_stream;
    // Who the port command opened; nothing where the system does not say, and the path is all.
    std::optional<PortIdentity> m_identity;
    // The device of a line that failed while open, until it is back or another replaces it.
    QString m_lostDevice;
    bool m_otherDeviceTold = false;
    bool m_writing = false; // a loss while writing is the write's failure
    int m_unansweredPolls = 0;
    bool m_stale = false;
};
