#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// What the panel warns the operator of, and the alarm it keeps until someone has seen it.
// Qt Core only, so that the journal can name the kinds without the widgets.
enum class AlarmKind {
    UnconfirmedFlow,
    UnconfirmedPressure,
    MismatchFlow,
    MismatchPressure,
    High,
    Low,
    Lost,
    Stale,
    StopPending,
    RunUnknown,
    Unfinished,
};

namespace alarms {

// The kinds' names in the journal, in the order of AlarmKind.
inline constexpr std::array<std::string_view, 11> kKindNames = {
    "unconfirmed_flow", "unconfirmed_pressure", "mismatch_flow", "mismatch_pressure",
    "high", "low", "lost", "stale", "stop_pending", "run_unknown", "unfinished",
};
inline constexpr std::size_t kKindCount = kKindNames.size();
static_assert(static_cast<std::size_t>(AlarmKind::Unfinished) + 1 == kKindCount);

constexpr std::string_view kindName(AlarmKind kind)
{
    return kKindNames[static_cast<std::size_t>(kind)];
}

constexpr std::size_t indexOf(AlarmKind kind)
{
    return static_cast<std::size_t>(kind);
}

// The messages the operator reads; values by the "00.0" pattern.
QString unconfirmedMessage(AlarmKind kind, double sent);              // an Unconfirmed kind
QString mismatchMessage(AlarmKind kind, const QString& reported, double sent); // a Mismatch kind
QString highMessage(double pressure, double level);
QString lowMessage(double pressure, double level);
QString lostMessage(const QString& reason);
QString staleMessage();
QString stopPendingMessage();
QString runUnknownMessage();
// The last session left the pump possibly running; lastLine: its journal's last line, local time.
QString unfinishedMessage(bool quitWhileRunning, const QString& lastLine);

} // namespace alarms

// One alarm since the panel started. It latches: it leaves the operator's sight only once it is
// both cleared (no longer active) and acknowledged.
struct Alarm {
    int id = 0;
    AlarmKind kind = AlarmKind::Stale;
    qint64 raisedAtMs = 0;
    QString message;
    std::optional<double> value; // the number concerned, when there is one
    bool active = true;
    bool acknowledged = false;
    std::optional<qint64> clearedAtMs;
    std::optional<qint64> acknowledgedAtMs;

    bool isOutstanding() const { return active || !acknowledged; }
};
