#pragma once

#include "alarms/alarm_settings.h"

#include <QObject>
#include <optional>

class AlarmList;

// The high and low pressure alarms, judged on every current-pressure reply that is a number.
// Cheap by design: a reply that changes nothing allocates nothing.
class PressureAlarms : public QObject {
    Q_OBJECT
public:
    // The pressure limit that the high level is a share of while the pump has confirmed none.
    static constexpr double kDefaultLimitMpa = 2.0;
    // High clears this far below its level, so that a pressure on the level does not flicker.
    static constexpr double kHysteresisMpa = 0.05;
    // Replies in a row that raise or clear high.
    static constexpr int kRepliesInARow = 2;

    explicit PressureAlarms(AlarmList& alarms, QObject* parent = nullptr);

    void setSettings(const AlarmSettings& settings);
    // The set pressure limit the pump has confirmed, or nothing.
    void setConfirmedLimit(std::optional<double> limitMpa);

    void runFrameWritten(qint64 atMs);
    void stopFrameWritten(qint64 atMs);
    void pressure(double mpa, qint64 atMs);

    // The pressure at or above which high counts.
    double highLevel() const;

signals:
    // High was raised while stop_on_high is on: once each time it is raised.
    void stopWanted();

private:
    void judgeHigh(double mpa, qint64 atMs);
    void judgeLow(double mpa, qint64 atMs);

    AlarmList& m_alarms;
    AlarmSettings m_settings;
    double m_limitMpa = kDefaultLimitMpa;
    int m_aboveInARow = 0;
    int m_belowInARow = 0;
    std::optional<qint64> m_runSinceMs; // the newest run frame, while no stop frame followed it
    std::optional<qint64> m_lastAboveLowMs; // the newest reply above the low level
    std::optional<qint64> m_lastReplyMs;
};
