#pragma once

#include <QString>

// Certificates made by the openssl command line in a folder, for a broker's TLS listener.
// Each returns an empty text when the files are made, else openssl's complaint.
namespace testcerts {

// A certificate authority of its own: NAME.crt and NAME.key.
QString makeAuthority(const QString& folder, const QString& name);
// A server's certificate for dnsName (its only subject alternative name), signed by the
// authority AUTHORITY.crt and AUTHORITY.key in the same folder: NAME.crt and NAME.key.
QString makeServer(const QString& folder, const QString& name, const QString& authority, const QString& dnsName);

} // namespace testcerts
