#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/ssl.h>
#include <variant>

// The TLS side of one connection attempt: an OpenSSL context that trusts the given certificate
// authorities (the system's when none are named) and accepts only a certificate for the broker's
// own name, or its address when the URL gives one. Checking the name here is what lets the
// library be handed the address already looked up, so that it looks nothing up itself.
class MqttTls {
public:
    // The context, or why the certificate authorities cannot be used.
    static std::variant<std::unique_ptr<MqttTls>, QString> make(const QString& host, const QString& caFile);
    ~MqttTls();
    MqttTls(const MqttTls&) = delete;
    MqttTls& operator=(const MqttTls&) = delete;

    // Ours to free; the library takes a reference of its own to what it is handed.
    SSL_CTX* context() const { return m_context; }
    // Why the broker's certificate was refused, or an empty text while it was not.
    const QString& refusal() const { return m_refusal; }

private:
    MqttTls(SSL_CTX* context, QByteArray serverName);

    static int verify(int preverified, X509_STORE_CTX* store);
    static void nameTheServer(const SSL* ssl, int where, int ret);

    SSL_CTX* m_context;
    const QByteArray m_serverName; // empty: an address, which is never sent as the server's name
    QString m_refusal;
};
