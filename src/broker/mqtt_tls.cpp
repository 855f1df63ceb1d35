/*
 * Builds one OpenSSL client context per attempt and stores a pointer to its MqttTls as the
 * context's app data, so that the two static callbacks can reach it. verify records the first
 * certificate error, and nameTheServer sets the server name when a handshake starts. The
 * destructor frees the context. Since the callbacks reach the MqttTls through that pointer, the
 * object must exist while handshakes on the context run.
 */
#include "broker/mqtt_tls.h"

#include <QHostAddress>
#include <openssl/err.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

std::variant<std::unique_ptr<MqttTls>, QString> MqttTls::make(const QString& host, const QString& caFile)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context)
        return QStringLiteral("TLS 无法初始化");
    const QByteArray caPath = caFile.toLocal8Bit();
    // With no file named, the system's default authorities are trusted; otherwise only those in
    // the named file are.
    const bool trusted = caFile.isEmpty() ? SSL_CTX_set_default_verify_paths(context) == 1
                                          : SSL_CTX_load_verify_locations(context, caPath.constData(), nullptr) == 1;
    if (!trusted) {
        SSL_CTX_free(context);
        // Left queued, the reason would be told again with the next connection's failure.
        ERR_clear_error();
        return caFile.isEmpty() ? QStringLiteral("系统的证书颁发机构无法使用")
                                : QStringLiteral("证书颁发机构文件无法使用：%1").arg(caFile);
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);

    X509_VERIFY_PARAM* expected = SSL_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_hostflags(expected, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const QByteArray hostText = host.toUtf8();
    const bool isAddress = !QHostAddress(host).isNull();
    if (isAddress)
        X509_VERIFY_PARAM_set1_ip_asc(expected, hostText.constData());
    else
        X509_VERIFY_PARAM_set1_host(expected, hostText.constData(), 0);

    // An address gets an empty server name, because the server name carries only host names.
    auto tls = std::unique_ptr<MqttTls>(new MqttTls(context, isAddress ? QByteArray() : hostText));
    SSL_CTX_set_app_data(context, tls.get());
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &MqttTls::verify);
    SSL_CTX_set_info_callback(context, &MqttTls::nameTheServer);
    return tls;
}

MqttTls::MqttTls(SSL_CTX* context, QByteArray serverName)
    : m_context(context)
    , m_serverName(std::move(serverName))
{
}

MqttTls::~MqttTls()
{
    SSL_CTX_free(m_context);
}

int MqttTls::verify(int preverified, X509_STORE_CTX* store)
{
    if (!preverified) {
        const auto* ssl = static_cast<const SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto* self = static_cast<MqttTls*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
        // Only the first failure is kept; later ones in the same chain leave it as it is.
        if (self->m_refusal.isEmpty())
            self->m_refusal = QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(store)));
    }
    // Returning preverified unchanged leaves OpenSSL's own decision in force.
    return preverified;
}

void MqttTls::nameTheServer(const SSL* ssl, int where, int)
{
    // The library names the server by what it connects to, the address; a broker that serves
    // several names by one address chooses its certificate by this name, so it is put right
    // before the greeting is written.
    if (!(where & SSL_CB_HANDSHAKE_START))
        return;
    const auto* self = static_cast<const MqttTls*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    const char* name = self->m_serverName.isEmpty() ? nullptr : self->m_serverName.constData();
    // A null name clears whatever name the library set, so an address is never sent as the name.
    SSL_set_tlsext_host_name(const_cast<SSL*>(ssl), name);
}
