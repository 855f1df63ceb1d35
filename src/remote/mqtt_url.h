#pragma once

#include <QString>
#include <QtGlobal>
#include <variant>

// Where the lab's broker is, as the operator writes it: mqtt://[USER@]HOST[:PORT], or mqtts://
// for TLS. The password never travels in it.
struct BrokerUrl {
    bool tls = false;
    QString user; // empty: none; its %XX escapes decoded
    QString host; // a name, or an address without its brackets
    quint16 port = 1883;

    bool operator==(const BrokerUrl&) const = default;
};

namespace mqtturl {

// The broker's address, or why the text is not one (a message that never repeats the text, so a
// password written into it is not shown again). Whitespace and control characters anywhere are
// refused before anything else.
std::variant<BrokerUrl, QString> parse(const QString& text);

// Why a panel name cannot stand in the topics, or an empty text when it can: ASCII letters,
// digits, '-' and '_', at most 64 of them.
QString nameProblem(const QString& name);
// The name of a panel that was given none: the machine's host name up to its first dot, every
// other character made '-'.
QString defaultName(const QString& hostName);

} // namespace mqtturl
