#pragma once

#include "events/frames.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class AlarmList;

// Reads every flow ('L') and pressure ('P') frame written back from the pump's L and P replies:
// a frame is pending until a reply carries its value. Raises the unconfirmed and mismatch alarms,
// and knows what the pump last reported, so that a set-value label can be told confirmed.
class ReadBack : public QObject {
    Q_OBJECT
public:
    // Ticks after the write at which a frame still pending is unconfirmed.
    static constexpr int kUnconfirmedAtTick = 3;
    // A reply that echoes a frame written this recently is not a mismatch: it was on its way.
    static constexpr qint64 kInFlightMs = 1500;

    explicit ReadBack(AlarmList& alarms, QObject* parent = nullptr);

    // Every frame written, whatever its letter or origin.
    void frameWritten(QByteArrayView frame, qint64 atMs);
    // Every reply frame applied, whatever its letter.
    void replied(QByteArrayView frame, qint64 atMs);
    // At each poll tick, before its poll frame is written.
    void pollTick(qint64 atMs);
    // The line was opened or came back: what the pump reported before is forgotten.
    void lineOpened();

    // SetFlow or SetPressure: nothing of that code is pending and labelText is what the pump last
    // reported.
    bool confirmed(frames::Code code, const QString& labelText) const;
    bool isPending(frames::Code code) const;
    // What the pump last reported for the code (label rule), since the line was last opened.
    std::optional<QString> reported(frames::Code code) const;
    // The same as the number of that shown text (Q00P0150Y shows 01.0: 1.0), when it is one: so
    // that nobody parses label text again.
    std::optional<double> reportedValue(frames::Code code) const;

signals:
    // Something that confirmed() depends on changed.
    void confirmationChanged();

private:
    struct Sent {
        QString valueText; // the frame's "00.0" value field
        double value = 0;
        qint64 atMs = 0;
    };
    struct Letter {
        std::optional<Sent> pending;
        int ticksPending = 0;
        std::vector<Sent> recent; // written within kInFlightMs, oldest first
        std::optional<QString> reported;
        std::optional<double> reportedValue;
    };

    // A flow or pressure code's state; nothing for any other code.
    Letter* letterOf(frames::Code code);
    const Letter* letterOf(frames::Code code) const;
    bool wasRecentlySent(const Letter& letter, const QString& valueText, qint64 atMs) const;
    void clearAlarms(frames::Code code, qint64 atMs);

    AlarmList& m_alarms;
    Letter m_flow;
    Letter m_pressure;
};
