#pragma once

#include "events/pump_events.h"

#include <QObject>
#include <QString>

class PumpLink;
class QTimer;

// The pace of the poll: one poll frame this often while a line is open.
inline constexpr int kPollIntervalMs = 1500;

// The port command's steps, the poll tick and the close step. A port command never leaves the
// line worse off than before it: only a device that opens replaces the line in use. The poll tick
// reopens a lost line when it is back. Nothing here talks to the operator: a port command that
// opens nothing is reported as refused.
class PortConnection : public QObject {
    Q_OBJECT
public:
    // pollTimer paces the poll; it starts once a port command has opened a line.
    PortConnection(PumpLink& link, QTimer& pollTimer, QObject* parent = nullptr);

    // The port command with the operator's answer (from the prompt, or from the command line).
    // Blanks alone open nothing and are no refusal.
    void open(const QString& answer);
    void pollTick();
    void closeStep();

signals:
    void refused(const pump::PortRefusal& refusal);
    // A tick found the line open: its poll frame is about to go out.
    void pollDue();

private:
    void refuse(pump::PortRefusal::Kind kind, const QString& subject, const QString& reason = QString());

    PumpLink& m_link;
    QTimer& m_pollTimer;
};
