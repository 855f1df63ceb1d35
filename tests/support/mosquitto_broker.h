#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's mosquitto on 127.0.0.1 at a free port, in a folder of its own, for as long as it
// lives: no anonymous clients, a password file and an ACL. The user "panel" (password
// kPanelPassword) may read and write everything; "watcher" may read duravel/# only.
class MosquittoBroker {
public:
    static constexpr const char* kPanelPassword = "secret";
    static constexpr const char* kWatcherPassword = "look";

    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // Starts it (again, on the same port) and waits until it takes connections; false when it
    // would not.
    bool start();
    // Kills it, as a crash or a pulled cable would end it.
    void stop();

    quint16 port() const { return m_port; }
    QString url(const QString& user) const;
    // Why the broker did not start, for a failed test's message.
    QString log();

private:
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_process;
};
