#pragma once

#include "events/alarm.h"
#include "events/program_events.h"
#include "events/pump_events.h"
#include "events/run_events.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <optional>
#include <string_view>

// The codes the journal writes in its code column, and reads back (the history, a program's plan,
// the last session's end, the broker's events): one table for each kind of entry, both ways, so
// that a code is spelled once.
namespace journal {

template <typename Value>
struct Code {
    Value value;
    std::string_view name;
};

template <typename Value, std::size_t N>
QByteArray codeIn(const std::array<Code<Value>, N>& table, Value value)
{
    for (const Code<Value>& code : table)
        if (code.value == value)
            return QByteArray(code.name.data(), qsizetype(code.name.size()));
    return {};
}

template <typename Value, std::size_t N>
std::optional<Value> valueIn(const std::array<Code<Value>, N>& table, QByteArrayView name)
{
    for (const Code<Value>& code : table)
        if (name == QByteArrayView(code.name.data(), qsizetype(code.name.size())))
            return code.value;
    return std::nullopt;
}

// link: the line's states.
inline constexpr std::array<Code<pump::LineState>, 5> kLineStates = {{
    {pump::LineState::Opened, "opened"},
    {pump::LineState::Lost, "lost"},
    {pump::LineState::Back, "back"},
    {pump::LineState::Stale, "stale"},
    {pump::LineState::Fresh, "fresh"},
}};

// run: the timed run's steps.
inline constexpr std::array<Code<run::Step>, 5> kRunSteps = {{
    {run::Step::Start, "start"},
    {run::Step::Pause, "pause"},
    {run::Step::Continue, "continue"},
    {run::Step::Stop, "stop"},
    {run::Step::Finished, "finished"},
}};

// program: what a program did.
inline constexpr std::array<Code<program::Change>, 7> kProgramChanges = {{
    {program::Change::Start, "start"},
    {program::Change::Step, "step"},
    {program::Change::Hold, "hold"},
    {program::Change::Continue, "continue"},
    {program::Change::Pause, "pause"},
    {program::Change::Stop, "stop"},
    {program::Change::Finished, "finished"},
}};

// quit: how the panel ended.
enum class Quit { Exit, Close, Sigterm, Sigint, Sighup };
inline constexpr std::array<Code<Quit>, 5> kQuits = {{
    {Quit::Exit, "exit"},
    {Quit::Close, "close"},
    {Quit::Sigterm, "SIGTERM"},
    {Quit::Sigint, "SIGINT"},
    {Quit::Sighup, "SIGHUP"},
}};

// remote: besides a command's own name, what became of one that was not carried out.
enum class RemoteLine { Refused, NotSent };
inline constexpr std::array<Code<RemoteLine>, 2> kRemoteLines = {{
    {RemoteLine::Refused, "refused"},
    {RemoteLine::NotSent, "not_sent"},
}};

// session: who, where and what wrote the journal (its first lines), and the USB device of a port
// opened.
enum class SessionFact { User, Host, Version, Device };
inline constexpr std::array<Code<SessionFact>, 4> kSessionFacts = {{
    {SessionFact::User, "user"},
    {SessionFact::Host, "host"},
    {SessionFact::Version, "version"},
    {SessionFact::Device, "device"},
}};

inline QByteArray lineStateName(pump::LineState state) { return codeIn(kLineStates, state); }
inline std::optional<pump::LineState> lineStateOf(QByteArrayView code) { return valueIn(kLineStates, code); }
inline QByteArray runStepName(run::Step step) { return codeIn(kRunSteps, step); }
inline std::optional<run::Step> runStepOf(QByteArrayView code) { return valueIn(kRunSteps, code); }
inline QByteArray programChangeName(program::Change change) { return codeIn(kProgramChanges, change); }
inline std::optional<program::Change> programChangeOf(QByteArrayView code) { return valueIn(kProgramChanges, code); }
inline QByteArray quitName(Quit quit) { return codeIn(kQuits, quit); }
inline std::optional<Quit> quitOf(QByteArrayView code) { return valueIn(kQuits, code); }
inline QByteArray remoteLineName(RemoteLine line) { return codeIn(kRemoteLines, line); }
inline QByteArray sessionFactName(SessionFact fact) { return codeIn(kSessionFacts, fact); }
inline std::optional<SessionFact> sessionFactOf(QByteArrayView code) { return valueIn(kSessionFacts, code); }

// alarm, alarm_cleared, alarm_acknowledged: the alarm's kind, by the kinds' own names.
inline QByteArray alarmKindName(AlarmKind kind)
{
    const std::string_view name = alarms::kindName(kind);
    return QByteArray(name.data(), qsizetype(name.size()));
}
inline std::optional<AlarmKind> alarmKindOf(QByteArrayView code)
{
    for (std::size_t i = 0; i < alarms::kKindCount; ++i)
        if (code == QByteArrayView(alarms::kKindNames[i].data(), qsizetype(alarms::kKindNames[i].size())))
            return static_cast<AlarmKind>(i);
    return std::nullopt;
}

} // namespace journal
