#include "panel/keypad.h"

#include "events/frames.h"
#include "events/setpoint_limits.h"
#include "link/command_sink.h"
#include "panel/pump_selection.h"
#include "platform/dialogs.h"
#include "platform/text_rules.h"

#include <QLabel>

namespace {

// Two digits, the point, one digit.
constexpr qsizetype kPointAfter = 2;
constexpr qsizetype kEntryLength = 4;

} // namespace

Keypad::Keypad(QLabel& LsetF, QLabel& LsetP, QLabel& LSetState, const PumpSelection& pump, CommandSink& sink,
               Dialogs& dialogs)
    : m_LSetState(LSetState)
    , m_pump(pump)
    , m_sink(sink)
    , m_dialogs(dialogs)
    , m_flow{Entry::Flow, LsetF, QStringLiteral("Lset"), limits::kFlow, frames::Code::SetFlow, QStringLiteral("流量设定错误")}
    , m_pressure{Entry::Pressure, LsetP, QStringLiteral("Pset"), limits::kPressure, frames::Code::SetPressure, QStringLiteral("压力设定错误")}
{
}

void Keypad::keyL()
{
    open(m_flow);
}

void Keypad::keyP()
{
    open(m_pressure);
}

void Keypad::digit(char d)
{
    // At most one entry is open; a digit while idle does nothing.
    if (m_entry == Entry::Flow)
        type(m_flow, d);
    else if (m_entry == Entry::Pressure)
        type(m_pressure, d);
}

void Keypad::open(const Kind& kind)
{
    // An open entry cannot be restarted or switched: it ends only by its third digit.
    if (m_entry != Entry::None)
        return;
    m_entry = kind.entry;
    kind.label.clear();
    m_LSetState.setText(kind.mode);
}

void Keypad::type(const Kind& kind, char d)
{
    kind.label.setText(kind.label.text() + QLatin1Char(d));
    const qsizetype length = kind.label.text().size();
    if (length == kPointAfter)
        kind.label.setText(kind.label.text() + QLatin1Char('.'));
    else if (length == kEntryLength)
        complete(kind);
}

void Keypad::complete(const Kind& kind)
{
    // Idle from here on, whether the value is refused, sent or lost on the line.
    m_entry = Entry::None;
    const std::optional<double> value = textrules::toNumber(kind.label.text());
    if (!value)
        return;
    if (*value > kind.limit) {
        m_dialogs.message(kind.refusal, QStringLiteral("设定错误"));
        return;
    }
    // The mode stays shown when the frame did not go out, so the operator sees it was not taken.
    if (m_sink.send(frames::setpoint(m_pump.Set_Pump_NO, kind.code, *value)))
        m_LSetState.clear();
}
