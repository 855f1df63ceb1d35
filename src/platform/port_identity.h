#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// Who a serial device is, where the system says so: the USB adapter's vendor id, product id and
// serial number. A path alone names whatever device holds it at the moment; this tells whether it
// is still the one the operator chose.
struct PortIdentity {
    std::optional<quint16> vendor;
    std::optional<quint16> product;
    QString serialNumber;

    friend bool operator==(const PortIdentity&, const PortIdentity&) = default;

    // "vid:pid serial" in hexadecimal as lsusb writes them, "?" for an id the system left out.
    QString text() const;
};

// The identity of the device at path (a link is followed to its device). Nothing where the system
// reports none: built-in ports, pseudo-terminals, and links to them; a path that names no device.
std::optional<PortIdentity> portIdentity(const QString& path);

// How the link asks; tests make identities up.
using PortIdentityLookup = std::function<std::optional<PortIdentity>(const QString& path)>;
