#include "broker/mqtt_client.h"

#include "broker/mqtt_password.h"
#include "broker/mqtt_reason.h"
#include "broker/mqtt_tls.h"
#include "broker/mqtt_v5.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QRandomGenerator>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace {

constexpr int kMaxRetryMs = 30'000;
constexpr int kKeepaliveSeconds = 20;
// A broker that takes the connection but never answers it is given up on after this long.
constexpr int kConnectTimeoutMs = 15'000;

QByteArray clientIdFor(const QString& name)
{
    return QStringLiteral("duravel-%1-%2")
        .arg(name)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

struct MqttClient::Session {
    explicit Session(mosquitto* made)
        : mosq(made)
    {
    }
    ~Session() { mosquitto_destroy(mosq); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    mosquitto* mosq;
    std::unique_ptr<MqttTls> tls; // mqtts: the context handed to the library
};

MqttClient::MqttClient(MqttClientConfig config, QObject* parent)
    : MqttTransport(parent)
    , m_config(std::move(config))
    , m_clientId(clientIdFor(m_config.name))
    , m_passwordSource(new MqttPassword(this))
    , m_nextDelayMs(m_config.firstRetryMs)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    connect(&m_loop, &MqttLoop::served, this, &MqttClient::afterLoop);
    m_connectTimeout.setSingleShot(true);
    m_connectTimeout.setInterval(kConnectTimeoutMs);
    connect(&m_connectTimeout, &QTimer::timeout, this, [this] { lose(mqttreason::timedOut()); });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MqttClient::attempt);
    connect(m_passwordSource, &MqttPassword::found, this, [this](const std::optional<QString>& password) {
        m_password = password;
        m_passwordRead = true;
        lookUp();
    });
}

MqttClient::~MqttClient()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    dropSession();
}

void MqttClient::start()
{
    attempt();
}

void MqttClient::attempt()
{
    m_state = State::Connecting;
    emit connecting();
    if (!m_config.broker.user.isEmpty() && !m_passwordRead)
        m_passwordSource->read(m_config.broker.user, m_config.broker.host);
    else
        lookUp();
}

void MqttClient::lookUp()
{
    m_lookupId = QHostInfo::lookupHost(m_config.broker.host, this, &MqttClient::lookedUp);
}

void MqttClient::lookedUp(const QHostInfo& info)
{
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        lose(mqttreason::hostNotFound());
        return;
    }
    // A name with several addresses (IPv6 and IPv4, say) is tried at each in turn, one a retry,
    // so a broker listening on only one of them is still reached.
    const QList<QHostAddress> addresses = info.addresses();
    connectTo(addresses.at(m_addressTurn++ % addresses.size()).toString());
}

