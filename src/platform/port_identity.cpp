/*
 * Finds the USB identity of a serial device by matching its path against the ports the system
 * lists, and formats an identity as text.
 */
#include "platform/port_identity.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

// A port info made from a full path is empty on some Qt versions: look the device up among the
// ports the system lists instead.
bool names(const QSerialPortInfo& info, const QString& device)
{
#ifdef Q_OS_WIN
    // Windows names ports by name, such as COM3, in any case.
    return info.portName().compare(device, Qt::CaseInsensitive) == 0;
#else
    return info.systemLocation() == device;
#endif
}

} // namespace

std::optional<PortIdentity> portIdentity(const QString& path)
{
#ifdef Q_OS_WIN
    const QString device = path;
#else
    // Follows links to the device file; empty when the path names nothing, which gives no
    // identity.
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty())
        return std::nullopt;
#endif
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!names(info, device))
            continue;
        PortIdentity identity;
        if (info.hasVendorIdentifier())
            identity.vendor = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            identity.product = info.productIdentifier();
        identity.serialNumber = info.serialNumber();
        // A port listed with no vendor, product or serial number counts as having no identity.
        if (identity == PortIdentity{})
            return std::nullopt;
        return identity;
    }
    return std::nullopt;
}

QString PortIdentity::text() const
{
    // Four hexadecimal digits, zero-padded: vendor 0x1a with no product gives "001a:?".
    const auto hex = [](std::optional<quint16> id) {
        return id ? QStringLiteral("%1").arg(*id, 4, 16, QLatin1Char('0')) : QStringLiteral("?");
    };
    const QString ids = hex(vendor) + QLatin1Char(':') + hex(product);
    return serialNumber.isEmpty() ? ids : ids + QLatin1Char(' ') + serialNumber;
}
