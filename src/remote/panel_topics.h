#pragma once

#include <QByteArray>
#include <QString>

// The panel's topics on the broker, all under duravel/NAME/.
namespace paneltopics {

inline QString topic(const QString& name, const char* leaf)
{
    return QStringLiteral("duravel/%1/%2").arg(name, QLatin1String(leaf));
}
inline QString status(const QString& name) { return topic(name, "status"); }
inline QString events(const QString& name) { return topic(name, "events"); }
inline QString command(const QString& name) { return topic(name, "command"); }
inline QString reply(const QString& name) { return topic(name, "reply"); }

// The retained status the broker publishes when the panel goes without a word, and the panel
// itself at a clean quit.
inline QByteArray offline()
{
    return QByteArrayLiteral("{\"online\":false}");
}

} // namespace paneltopics
