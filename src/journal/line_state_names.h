#pragma once

#include "events/pump_events.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The journal's names for the line's states (the code of a link entry), one table both ways.
namespace journal {

struct LineStateName {
    pump::LineState state;
    const char* name;
};

inline constexpr LineStateName kLineStateNames[] = {
    {pump::LineState::Opened, "opened"}, {pump::LineState::Lost, "lost"},   {pump::LineState::Back, "back"},
    {pump::LineState::Stale, "stale"},   {pump::LineState::Fresh, "fresh"},
};

inline QByteArray lineStateName(pump::LineState state)
{
    for (const LineStateName& entry : kLineStateNames)
        if (entry.state == state)
            return QByteArray(entry.name);
    return {};
}

inline std::optional<pump::LineState> lineStateOf(QByteArrayView name)
{
    for (const LineStateName& entry : kLineStateNames)
        if (name == entry.name)
            return entry.state;
    return std::nullopt;
}

} // namespace journal
