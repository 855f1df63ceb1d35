#include "remote/mqtt_bridge.h"

#include "platform/echo.h"
#include "remote/mqtt_transport.h"
#include "remote/panel_topics.h"
#include "remote/status_json.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

constexpr int kQos = 1;

std::function<qint64()> steadyClock()
{
    return [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
}

QString idText(const QJsonValue& id)
{
    if (id.isString())
        return id.toString();
    return id.isDouble() ? QString::number(id.toDouble(), 'g', 17) : QString();
}

QString floodRefusal()
{
    return QStringLiteral("命令过多：每秒最多 %1 条").arg(CommandGate::kMaxPerSecond);
}

} // namespace

MqttBridge::MqttBridge(MqttTransport& transport, const QString& name, bool control, Panel panel, Clocks clocks,
                       QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_name(name)
    , m_control(control)
    , m_panel(std::move(panel))
    , m_steadyMs(clocks.steady ? std::move(clocks.steady) : steadyClock())
    , m_wallMs(clocks.wall ? std::move(clocks.wall) : &QDateTime::currentMSecsSinceEpoch)
    , m_inbox([this](const CommandInbox::Waiting& command) { reply(command, answer(command)); })
    , m_refusals(m_wallMs)
{
    connect(&m_refusals, &RefusalRecord::line, this, &MqttBridge::refused);
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(1000 / kStatusPerSecond);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] {
        if (m_statusDue)
            publishStatus();
    });
    m_eventTimer.setSingleShot(true);
    m_eventTimer.setInterval(kEventGapMs);
    connect(&m_eventTimer, &QTimer::timeout, this, [this] {
        if (m_transport.isConnected())
            flushEvents();
    });
    connect(&m_transport, &MqttTransport::connected, this, &MqttBridge::connected);
    connect(&m_transport, &MqttTransport::messageReceived, this, &MqttBridge::messageReceived);
}

QString MqttBridge::topic(const char* leaf) const
{
    return paneltopics::topic(m_name, leaf);
}

void MqttBridge::statusChanged()
{
    // The first change goes out at once; those within the gap after it wait for its end, where the
    // last state goes out as one.
    if (m_statusTimer.isActive())
        m_statusDue = true;
    else
        publishStatus();
}

void MqttBridge::publishStatus(bool evenIfSame)
{
    m_statusDue = false;
    if (m_finished)
        return;
    const RemoteStatus status = currentStatus();
    // The gap starts either way, so that at the line's pace the status is gathered at most
    // kStatusPerSecond times a second, not at every reply.
    m_statusTimer.start();
    // A poll's reply that changes nothing is no news: the broker keeps the last status.
    if (!evenIfSame && m_published && m_published->sameStateAs(status))
        return;
    // A status the broker cannot take now is sent again on connecting.
    if (m_transport.publish(topic("status"), remote::statusJson(status), kQos, true))
        m_published = status;
}

RemoteStatus MqttBridge::currentStatus()
{
    RemoteStatus status = m_panel.status();
    status.eventsDropped = m_events.dropped();
    status.atMs = QDateTime::currentMSecsSinceEpoch();
    status.utcOffsetSeconds = m_localOffset.at(status.atMs);
    return status;
}

void MqttBridge::journalEntry(const JournalEntry& entry)
{
    m_events.add(entry);
    if (m_transport.isConnected() && !m_eventTimer.isActive())
        m_eventTimer.start();
}

void MqttBridge::flushEvents()
{
    const QString events = topic("events");
    m_events.flush([&](const QByteArray& payload) { return m_transport.publish(events, payload, kQos, false); });
}

void MqttBridge::connected()
{
    // Before the status, so that a dashboard never reads a fresh status beside the last will.
    m_transport.publish(topic("online"), paneltopics::online(), kQos, true);
    publishStatus(true);
    flushEvents();
}

void MqttBridge::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_statusTimer.stop();
    m_eventTimer.stop();
    if (m_transport.isConnected())
        flushEvents();
    m_inbox.clear();
    // The state the panel left the pump in stays for the dashboard, told apart from a vanished
    // panel's by quit.
    m_transport.finish({{topic("status"), remote::statusJson(currentStatus(), true)},
                        {topic("online"), paneltopics::offline()}},
                       kFinishTimeoutMs);
}

void MqttBridge::messageReceived(const MqttMessage& message)
{
    if (message.topic != topic("command") || m_finished)
        return;
    // Every message counts towards a flood, whatever becomes of it, by when it came rather than
    // when its turn came.
    const bool floods = m_gate.floods(m_steadyMs());
    CommandInbox::Waiting command{message.payload, message.retained, floods, {}, {}};
    if (paneltopics::isReplyTopic(m_name, message.responseTopic)) {
        command.replyTopic = message.responseTopic;
        command.correlation = message.correlation;
    }
    // Kept only when it may wait; the payload is never read, the Response Topic still answered.
    const CommandInbox::Waiting unread{{}, false, false, command.replyTopic, command.correlation};
    if (!m_inbox.add(std::move(command)))
        reply(unread, refuse(QJsonValue::Null, floodRefusal()));
}

QByteArray MqttBridge::answer(const CommandInbox::Waiting& received)
{
    const std::variant<QJsonObject, remote::Refusal> object = remote::commandObject(received.payload);
    if (const remote::Refusal* refusal = std::get_if<remote::Refusal>(&object))
        return refuse(refusal->id, refusal->error);
    const QJsonObject& command = std::get<QJsonObject>(object);
    const QJsonValue id = remote::idOf(command);
    // A retained command would be carried out again by every panel that starts.
    if (received.retained)
        return refuse(id, QStringLiteral("不接受保留的命令消息"));
    if (received.floods)
        return refuse(id, floodRefusal());
    if (!m_control)
        return refuse(id, QStringLiteral("远程控制未开启"));
    const QByteArray digest = remote::digest(command);
    if (const std::optional<CommandGate::Earlier> earlier = m_gate.replied(id, digest)) {
        if (earlier->sameCommand)
            return earlier->reply;
        return refuse(id, QStringLiteral("命令编号重复：%1").arg(echo::shown(idText(id))));
    }
    const remote::Checked checked = remote::readCommand(command);
    if (const remote::Refusal* refusal = std::get_if<remote::Refusal>(&checked))
        return refuse(refusal->id, refusal->error);
    const remote::Command& order = std::get<remote::Command>(checked);
    emit accepted(order.name, order.value, idText(id), m_wallMs());
    const remote::Outcome outcome = m_panel.carryOut(order);
    if (outcome.error) {
        emit notSent(*outcome.error, m_wallMs());
        return remote::errorReply(id, *outcome.error);
    }
    // Only what was done (written or kept) is answered again: after a failure the same id may
    // try anew.
    const QByteArray done = remote::okReply(id, outcome.kept);
    m_gate.remember(id, digest, done);
    return done;
}

QByteArray MqttBridge::refuse(const QJsonValue& id, const QString& reason)
{
    m_refusals.refused(reason);
    return remote::errorReply(id, reason);
}

void MqttBridge::reply(const CommandInbox::Waiting& command, const QByteArray& payload)
{
    if (!command.replyTopic.isEmpty())
        m_transport.publish(command.replyTopic, payload, kQos, false, command.correlation);
    m_transport.publish(topic("reply"), payload, kQos, false);
}
