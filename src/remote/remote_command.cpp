/*
 * Turns a command payload into a checked Command in two stages. commandObject guards size, syntax,
 * the top-level type and repeated keys with a SAX pass before Qt parses the payload. readCommand
 * then matches the name against a fixed table, refuses keys that command does not take, and checks
 * the pump, the setpoint value and the program steps. A refusal carries the id only when idOf
 * accepts it, so a reply can be matched to its command without echoing arbitrary input. digest
 * hashes the object without its id, and okReply and errorReply build the compact reply payloads.
 */
#include "remote/remote_command.h"

#include "events/frames.h"
#include "events/setpoint_limits.h"
#include "events/step_check.h"
#include "platform/echo.h"
#include "events/program_texts.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace remote {

namespace {

struct Named {
    std::string_view name;
    CommandKind kind;
    // The keys it takes besides id and command.
    std::array<std::string_view, 2> takes;
};

// The unused slots of takes are empty string_views, which unknownKey skips. So run, stop and the
// others with {} take only id and command.
constexpr std::array<Named, 7> kCommands = {{
    {"run", CommandKind::Run, {}},
    {"stop", CommandKind::Stop, {}},
    {"set_flow", CommandKind::SetFlow, {"value", "pump"}},
    {"set_pressure", CommandKind::SetPressure, {"value", "pump"}},
    {"ack_alarms", CommandKind::AckAlarms, {}},
    {"program_start", CommandKind::ProgramStart, {"steps"}},
    {"program_stop", CommandKind::ProgramStop, {}},
}};

QLatin1String latin1(std::string_view text)
{
    return QLatin1String(text.data(), qsizetype(text.size()));
}

// A linear, case-sensitive search over the seven names; nullptr for any other name.
const Named* commandNamed(const QString& name)
{
    for (const Named& command : kCommands)
        if (name == latin1(command.name))
            return &command;
    return nullptr;
}

// The first key of the object that the command does not take, if any.
std::optional<QString> unknownKey(const QJsonObject& object, const Named& command)
{
    // Keys come in the order Qt stores them (sorted), not as sent. For run with {"zz":1,"aa":2},
    // "aa" is the key reported.
    for (const QString& key : object.keys()) {
        const bool taken = key == u"id" || key == u"command"
            || std::any_of(command.takes.begin(), command.takes.end(),
                           [&](std::string_view name) { return !name.empty() && key == latin1(name); });
        if (!taken)
            return key;
    }
    return std::nullopt;
}

// Finds the first key repeated within one object, its escapes decoded, which QJsonDocument would
// settle silently by keeping the last.
class RepeatedKeys final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<std::string> first; // the first key repeated
    bool idRepeated = false;          // the command's own id given twice
    bool isObject = false;            // the document is an object, not an array or a lone value

    // Any scalar or array start marks the document begun, so an object met later, inside it, is
    // never taken for the top level.
    bool null() override { return begin(); }
    bool boolean(bool) override { return begin(); }
    bool number_integer(number_integer_t) override { return begin(); }
    bool number_unsigned(number_unsigned_t) override { return begin(); }
    bool number_float(number_float_t, const string_t&) override { return begin(); }
    bool string(string_t&) override { return begin(); }
    bool binary(binary_t&) override { return begin(); }
    bool start_array(std::size_t) override { return begin(); }
    bool end_array() override { return true; }
    bool start_object(std::size_t) override
    {
        // isObject is set only when the very first value is an object.
        if (!m_begun)
            isObject = true;
        m_begun = true;
        m_open.emplace_back();
        return true;
    }
    bool end_object() override
    {
        m_open.pop_back();
        return true;
    }
    // Each open object has its own key set. So {"a":{"x":1},"b":{"x":2}} repeats nothing, while
    // {"x":1,"x":2} does.
    bool key(string_t& key) override
    {
        if (m_open.back().insert(key).second)
            return true;
        if (!first)
            first = key;
        // Only a top-level "id" counts; a repeated "id" inside a nested object leaves idRepeated
        // false.
        idRepeated = idRepeated || (m_open.size() == 1 && key == "id");
        return true;
    }
    // Returning false ends sax_parse with false, which commandObject reports as not JSON.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool begin()
    {
        m_begun = true;
        return true;
    }

