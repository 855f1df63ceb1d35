#pragma once

#include "events/pump_events.h"
#include "panel/keypad.h"

#include <QColor>
#include <functional>

class QLabel;

// Reply events onto LcurrP, LsetP and LsetF, and whether the values on show can be trusted:
// they turn grey when the line is lost or stale, and back with the next reply applied; a set
// value that the pump has not confirmed is drawn in amber once a line has been opened. Their
// captions never change for that.
class ValueLabels {
public:
    // The keypad's open entry is asked for before a set value is written: an open entry owns
    // its label.
    using OpenEntry = std::function<Keypad::Entry()>;
    // Whether the pump confirms a set value on show (SetFlow or SetPressure, the label's text).
    using Confirmed = std::function<bool(frames::Code code, const QString& shown)>;
    ValueLabels(QLabel& LcurrP, QLabel& LsetP, QLabel& LsetF, OpenEntry openEntry, Confirmed confirmed);

    void replyApplied(const pump::Reply& reply);
    void lineChanged(const pump::LineEvent& event);
    // The set values may have changed their standing (an echo, a frame sent, an entry closed).
    void refresh();

    static const QColor kStaleText;
    static const QColor kUnconfirmedText;

private:
    void paint(QLabel& label, const QColor& colour);
    void paintSetValue(QLabel& label, frames::Code code, Keypad::Entry owner);

    QLabel& m_LcurrP;
    QLabel& m_LsetP;
    QLabel& m_LsetF;
    OpenEntry m_openEntry;
    Confirmed m_confirmed;
    QColor m_normalText;
    bool m_stale = false;
    bool m_opened = false; // before the first line the labels keep their first look
};
