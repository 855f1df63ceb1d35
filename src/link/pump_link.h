#pragma once

#include "link/pump_events.h"
#include "link/reply_stream.h"

#include <QObject>
#include <QString>

class SerialPort;

// The one source of pump events. It reads reply frames off the line, writes frames for whoever
// asks, and keeps the line's state (opened, lost, back, stale, fresh); everything else that
// wants to know what happened on the line listens to its signals. It holds no widget.
class PumpLink : public QObject {
    Q_OBJECT
public:
    explicit PumpLink(SerialPort& port, QObject* parent = nullptr);

    // The port command's open: on success the line is this device, and a lost one is forgotten.
    // On failure errorString() says why; the line in use, if any, stays as it was.
    bool open(const QString& device);
    QString errorString() const;
    bool isOpen() const;

    // The panel gives the line up (it had to release it and could not get it back): it is lost,
    // and reopened like any lost line.
    void giveUp(const QString& reason);
    // The close step: the port is released, and nothing is announced.
    void closePort();
    // The automatic reopen of a lost line; true once it is open again.
    bool reopen();
    // A poll is about to go out; three unanswered in a row make the line stale.
    void pollDue();

    // Writes one frame in one write; true when the port took it.
    bool write(const QByteArray& frame, pump::Origin origin);

    // Bytes as the line delivers them; every whole reply frame among them is applied in order.
    void received(QByteArrayView bytes);

signals:
    void replyApplied(const pump::Reply& reply);
    void frameWritten(const pump::Written& written);
    void lineChanged(const pump::LineEvent& event);

private:
    void apply(QByteArrayView frame);
    void lose(const QString& reason);
    void announce(pump::LineState state, const QString& device, const QString& reason = QString());

    SerialPort& m_port;
    ReplyStream m_stream;
    // The device of a line that failed while open, until it is back or another replaces it.
    QString m_lostDevice;
    int m_unansweredPolls = 0;
    bool m_stale = false;
};
