#pragma once

#include "events/frames.h"

#include <QString>

class CommandSink;
class Dialogs;
class QLabel;
struct PumpSelection;

// The on-screen keypad's setpoint entry: L or P opens an entry typed straight into the flow or
// pressure label, the point comes by itself after two digits, and the third digit completes the
// entry and sends it to the selected pump.
class Keypad {
public:
    // The open entry, if any (lq and pr of old: at most one is open).
    enum class Entry { None, Flow, Pressure };

    Keypad(QLabel& LsetF, QLabel& LsetP, QLabel& LSetState, const PumpSelection& pump, CommandSink& sink,
           Dialogs& dialogs);

    void keyL();
    void keyP();
    // Any digit key; the two triangle keys enter 0 like the 0 key.
    void digit(char d);

    Entry entry() const { return m_entry; }

private:
    struct Kind {
        Entry entry;
        QLabel& label;
        QString mode;
        double limit;
        frames::Code code;
        QString refusal;
    };

    void open(const Kind& kind);
    void type(const Kind& kind, char d);
    void complete(const Kind& kind);

    QLabel& m_LSetState;
    const PumpSelection& m_pump;
    CommandSink& m_sink;
    Dialogs& m_dialogs;
    const Kind m_flow;
    const Kind m_pressure;
    Entry m_entry = Entry::None;
};
