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
inline QString online(const QString& name) { return topic(name, "online"); }

// Whether a command's Response Topic is one the panel answers on as well as reply: only under
// duravel/NAME/reply/, so that no client can make the panel publish anywhere else.
inline bool isReplyTopic(const QString& name, const QString& responseTopic)
{
    const QString under = reply(name) + QLatin1Char('/');
    return responseTopic.size() > under.size() && responseTopic.startsWith(under)
        && !responseTopic.contains(QLatin1Char('+')) && !responseTopic.contains(QLatin1Char('#'));
}

// online's retained payloads: the panel's own on every connection, and the one the broker
// publishes as its will when the panel goes without a word (and the panel itself at a clean quit).
inline QByteArray online()
{
    return QByteArrayLiteral("{\"online\":true}");
}
inline QByteArray offline()
{
    return QByteArrayLiteral("{\"online\":false}");
}

} // namespace paneltopics
