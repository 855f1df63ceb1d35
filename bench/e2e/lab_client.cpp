/*
 * A libmosquitto client driven by its own network thread: the constructor sets credentials and
 * callbacks and connects to the local broker, the connect callback subscribes to the one filter,
 * and the other callbacks, run on that thread, only set or count atomics that the caller's thread
 * reads.
 */
#include "lab_client.h"

#include <mosquitto.h>
#include <pthread.h>
#include <time.h>

LabClient::LabClient(int port, const char* user, const char* password, std::string subscription)
    : m_subscription(std::move(subscription))
{
    mosquitto_lib_init();
    // this becomes the user data handed to every callback, which is how the static callbacks reach
    // the object.
    m_mosq = mosquitto_new("bench-lab", true, this);
    mosquitto_username_pw_set(m_mosq, user, password);
    // A script sends its command at once, not held back for an acknowledgement of what went before.
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_mosq, &LabClient::onConnect);
    mosquitto_subscribe_callback_set(m_mosq, &LabClient::onSubscribe);
    mosquitto_message_callback_set(m_mosq, &LabClient::onMessage);
    mosquitto_publish_callback_set(m_mosq, &LabClient::onPublish);
    // The loop thread starts only when this first connect succeeds; otherwise nothing is heard,
    // waitSubscribed times out and threadCpuTime gives zero.
    if (mosquitto_connect(m_mosq, "127.0.0.1", port, 60) == MOSQ_ERR_SUCCESS)
        m_loop = std::thread([this] { mosquitto_loop_forever(m_mosq, -1, 1); });
}

LabClient::~LabClient()
{
    // The loop returns once the disconnect has gone out.
    mosquitto_disconnect(m_mosq);
    if (m_loop.joinable())
        m_loop.join();
    mosquitto_destroy(m_mosq);
    mosquitto_lib_cleanup();
}

bool LabClient::waitSubscribed(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 10 ms, so it may return up to that long after the subscription was granted.
    while (!m_subscribed.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_subscribed.load();
}

bool LabClient::publish(const std::string& topic, const std::string& payload)
{
    return mosquitto_publish(m_mosq, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1, false)
        == MOSQ_ERR_SUCCESS;
}

std::chrono::nanoseconds LabClient::threadCpuTime()
{
    clockid_t clock{};
    timespec time{};
    // Zero when no loop thread is running or either clock call fails.
    if (!m_loop.joinable() || pthread_getcpuclockid(m_loop.native_handle(), &clock) != 0
        || clock_gettime(clock, &time) != 0)
        return {};
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

void LabClient::onConnect(mosquitto* mosq, void* self, int rc)
{
    if (rc == 0)
        mosquitto_subscribe(mosq, nullptr, static_cast<LabClient*>(self)->m_subscription.c_str(), 1);
}

void LabClient::onSubscribe(mosquitto*, void* self, int, int, const int*)
{
    // Set whatever QoS the broker granted.
    static_cast<LabClient*>(self)->m_subscribed = true;
}

void LabClient::onMessage(mosquitto*, void* self, const mosquitto_message*)
{
    ++static_cast<LabClient*>(self)->m_messages;
}

void LabClient::onPublish(mosquitto*, void* self, int)
{
    ++static_cast<LabClient*>(self)->m_acknowledged;
}
