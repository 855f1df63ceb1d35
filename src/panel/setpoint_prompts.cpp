#include "panel/setpoint_prompts.h"

#include "events/frames.h"
#include "events/setpoint_limits.h"
#include "link/command_sink.h"
#include "panel/pump_selection.h"
#include "platform/dialogs.h"
#include "platform/text_rules.h"

namespace {

// The prompts always address pump 00; the selected number is for the keypad.
constexpr qint64 kPromptPump = 0;

const QString kErrorTitle = QStringLiteral("错误");

QString twoLines(const char* first, const char* second)
{
    return QString::fromUtf8(first) + QStringLiteral("\r\n") + QString::fromUtf8(second);
}

} // namespace

SetpointPrompts::SetpointPrompts(PumpSelection& pump, CommandSink& sink, Dialogs& dialogs)
    : m_pump(pump)
    , m_sink(sink)
    , m_dialogs(dialogs)
    , m_flow{twoLines("请输入您需要的流量 单位 ml/min ", "流量范围为0.1—50.0ml/min"),
             QStringLiteral("流量设定"), QStringLiteral("0"), frames::Code::SetFlow, m_setliq}
    , m_pressure{twoLines("请输入您需要保护压 单位 MPa", "压力设定范围为0—2.0MPa"),
                 QStringLiteral("压力设定"), QStringLiteral("2"), frames::Code::SetPressure, m_setpresure}
{
}

void SetpointPrompts::flow()
{
    ask(m_flow);
}

void SetpointPrompts::pressure()
{
    ask(m_pressure);
}

void SetpointPrompts::ask(const Prompt& prompt)
{
    const std::optional<QString> answer = m_dialogs.prompt(prompt.text, prompt.title, prompt.defaultAnswer);
    // Blanks alone are no answer: silent, like Cancel.
    if (!answer || answer->trimmed().isEmpty())
        return;
    const std::optional<double> value = textrules::toNumber(*answer);
    if (!value) {
        m_dialogs.message(limits::refusal(prompt.code), kErrorTitle);
        return;
    }
    // Kept even when refused: it is the last number answered, not the last one sent.
    prompt.answered = *value;
    if (!limits::accepts(prompt.code, *value)) {
        m_dialogs.message(limits::refusal(prompt.code), kErrorTitle);
        return;
    }
    m_sink.send(frames::setpoint(kPromptPump, prompt.code, *value));
}

void SetpointPrompts::pumpNumber()
{
    const std::optional<QString> answer =
        m_dialogs.prompt(QStringLiteral("请输入要控制泵的编号 "), QStringLiteral("编号设定"), QStringLiteral("0"));
    if (!answer || answer->trimmed().isEmpty())
        return;
    // Rounded first, a half to the even neighbour: 2.5 selects pump 2.
    const std::optional<qint16> number = textrules::toInt16(*answer);
    if (!number || *number < 0 || *number > limits::kHighestPump) {
        m_dialogs.message(limits::pumpNumberRefusal(), kErrorTitle);
        return;
    }
    m_pump.Set_Pump_NO = *number;
}
