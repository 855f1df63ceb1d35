#pragma once

class Dialogs;
class Keypad;
class Menus;
class QObject;
class QTimer;
class RunExclusion;
class RunStop;
class RunTimer;
class SetpointPrompts;
class StatusFields;
class ValueLabels;
struct Controls;
struct PumpSelection;

// The operator's commands, each key and menu item to its handler: RUN and STOP from the keys,
// the Pump menu and the popup; the keypad; the setpoint prompts (the status bar then shows the
// pump number chosen); the timed run's items, whose start and continue are refused while a
// program runs, since the two would both drive the pump.
struct OperatorHandlers {
    RunStop& runStop;
    Keypad& keypad;
    ValueLabels& labels;
    SetpointPrompts& prompts;
    const PumpSelection& pump;
    StatusFields& status;
    RunTimer& timedRun;
    QTimer& runClock; // Timer1
    const RunExclusion& exclusion;
    Dialogs& dialogs;
};

// context: the connections live as long as it does.
void connectOperatorCommands(const Controls& controls, const Menus& menus, const OperatorHandlers& handlers,
                             QObject* context);
