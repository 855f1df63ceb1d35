#pragma once

#include "link/pump_events.h"
#include "panel/keypad.h"

#include <QColor>
#include <functional>

class QLabel;

// Reply events onto LcurrP, LsetP and LsetF, and whether the values on show can be trusted:
// they turn grey when the line is lost or stale, and back with the next reply applied; their
// captions never change for that.
class ValueLabels {
public:
    // The keypad's open entry is asked for before a set value is written: an open entry owns
    // its label.
    using OpenEntry = std::function<Keypad::Entry()>;
    ValueLabels(QLabel& LcurrP, QLabel& LsetP, QLabel& LsetF, OpenEntry openEntry);

    void replyApplied(const pump::Reply& reply);
    void lineChanged(const pump::LineEvent& event);

private:
    void setStale(bool stale);

    QLabel& m_LcurrP;
    QLabel& m_LsetP;
    QLabel& m_LsetF;
    OpenEntry m_openEntry;
    QColor m_normalText;
    bool m_stale = false;
};
