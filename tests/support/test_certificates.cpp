/*
 * Makes test TLS files by running the openssl command line in a given folder: a self-signed
 * authority, and then a server certificate that this authority signs. Each openssl step goes
 * through one helper that runs the tool with the folder as its working directory. Because of that,
 * the relative file names in the arguments are created in that folder. The helper also turns any
 * failure into a message. makeServer needs the authority's files, made by makeAuthority in the
 * same folder, before it is called.
 */
#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Small elliptic-curve keys: made in an instant, and every TLS version takes them.
const QStringList kNewKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

QString openssl(const QString& folder, const QStringList& arguments)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    // Output and errors are merged, so a failure message carries whatever openssl printed.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("openssl"), arguments);
    // This fails when openssl does not finish within 30 s, ends abnormally or exits non-zero. The
    // message names the arguments and gives the output.
    if (!tool.waitForFinished(30'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QStringLiteral("openssl %1: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(tool.readAll()));
    return {};
}

} // namespace

namespace testcerts {

QString makeAuthority(const QString& folder, const QString& name)
{
    // req -x509 makes a self-signed certificate and its new key in one step, valid for two days,
    // with CN set to the name.
    return openssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kNewKey +
                               QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                           name + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                           QStringLiteral("-subj"), QStringLiteral("/CN=%1").arg(name)});
}

QString makeServer(const QString& folder, const QString& name, const QString& authority, const QString& dnsName)
{
    const QString request = name + QStringLiteral(".csr");
    const QString extensions = name + QStringLiteral(".ext");
    // The extension file holds the subjectAltName that the signing step adds to the certificate.
    QFile extensionFile(QDir(folder).filePath(extensions));
    if (!extensionFile.open(QIODevice::WriteOnly) ||
        extensionFile.write(QStringLiteral("subjectAltName=DNS:%1\n").arg(dnsName).toUtf8()) < 0)
        return extensionFile.errorString();
    // The file is closed before openssl runs, so its text is written out for the tool to read.
    extensionFile.close();
    // First come a new key and a signing request, whose common name is the DNS name.
    if (QString problem = openssl(folder, QStringList{QStringLiteral("req")} + kNewKey +
                                              QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                                          QStringLiteral("-out"), request, QStringLiteral("-subj"),
                                                          QStringLiteral("/CN=%1").arg(dnsName)});
        !problem.isEmpty())
        return problem;
    // Then the authority signs the request with the extension file. -CAcreateserial makes a serial
    // file when the folder has none yet.
    return openssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                            QStringLiteral("-CA"), authority + QStringLiteral(".crt"), QStringLiteral("-CAkey"),
                            authority + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                            QStringLiteral("2"), QStringLiteral("-extfile"), extensions, QStringLiteral("-out"),
                            name + QStringLiteral(".crt")});
}

} // namespace testcerts
