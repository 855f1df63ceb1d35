#pragma once

#include "alarms/alarm_list.h"
#include "alarms/alarm_settings.h"
#include "alarms/line_alarms.h"
#include "alarms/pressure_alarms.h"
#include "alarms/read_back.h"
#include "events/pump_events.h"
#include "events/run_state.h"

#include <QObject>

// Every alarm of the panel in one place: a listener of the pump's events and of the automatic
// stop keeper, keeping the alarm list, and the judge of whether a set value on show is confirmed by the
// pump. It writes nothing itself: a stop it wants is the window's to send.
class PumpAlarms : public QObject {
    Q_OBJECT
public:
    explicit PumpAlarms(QObject* parent = nullptr);

    AlarmList& list() { return m_list; }
    void setSettings(const AlarmSettings& settings);
    const AlarmSettings& settings() const { return m_settings; }

    // Before the value labels hear the reply, so that they judge it confirmed already.
    void replyApplied(const pump::Reply& reply);
    void frameWritten(const pump::Written& written);
    void lineChanged(const pump::LineEvent& event);
    // A poll tick, before its poll frame is written.
    void pollDue(qint64 atMs);
    // The stop keeper kept a stop for the line's return, or wrote it at last.
    void stopPending(bool pending, qint64 atMs);
    // The line answers again, nobody knows whether the pump runs, and nothing is about to write
    // run or stop: the operator must say.
    void runUnknownOnReturn(qint64 atMs);
    // The last session may have left the pump running (its journal says so): told at start-up,
    // and in place of run_unknown until a run or stop frame settles it.
    void unfinished(const QString& message, qint64 atMs);
    bool unfinishedStands() const;
    // A run or stop frame written on an answering line settles both.
    void runStateChanged(pump::RunState state, qint64 atMs);

    // SetFlow or SetPressure: the text on show is what the pump last reported and nothing of
    // that code is waiting for its echo.
    bool confirmed(frames::Code code, const QString& shown) const;
    // SetFlow or SetPressure: what the pump last reported (label rule), since the line was opened.
    std::optional<QString> reported(frames::Code code) const { return m_readBack.reported(code); }
    // The same as a number, when the shown text is one.
    std::optional<double> reportedValue(frames::Code code) const { return m_readBack.reportedValue(code); }

signals:
    void confirmationChanged();
    // Stop on high pressure: the pump is to be stopped, once for each time the alarm is raised.
    void stopWanted();

private:
    AlarmList m_list;
    ReadBack m_readBack{m_list};
    PressureAlarms m_pressure{m_list};
    LineAlarms m_line{m_list};
    AlarmSettings m_settings;
};
