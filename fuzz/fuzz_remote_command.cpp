// Any bytes as a message on the command topic, read as the bridge reads it: nothing crashes, every
// reply is a JSON object with an id and ok, a refusal repeats what was sent short and visible, and
// a program taken has no step under a second.

#include "events/step_check.h"
#include "remote/remote_command.h"
#include "shown_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The longest error: a fixed text (a step's line and reason at most) and at most 40 code points of
// what was sent, its mark and escapes.
constexpr qsizetype kLongestError = 120;

QByteArray replyTo(const QByteArray& payload)
{
    const auto object = remote::commandObject(payload);
    if (const auto* refusal = std::get_if<remote::Refusal>(&object))
        return remote::errorReply(refusal->id, refusal->error);
    const remote::Checked checked = remote::readCommand(std::get<QJsonObject>(object));
    if (const auto* refusal = std::get_if<remote::Refusal>(&checked))
        return remote::errorReply(refusal->id, refusal->error);
    const remote::Command& command = std::get<remote::Command>(checked);
    require(command.id == remote::idOf(std::get<QJsonObject>(object)));
    for (const program::Step& step : command.program.steps()) {
        require(step.minutes * 60 >= 1);
        require(!program::checkStep(step));
    }
    return remote::okReply(command.id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument reply = QJsonDocument::fromJson(replyTo(payload));
    require(reply.isObject());
    const QJsonObject object = reply.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    require(id.isNull() || id.isDouble() || (id.isString() && id.toString().size() <= remote::kMaxIdLength));
    require(object.value(QLatin1String("ok")).isBool());
    if (object.value(QLatin1String("ok")).toBool())
        return 0;
    require(isShownText(object.value(QLatin1String("error")).toString(), kLongestError));
    return 0;
}