    bool m_begun = false; // the document's first value seen
    std::vector<std::set<std::string>> m_open; // the keys of each object open, innermost last
};

// Any JSON number reads as a double. A string is limited to kMaxIdLength UTF-16 units. Booleans,
// null, arrays and objects are never valid ids.
bool isValidId(const QJsonValue& id)
{
    return id.isDouble() || (id.isString() && id.toString().size() <= kMaxIdLength);
}

// The id goes through idOf, so an invalid or missing id is answered as null.
Refusal refusal(const QJsonObject& object, const QString& error)
{
    return Refusal{idOf(object), error};
}

// QJsonDocument holds only arrays and objects. Wrapping the value in a one-element array lets a
// lone value be written, and mid drops the brackets: "5" gives ["5"], then "5" with its quotes.
QString jsonText(const QJsonValue& value)
{
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// A step's field as the text a program file's line would hold, so that the file's rules judge it
// and name it: a number in as many digits as read back exactly, null as an empty field, anything
// else as its JSON (a number sent as text is not a number).
QString numberField(const QJsonValue& value)
{
    // Seventeen significant digits read back as the same double: 0.1 becomes 0.10000000000000001.
    // A number sent as the text "5" keeps its quotes and so fails the file's number rule.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return value.isNull() || value.isUndefined() ? QString() : jsonText(value);
}

QString modeField(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    return value.isNull() || value.isUndefined() ? QString() : jsonText(value);
}

// A bad step is told by its number, from 1.
std::variant<program::Program, QString> programOf(const QJsonValue& steps)
{
    // toArray yields an empty array for a missing or non-array value, so those are reported as no
    // steps too.
    const QJsonArray array = steps.toArray();
    if (array.isEmpty())
        return program::texts::noSteps();
    // Too many steps are reported against the first step past the limit.
    if (array.size() > program::kMaxSteps)
        return program::texts::remoteStep(int(program::kMaxSteps) + 1,
                                          QStringLiteral("步数超过 %1").arg(program::kMaxSteps));
    std::vector<program::Step> parsed;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const int number = int(i) + 1;
        if (!array[i].isArray())
            return program::texts::remoteStep(number, QStringLiteral("步骤应为数组 [时长, 流量, 压力上限或 null, \"step\" 或 \"ramp\"]"));
        const QJsonArray fields = array[i].toArray();
        if (fields.size() != 4)
            return program::texts::remoteStep(number, program::texts::fieldCount(fields.size()));
        // stepFrom applies the program file's rules; the first bad step ends the reading with its
        // number.
        const program::Checked<program::Step> step = program::stepFrom(
            numberField(fields[0]), numberField(fields[1]), numberField(fields[2]), modeField(fields[3]));
        if (const program::Problem* problem = std::get_if<program::Problem>(&step))
            return program::texts::remoteStep(number, problem->reason);
        parsed.push_back(std::get<program::Step>(step));
    }
    return program::Program(std::move(parsed));
}

// Only called for SetFlow or SetPressure; any other kind would map to SetPressure.
frames::Code setpointCode(CommandKind kind)
{
    return kind == CommandKind::SetFlow ? frames::Code::SetFlow : frames::Code::SetPressure;
}

} // namespace

std::variant<QJsonObject, Refusal> commandObject(const QByteArray& payload)
{
    // The size is checked before any parsing. Nothing has been read yet, so the id is null.
    if (payload.size() > kMaxCommandBytes)
        return Refusal{QJsonValue::Null, QStringLiteral("命令过长：超过 %1 KiB").arg(kMaxCommandBytes / 1024)};
    RepeatedKeys repeated;
    const QString notJson = QStringLiteral("命令不是有效的 JSON");
    if (!nlohmann::json::sax_parse(payload.cbegin(), payload.cend(), &repeated))
        return Refusal{QJsonValue::Null, notJson};
    // Valid JSON all the same ("hello", 42), which Qt's reader would not even read.
    if (!repeated.isObject)
        return Refusal{QJsonValue::Null, QStringLiteral("命令应为 JSON 对象")};
    // Qt parses the payload again to build the object. A failure here is reported with the same
    // text as a SAX failure.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Refusal{QJsonValue::Null, notJson};
    const QJsonObject object = document.object();
    // When id itself is repeated, the surviving value is not the one certainly meant, so the
    // refusal carries null.
    if (repeated.first)
        return Refusal{repeated.idRepeated ? QJsonValue(QJsonValue::Null) : idOf(object),
                       QStringLiteral("命令中有重复的键：%1").arg(echo::shown(QString::fromStdString(*repeated.first)))};
    // An id that is present but invalid refuses the whole command. An absent id passes, and the
    // command's id is then null.
    if (object.contains(QLatin1String("id")) && !isValidId(object.value(QLatin1String("id"))))
        return Refusal{QJsonValue::Null, QStringLiteral("命令编号应为不超过 %1 个字符的字符串或数字").arg(kMaxIdLength)};
    return object;
}