void MqttClient::connectTo(const QString& address)
{
    mosquitto* mosq = mosquitto_new(m_clientId.constData(), true, this);
    if (!mosq) {
        lose(mqttreason::library(MOSQ_ERR_ERRNO, errno));
        return;
    }
    m_session = std::make_unique<Session>(mosq);
    // MQTT 5 or nothing: only its subscription options keep a retained command from being carried
    // out, so a broker without it is refused rather than spoken to in 3.1.1.
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_v5_callback_set(mosq, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(mosq, &MqttClient::onDisconnect);
    mosquitto_message_v5_callback_set(mosq, &MqttClient::onMessage);
    mosquitto_publish_callback_set(mosq, &MqttClient::onPublish);
    if (!m_config.willTopic.isEmpty()) {
        const QByteArray topic = m_config.willTopic.toUtf8();
        mosquitto_will_set(mosq, topic.constData(), int(m_config.willPayload.size()), m_config.willPayload.constData(),
                           1, true);
    }
    const BrokerUrl& broker = m_config.broker;
    if (!broker.user.isEmpty()) {
        const QByteArray user = broker.user.toUtf8();
        const QByteArray password = m_password.value_or(QString()).toUtf8();
        mosquitto_username_pw_set(mosq, user.constData(), m_password ? password.constData() : nullptr);
    }
    if (broker.tls) {
        auto made = MqttTls::make(broker.host, m_config.caFile);
        if (const QString* problem = std::get_if<QString>(&made)) {
            lose(*problem);
            return;
        }
        m_session->tls = std::move(std::get<std::unique_ptr<MqttTls>>(made));
        // Our context as it stands, without the library's defaults laid over it. The library's
        // own name check compares the certificate with the address it is handed below: it is
        // switched off only because our context checks the broker's name instead. A library
        // built without TLS refuses these, and the attempt ends rather than going in the clear.
        for (const int rc : {mosquitto_int_option(mosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0),
                             mosquitto_void_option(mosq, MOSQ_OPT_SSL_CTX, m_session->tls->context()),
                             mosquitto_tls_insecure_set(mosq, true)})
            if (rc != MOSQ_ERR_SUCCESS) {
                lose(mqttreason::library(rc, errno));
                return;
            }
    }
    // The address already found, so that the library looks nothing up itself.
    const QByteArray target = address.toUtf8();
    const int rc = mosquitto_connect_async(mosq, target.constData(), broker.port, kKeepaliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        lose(failure(rc, errno));
        return;
    }
    m_loop.watch(mosq);
    m_connectTimeout.start();
}

void MqttClient::afterLoop(int rc, int savedErrno)
{
    if (const std::optional<int> connack = std::exchange(m_connack, std::nullopt)) {
        if (*connack != MQTT_RC_SUCCESS) {
            lose(mqttreason::refused(*connack));
            return;
        }
        m_connectTimeout.stop();
        m_nextDelayMs = m_config.firstRetryMs;
        m_addressTurn = 0;
        const int options = MQTT_SUB_OPT_RETAIN_AS_PUBLISHED
            | (m_config.retainedOnSubscribing ? MQTT_SUB_OPT_SEND_RETAIN_ALWAYS : MQTT_SUB_OPT_SEND_RETAIN_NEVER);
        for (const QString& topic : m_config.subscriptions)
            mosquitto_subscribe_v5(m_session->mosq, nullptr, topic.toUtf8().constData(), 1, options, nullptr);
        m_state = State::Connected;
        handOver();
        emit connected();
    }
    for (const MqttMessage& message : std::exchange(m_inbox, {}))
        emit messageReceived(message);
    // A listener may have finished the connection meanwhile.
    if (!m_session)
        return;
    if (const std::optional<int> disconnectRc = std::exchange(m_disconnectRc, std::nullopt)) {
        lose(failure(rc != MOSQ_ERR_SUCCESS ? rc : *disconnectRc, savedErrno));
        return;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        lose(failure(rc, savedErrno));
        return;
    }
    handOver();
    m_loop.armWriter();
}

QString MqttClient::failure(int rc, int savedErrno) const
{
    // The library tells no more than that TLS failed; the context knows why the broker's
    // certificate was refused, and a refusal always ends the connection.
    if (m_session->tls && !m_session->tls->refusal().isEmpty())
        return mqttreason::certificate(m_session->tls->refusal());
    return mqttreason::library(rc, savedErrno);
}

void MqttClient::lose(const QString& reason)
{
    dropSession();
    m_state = State::Disconnected;
    emit disconnected(reason);
    if (m_finished)
        return;
    m_retry.start(m_nextDelayMs);
    m_nextDelayMs = std::min(m_nextDelayMs * 2, kMaxRetryMs);
}

void MqttClient::dropSession()
{
    m_loop.stop();
    m_connectTimeout.stop();
    m_session.reset();
    m_outbox.connectionLost();
    m_connack.reset();
    m_disconnectRc.reset();
    m_inbox.clear();
}

bool MqttClient::publish(const QString& topic, const QByteArray& payload, int qos, bool retain,
                         const QByteArray& correlation)
{
    if (m_state != State::Connected || !mqttv5::publishable(topic.toUtf8()))
        return false;
    // A retained status needs no keeping: it is sent afresh on every connection.
    const bool kept = qos > 0 && !retain;
    if (kept)
        m_outbox.add(topic, payload, correlation);
    const bool taken = kept || send(topic, payload, qos, retain, correlation).has_value();
    handOver();
    m_loop.armWriter();
    return taken;
}

std::optional<int> MqttClient::send(const QString& topic, const QByteArray& payload, int qos, bool retain,
                                    const QByteArray& correlation)
{
    int mid = 0;
    const int rc = mqttv5::publish(m_session->mosq, &mid, topic.toUtf8(), payload, qos, retain, correlation);
    return rc == MOSQ_ERR_SUCCESS ? std::optional<int>(mid) : std::nullopt;
}

void MqttClient::handOver()
{
    m_outbox.handOver([this](const QString& topic, const QByteArray& payload, const QByteArray& correlation) {
        return send(topic, payload, 1, false, correlation);
    });
}

void MqttClient::finish(const QList<MqttLastWord>& lastWords, int timeoutMs)
{
    m_finished = true;
    m_retry.stop();
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(std::exchange(m_lookupId, -1));
    if (m_state == State::Connected) {
        // The quit itself: the library's own loop is spun here, for at most timeoutMs.
        QElapsedTimer elapsed;
        elapsed.start();
        const auto spinUntil = [&](const auto& done) {
            while (!done() && elapsed.elapsed() < timeoutMs) {
                const int slice = int(std::min<qint64>(100, timeoutMs - elapsed.elapsed()));
                if (mosquitto_loop(m_session->mosq, std::max(slice, 1), 1) != MOSQ_ERR_SUCCESS)
                    return;
            }
        };
        // The broker acknowledges them in order: the last one's acknowledgement covers all.
        std::optional<int> last;
        for (const MqttLastWord& word : lastWords)
            if (const std::optional<int> mid = send(word.topic, word.payload, 1, true))
                last = mid;
        if (last)
            spinUntil([&] { return m_lastAcked == *last; });
        if (mosquitto_disconnect(m_session->mosq) == MOSQ_ERR_SUCCESS)
            spinUntil([&] { return m_disconnectRc.has_value(); });
    }
    dropSession();
    m_state = State::Disconnected;
}

void MqttClient::onConnect(mosquitto*, void* self, int reasonCode, int, const mosquitto_property*)
{
    static_cast<MqttClient*>(self)->m_connack = reasonCode;
}

void MqttClient::onDisconnect(mosquitto*, void* self, int rc)
{
    static_cast<MqttClient*>(self)->m_disconnectRc = rc;
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message,
                           const mosquitto_property* properties)
{
    static_cast<MqttClient*>(self)->m_inbox.append(
        {QString::fromUtf8(message->topic),
         QByteArray(static_cast<const char*>(message->payload), message->payloadlen), message->retain,
         mqttv5::responseTopic(properties), mqttv5::correlation(properties)});
}

void MqttClient::onPublish(mosquitto*, void* self, int mid)
{
    auto* client = static_cast<MqttClient*>(self);
    client->m_lastAcked = mid;
    client->m_outbox.acknowledged(mid);
}
