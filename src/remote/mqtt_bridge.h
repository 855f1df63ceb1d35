#pragma once

#include "journal/journal_entry.h"
#include "journal/local_time.h"
#include "remote/command_gate.h"
#include "remote/command_inbox.h"
#include "remote/event_queue.h"
#include "remote/refusal_record.h"
#include "remote/remote_command.h"
#include "remote/remote_status.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class MqttTransport;
struct MqttMessage;

// The panel on the lab's broker, under duravel/NAME/: whether it is online (retained, beside the
// last status), its status (retained, on every change but at most kStatusPerSecond times a second,
// the last state always going out), the journal's entries as events (gathered for kEventGapMs and
// sent together, queued while the broker is away), and commands answered on reply (and on the sender's Response Topic when it is one of the
// panel's own), a few a turn of the event loop (CommandInbox), their refusals told to the journal
// (RefusalRecord). It never waits for the network: the transport publishes without waiting. The
// transport outlives it.
class MqttBridge : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusPerSecond = 10;
    static constexpr int kFinishTimeoutMs = 2'000;
    // At the line's pace an entry comes every 9 ms: sent as they come, each would cost its own
    // write, its own segment to the broker and its own wake-up for the acknowledgement.
    static constexpr int kEventGapMs = 100;

    // What the bridge reads and does, handed in by the panel.
    struct Panel {
        std::function<RemoteStatus()> status;
        // Carries out a checked command: the reply's error, or done (its frames written or kept).
        std::function<remote::Outcome(const remote::Command&)> carryOut;
    };

    // In milliseconds; either left empty is the real one.
    struct Clocks {
        std::function<qint64()> steady; // stamps each command's arrival, for the rate
        std::function<qint64()> wall;   // since the epoch: the journal's times, the refusals' seconds
    };

    // control: whether commands are carried out at all.
    MqttBridge(MqttTransport& transport, const QString& name, bool control, Panel panel, Clocks clocks = {},
               QObject* parent = nullptr);

    // Something the status tells may have changed.
    void statusChanged();
    // Every journal entry, in order.
    void journalEntry(const JournalEntry& entry);
    // At a clean quit: the last status marked as the quit's, then offline, the broker given at most
    // kFinishTimeoutMs. Once.
    void finish();
    // Commands received and waiting to be handled.
    qsizetype waitingCommands() const { return m_inbox.waiting(); }

signals:
    // A command accepted, before any frame of it is written: for the journal. id is its text.
    void accepted(const QByteArray& command, std::optional<double> value, const QString& id, qint64 atMs);
    // Refused commands, one line a second at most (RefusalRecord): the reason, or how many others.
    void refused(const QString& text, qint64 atMs);
    // An accepted command that wrote nothing: the reply's error.
    void notSent(const QString& error, qint64 atMs);

private:
    QString topic(const char* leaf) const;
    void connected();
    void publishStatus(bool evenIfSame = false);
    void flushEvents();
    // The status as it stands, stamped now.
    RemoteStatus currentStatus();
    void messageReceived(const MqttMessage& message);
    QByteArray answer(const CommandInbox::Waiting& command);
    QByteArray refuse(const QJsonValue& id, const QString& reason);
    void reply(const CommandInbox::Waiting& command, const QByteArray& payload);

    MqttTransport& m_transport;
    QString m_name;
    bool m_control;
    Panel m_panel;
    std::function<qint64()> m_steadyMs;
    std::function<qint64()> m_wallMs;
    EventQueue m_events;
    CommandGate m_gate;
    CommandInbox m_inbox;
    RefusalRecord m_refusals;
    QTimer m_statusTimer;  // the gap after a status published
    QTimer m_eventTimer;   // the entries gathered since the first that waits
    bool m_statusDue = false; // a change came within that gap
    std::optional<RemoteStatus> m_published; // the last status the broker took
    journal::LocalOffset m_localOffset;
    bool m_finished = false;
};
