#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

struct mosquitto;

// The lab's side of the broker, libmosquitto on a thread of its own: it subscribes to one
// filter, counts what it hears and publishes what it is given. Its thread's CPU time is its
// own, so that a measurement of the process can leave it out.
class LabClient {
public:
    LabClient(int port, const char* user, const char* password, std::string subscription);
    ~LabClient();
    LabClient(const LabClient&) = delete;
    LabClient& operator=(const LabClient&) = delete;

    // Waits until the broker has taken the subscription; false after timeout.
    bool waitSubscribed(std::chrono::milliseconds timeout) const;
    // QoS 1, not retained; false when the library would not take it.
    bool publish(const std::string& topic, const std::string& payload);
    long messages() const { return m_messages.load(); }
    // What it published and the broker has acknowledged.
    long acknowledged() const { return m_acknowledged.load(); }
    std::chrono::nanoseconds threadCpuTime();

private:
    static void onConnect(mosquitto* mosq, void* self, int rc);
    static void onSubscribe(mosquitto* mosq, void* self, int mid, int count, const int* granted);
    static void onMessage(mosquitto* mosq, void* self, const struct mosquitto_message* message);
    static void onPublish(mosquitto* mosq, void* self, int mid);

    const std::string m_subscription;
    mosquitto* m_mosq = nullptr;
    std::atomic<bool> m_subscribed{false};
    std::atomic<long> m_messages{0};
    std::atomic<long> m_acknowledged{0};
    std::thread m_loop;
};
