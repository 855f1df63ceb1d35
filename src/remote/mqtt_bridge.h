#pragma once

#include "journal/journal_entry.h"
#include "journal/local_time.h"
#include "remote/command_gate.h"
#include "remote/command_inbox.h"
#include "remote/event_queue.h"
#include "remote/remote_command.h"
#include "remote/remote_status.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class MqttTransport;

// The panel on the lab's broker, under duravel/NAME/: its status (retained, on every change but
// at most kStatusPerSecond times a second, the last state always going out), the journal's
// entries as events (queued while the broker is away), and commands answered on reply, a few a
// turn of the event loop (CommandInbox). It never waits for the network: the transport publishes
// without waiting. The transport outlives it.
class MqttBridge : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusPerSecond = 10;
    static constexpr int kFinishTimeoutMs = 2'000;

    // What the bridge reads and does, handed in by the panel.
    struct Panel {
        std::function<RemoteStatus()> status;
        // Carries out a checked command: the reply's error, or done (its frames written or kept).
        std::function<remote::Outcome(const remote::Command&)> carryOut;
    };

    // control: whether commands are carried out at all. nowMs: stamps each command's arrival, for
    // the command gate.
    MqttBridge(MqttTransport& transport, const QString& name, bool control, Panel panel,
               std::function<qint64()> nowMs = nullptr, QObject* parent = nullptr);

    // Something the status tells may have changed.
    void statusChanged();
    // Every journal entry, in order.
    void journalEntry(const JournalEntry& entry);
    // At a clean quit: the status offline, the broker given at most kFinishTimeoutMs. Once.
    void finish();
    // Commands received and waiting to be handled.
    qsizetype waitingCommands() const { return m_inbox.waiting(); }

signals:
    // A command accepted, before any frame of it is written: for the journal. id is its text.
    void accepted(const QByteArray& command, std::optional<double> value, const QString& id, qint64 atMs);

private:
    QString topic(const char* leaf) const;
    void connected();
    void publishStatus(bool evenIfSame = false);
    void flushEvents();
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);
    QByteArray answer(const CommandInbox::Waiting& command);
    void reply(const QByteArray& payload);

    MqttTransport& m_transport;
    QString m_name;
    bool m_control;
    Panel m_panel;
    std::function<qint64()> m_nowMs;
    EventQueue m_events;
    CommandGate m_gate;
    CommandInbox m_inbox;
    QTimer m_statusTimer;  // the gap after a status published
    bool m_statusDue = false; // a change came within that gap
    std::optional<RemoteStatus> m_published; // the last status the broker took
    journal::LocalOffset m_localOffset;
    bool m_finished = false;
};
