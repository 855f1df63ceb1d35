/*
 * Runs a private mosquitto broker for tests. The constructor picks a port, writes a password file,
 * an ACL and a config into a temporary folder, and records any setup failure in m_problem. start()
 * refuses to run when setup failed, then launches the broker and probes the port until it accepts
 * TCP connections. stop() kills it, freeze() suspends it, and the destructor stops it. log() joins
 * the setup problems with the broker's merged output.
 */
#include "mosquitto_broker.h"

#include "support/test_paths.h"

#include <csignal>

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    // The result reports whether owner-only permissions were set; a failed open gives false.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

bool addUser(const QString& passwordFile, const char* user, const char* password, bool create)
{
    QStringList arguments{QStringLiteral("-b")};
    if (create)
        arguments << QStringLiteral("-c");
    arguments << passwordFile << QString::fromLatin1(user) << QString::fromLatin1(password);
    QProcess tool;
    tool.start(QStringLiteral("mosquitto_passwd"), arguments);
    return tool.waitForFinished(10'000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The lab's ACL as docs/mqtt.md gives it: the block after its file name.
QByteArray documentedAcl()
{
    QFile doc(testpaths::sourceDir() + QStringLiteral("/docs/mqtt.md"));
    if (!doc.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = doc.readAll();
    const qsizetype named = text.indexOf("`/etc/mosquitto/lab.acl`:");
    // Finds the file name, then the next opening fence after it, then its closing fence. mid skips
    // the four bytes of the fence and its newline: with the fence at 100, the block starts at 104
    // and runs close - 104 bytes.
    const qsizetype open = named < 0 ? -1 : text.indexOf("```\n", named);
    const qsizetype close = open < 0 ? -1 : text.indexOf("```", open + 4);
    return close < 0 ? QByteArray() : text.mid(open + 4, close - open - 4);
}

quint16 freePort()
{
    // Port 0 lets the system choose one; the probe closes on return, so the port is free again for
    // the broker.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

MosquittoBroker::MosquittoBroker(const std::optional<BrokerTlsFiles>& tls, const QStringList& panels)
    : m_port(freePort())
    , m_tls(tls.has_value())
{
    const QString passwords = m_dir.filePath(QStringLiteral("passwd"));
    const QString acl = m_dir.filePath(QStringLiteral("acl"));
    bool created = false;
    // Only the first call passes create, so the file is made once and each later user is added to
    // it.
    for (const QString& user : QStringList{QStringLiteral("panel"), QStringLiteral("dashboard"), QStringLiteral("script")} + panels) {
        if (!addUser(passwords, user.toUtf8().constData(), kPanelPassword, !created))
            m_problem += QStringLiteral("mosquitto_passwd failed for %1\n").arg(user);
        created = true;
    }
    const QByteArray documented = documentedAcl();
    if (documented.isEmpty())
        m_problem += QStringLiteral("no ACL found in docs/mqtt.md\n");
    // The documented ACL stays as written; the full access of the user "panel" is appended after
    // it.
    writeFile(acl, documented + "\nuser panel\ntopic readwrite #\n");
    const QString listenerTls =
        tls ? QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n").arg(tls->caFile, tls->certFile, tls->keyFile) : QString();
    writeFile(m_dir.filePath(QStringLiteral("mosquitto.conf")),
              QStringLiteral("listener %1 127.0.0.1\n"
                             "%4"
                             "allow_anonymous false\n"
                             "max_packet_size 131072\n"
                             "password_file %2\n"
                             "acl_file %3\n"
                             "persistence false\n"
                             "user root\n"
                             "log_dest stderr\n")
                  .arg(m_port)
                  .arg(passwords, acl, listenerTls)
                  .toUtf8());
    // Merged channels give log() the broker's stderr and stdout as one stream.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

bool MosquittoBroker::start()
{
    if (!m_problem.isEmpty())
        return false;
    m_process.start(QStringLiteral("/usr/sbin/mosquitto"),
                    {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    if (!m_process.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(10'000);
    // The loop also ends if the broker exits, for example on a bad config. Each try waits up to
    // 200 ms to connect, with 20 ms between tries, for ten seconds at most.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void MosquittoBroker::stop()
{
    // When nothing runs this returns at once, so the destructor after an explicit stop() does
    // nothing more.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

void MosquittoBroker::freeze()
{
    if (m_process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

QString MosquittoBroker::url(const QString& user) const
{
    // The TLS URL uses the host name the certificates are made for; the plain URL uses the address
    // directly.
    if (m_tls)
        return QStringLiteral("mqtts://%1@localhost:%2").arg(user).arg(m_port);
    return QStringLiteral("mqtt://%1@127.0.0.1:%2").arg(user).arg(m_port);
}

QString MosquittoBroker::log()
{
    // readAll drains what the broker has written, so a second call returns only output that came
    // after the first.
    return m_problem + QString::fromLocal8Bit(m_process.readAll());
}
