#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// A TLS listener's certificate and key, and the authority that signed them.
struct BrokerTlsFiles {
    QString caFile;
    QString certFile;
    QString keyFile;
};

// Debian's mosquitto on 127.0.0.1 at a free port, in a folder of its own, for as long as it
// lives: no anonymous clients, a password file, packets up to 128 KiB as the lab's, and the ACL
// docs/mqtt.md gives the lab, word for word: each panel given by name logs in as its name and
// writes its own topics only, "dashboard" reads and "script" also commands. Beyond it, the user
// "panel" may read and write everything. Every user's password is kPanelPassword. Given
// certificate files, it speaks TLS only.
class MosquittoBroker {
public:
    static constexpr const char* kPanelPassword = "secret";

    explicit MosquittoBroker(const std::optional<BrokerTlsFiles>& tls = std::nullopt, const QStringList& panels = {});
    explicit MosquittoBroker(const QStringList& panels)
        : MosquittoBroker(std::nullopt, panels)
    {
    }
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // Starts it (again, on the same port) and waits until it takes connections; false when it
    // would not.
    bool start();
    // Kills it, as a crash or a pulled cable would end it.
    void stop();
    // Stops it answering, its connections left open, as a hung broker would (stop() still ends it).
    void freeze();

    quint16 port() const { return m_port; }
    // With TLS, by the name its certificates are made for: localhost.
    QString url(const QString& user) const;
    // Why the broker did not start, for a failed test's message.
    QString log();

private:
    QString m_problem; // why the broker was not set up, if it was not
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_tls;
    QProcess m_process;
};