QJsonValue idOf(const QJsonObject& object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    return isValidId(id) ? id : QJsonValue(QJsonValue::Null);
}

Checked readCommand(const QJsonObject& object)
{
    const QJsonValue name = object.value(QLatin1String("command"));
    // A missing or non-string command is refused before any other check.
    if (!name.isString())
        return refusal(object, QStringLiteral("缺少命令名（command）"));
    const Named* named = commandNamed(name.toString());
    if (!named)
        return refusal(object, QStringLiteral("未知命令：%1").arg(echo::shown(name.toString())));
    // Extra keys are refused before any value is checked, so a pump on run is refused as an
    // unknown key.
    if (const std::optional<QString> key = unknownKey(object, *named))
        return refusal(object, QStringLiteral("命令中有未知的键：%1").arg(echo::shown(*key)));
    const CommandKind kind = named->kind;

    Command command;
    command.id = idOf(object);
    command.kind = kind;
    command.name = name.toString().toLatin1();

    const QJsonValue pump = object.value(QLatin1String("pump"));
    // pump is optional and defaults to 0. It must be a whole number from 0 to kHighestPump: 2.5,
    // -1 and "1" are all refused.
    if (!pump.isUndefined()) {
        const double number = pump.toDouble(-1);
        if (!pump.isDouble() || number != std::floor(number) || number < 0 || number > limits::kHighestPump)
            return refusal(object, limits::pumpNumberRefusal());
        command.pump = int(number);
    }

    if (kind == CommandKind::SetFlow || kind == CommandKind::SetPressure) {
        const frames::Code code = setpointCode(kind);
        const QJsonValue value = object.value(QLatin1String("value"));
        // value is required for setpoint commands: when it is missing, isDouble is false and the
        // command is refused with the range message.
        if (!value.isDouble() || !limits::accepts(code, value.toDouble()))
            return refusal(object, limits::refusal(code));
        command.value = value.toDouble();
    } else if (kind == CommandKind::ProgramStart) {
        std::variant<program::Program, QString> steps = programOf(object.value(QLatin1String("steps")));
        if (const QString* problem = std::get_if<QString>(&steps))
            return refusal(object, *problem);
        command.program = std::get<program::Program>(std::move(steps));
    }
    return command;
}

QByteArray digest(const QJsonObject& object)
{
    // Working on a copy leaves the caller's object intact. Without the id,
    // {"id":1,"command":"run"} and {"id":2,"command":"run"} hash the same.
    QJsonObject command = object;
    command.remove(QLatin1String("id"));
    // Qt writes an object's keys sorted, so the order they were sent in does not matter.
    return QCryptographicHash::hash(QJsonDocument(command).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
}

QByteArray okReply(const QJsonValue& id, bool kept)
{
    QJsonObject reply{{QStringLiteral("id"), id}, {QStringLiteral("ok"), true}};
    // kept is written only when true. Qt's sorted keys then give {"id":7,"kept":true,"ok":true}.
    if (kept)
        reply.insert(QStringLiteral("kept"), true);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray errorReply(const QJsonValue& id, const QString& error)
{
    // Written with sorted keys, as {"error":...,"id":...,"ok":false}.
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                     {QStringLiteral("ok"), false},
                                     {QStringLiteral("error"), error}})
        .toJson(QJsonDocument::Compact);
}

} // namespace remote
