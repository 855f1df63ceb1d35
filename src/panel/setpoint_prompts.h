#pragma once

#include "events/frames.h"

#include <QString>

class CommandSink;
class Dialogs;
struct PumpSelection;

// The seting menu's prompts: flow and pressure are sent at once to pump 00; the pump number is
// only stored, for the keypad's frames.
class SetpointPrompts {
public:
    SetpointPrompts(PumpSelection& pump, CommandSink& sink, Dialogs& dialogs);

    void flow();
    void pressure();
    void pumpNumber();

    // The last numbers answered to the flow and pressure prompts, refused ones included.
    double setliq() const { return m_setliq; }
    double setpresure() const { return m_setpresure; }

private:
    struct Prompt {
        QString text;
        QString title;
        QString defaultAnswer;
        frames::Code code;
        double& answered;
    };

    void ask(const Prompt& prompt);

    PumpSelection& m_pump;
    CommandSink& m_sink;
    Dialogs& m_dialogs;
    double m_setliq = 0.0;
    double m_setpresure = 0.0;
    const Prompt m_flow;
    const Prompt m_pressure;
};
