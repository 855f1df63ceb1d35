#include "remote/mqtt_url.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

namespace mqtturl {

namespace {

constexpr quint16 kPlainPort = 1883;
constexpr quint16 kTlsPort = 8883;
constexpr qsizetype kMaxNameLength = 64;

// Patterns match the whole text: "$" alone would let a final line end through.
QRegularExpression whole(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// Whitespace, control and format characters: the parts around them may be taken apart (an
// address parser drops blanks that the URL keeps) or shown as something they are not.
bool hasBlankOrControl(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

bool isHostName(const QString& host)
{
    // Labels of letters, digits and inner hyphens; a trailing dot names the root.
    static const QRegularExpression label = whole(
        QStringLiteral("([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?"));
    return host.size() <= 253 && label.match(host).hasMatch();
}

bool isIpv6Literal(const QString& host)
{
    static const QRegularExpression characters = whole(QStringLiteral("[0-9A-Fa-f:.]+"));
    if (!characters.match(host).hasMatch() || !host.contains(QLatin1Char(':')))
        return false;
    // QUrl's strict host parsing knows IPv6 addresses and keeps the command line off Qt Network.
    QUrl url;
    url.setHost(host, QUrl::StrictMode);
    return url.isValid();
}

bool isPortText(const QString& text, quint16& port)
{
    static const QRegularExpression digits = whole(QStringLiteral("[0-9]{1,5}"));
    if (!digits.match(text).hasMatch())
        return false;
    const int number = text.toInt();
    if (number < 1 || number > 65535)
        return false;
    port = quint16(number);
    return true;
}

// HOST[:PORT] into the address; the reason when it is not one.
QString takeHostAndPort(const QString& text, BrokerUrl& url)
{
    QString host = text;
    QString portText;
    bool hasPort = false;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return QStringLiteral("MQTT 地址的 IPv6 地址缺少“]”");
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return QStringLiteral("MQTT 地址在“]”之后只能跟“:端口”");
        hasPort = !rest.isEmpty();
        portText = rest.mid(1);
        if (!isIpv6Literal(host))
            return QStringLiteral("MQTT 地址方括号中不是 IPv6 地址");
    } else {
        if (text.count(QLatin1Char(':')) > 1)
            return QStringLiteral("MQTT 地址中的 IPv6 地址须写在方括号中，如 mqtt://[::1]");
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            host = text.left(colon);
            portText = text.mid(colon + 1);
            hasPort = true;
        }
        if (host.isEmpty())
            return QStringLiteral("MQTT 地址缺少主机名");
        if (!isHostName(host))
            return QStringLiteral("MQTT 地址的主机名无效：只能用字母、数字、“-”和“.”");
    }
    url.host = host;
    url.port = url.tls ? kTlsPort : kPlainPort;
    if (hasPort && !isPortText(portText, url.port))
        return QStringLiteral("MQTT 地址的端口无效：须是 1 到 65535 的整数");
    return {};
}

// The user part with its %XX escapes decoded; nothing when an escape is not two hexadecimal
// digits, or what it decodes is not UTF-8 or holds a blank or control character.
std::optional<QString> decodedUser(const QString& text)
{
    static const QRegularExpression escapes = whole(QStringLiteral("[^%]*(?:%[0-9A-Fa-f]{2}[^%]*)*"));
    if (!escapes.match(text).hasMatch())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString user = decoder(QByteArray::fromPercentEncoding(text.toUtf8()));
    if (decoder.hasError() || hasBlankOrControl(user))
        return std::nullopt;
    return user;
}

} // namespace

std::variant<BrokerUrl, QString> parse(const QString& text)
{
    if (hasBlankOrControl(text))
        return QStringLiteral("MQTT 地址中不能有空白或控制字符");
    BrokerUrl url;
    QString rest;
    for (const auto& [scheme, tls] : {std::pair{QStringLiteral("mqtt://"), false}, std::pair{QStringLiteral("mqtts://"), true}})
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            url.tls = tls;
            rest = text.mid(scheme.size());
        }
    if (rest.isNull())
        return QStringLiteral("MQTT 地址须以 mqtt:// 或 mqtts:// 开头");

    const qsizetype pathAt = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    QString authority = pathAt < 0 ? rest : rest.left(pathAt);
    // Checked before anything else of the address, so that no later message stands beside it.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString written = authority.left(at);
        const std::optional<QString> user = decodedUser(written);
        // An escaped ":" is a password all the same.
        if (written.contains(QLatin1Char(':')) || (user && user->contains(QLatin1Char(':'))))
            return QStringLiteral("MQTT 地址中不能写密码；密码请在“联网…”中输入，或放在环境变量 DURAVEL_MQTT_PASSWORD 中");
        if (!user || user->isEmpty() || written.contains(QLatin1Char('@')))
            return QStringLiteral("MQTT 地址的用户名无效");
        url.user = *user;
        authority = authority.mid(at + 1);
    }
    if (pathAt >= 0 && rest.mid(pathAt) != QLatin1String("/"))
        return QStringLiteral("MQTT 地址不能带路径、查询或片段");
    if (const QString problem = takeHostAndPort(authority, url); !problem.isEmpty())
        return problem;
    return url;
}

QString nameProblem(const QString& name)
{
    static const QRegularExpression allowed = whole(QStringLiteral("[A-Za-z0-9_-]+"));
    if (hasBlankOrControl(name))
        return QStringLiteral("面板名称中不能有空白或控制字符");
    if (!allowed.match(name).hasMatch())
        return QStringLiteral("面板名称无效：只能用英文字母、数字、“-”和“_”");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("面板名称最多 %1 个字符").arg(kMaxNameLength);
    return {};
}

QString defaultName(const QString& hostName)
{
    QString name = hostName.section(QLatin1Char('.'), 0, 0);
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_'))
            c = QLatin1Char('-');
    return name.isEmpty() ? QStringLiteral("panel") : name;
}

} // namespace mqtturl
