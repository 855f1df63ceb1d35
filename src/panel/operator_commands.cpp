/*
 * Connects each key and menu item of the panel to its handler. connectOperatorCommands is the one
 * entry point. It hands RUN/STOP and the timed run to two helpers and wires the keypad and
 * setpoint prompts itself. Every lambda captures pointers into the objects OperatorHandlers refers
 * to, so those objects must outlive context, which ends the connections. Timed-run start and
 * continue pass through a check that can show a refusal box instead of acting.
 */
#include "panel/operator_commands.h"

#include "panel/controls.h"
#include "panel/key_button.h"
#include "panel/keypad.h"
#include "panel/menus.h"
#include "panel/pump_selection.h"
#include "panel/run_stop.h"
#include "panel/setpoint_prompts.h"
#include "panel/status_fields.h"
#include "panel/value_labels.h"
#include "platform/dialogs.h"
#include "program/run_exclusion.h"
#include "events/program_texts.h"
#include "runtimer/run_timer.h"

#include <QAction>
#include <QTimer>

namespace {

// The menu items run/stop and the popup's rrun/rstop share RunStop::run and stop, while the Cmdr
// and Cmds keys go to the separate runKey and stopKey entry points.
void connectRunStop(const Controls& controls, const Menus& menus, RunStop* runStop, QObject* context)
{
    QObject::connect(menus.item(Menus::Item::run), &QAction::triggered, context, [runStop] { runStop->run(); });
    QObject::connect(menus.item(Menus::Item::stop), &QAction::triggered, context, [runStop] { runStop->stop(); });
    QObject::connect(menus.item(Menus::Item::rrun), &QAction::triggered, context, [runStop] { runStop->run(); });
    QObject::connect(menus.item(Menus::Item::rstop), &QAction::triggered, context, [runStop] { runStop->stop(); });
    QObject::connect(controls.Cmdr, &KeyButton::clicked, context, [runStop] { runStop->runKey(); });
    QObject::connect(controls.Cmds, &KeyButton::clicked, context, [runStop] { runStop->stopKey(); });
}

void connectTimedRun(const Menus& menus, const OperatorHandlers& h, QObject* context)
{
    RunTimer* timer = &h.timedRun;
    // Generic wrapper: each call returns a closure that runs command only when refusesTimedRun()
    // answers nothing; otherwise the refusal text is shown in a box and the command is dropped.
    const auto unlessProgramRuns = [exclusion = &h.exclusion, dialogs = &h.dialogs](auto command) {
        return [exclusion, dialogs, command] {
            if (const std::optional<QString> refusal = exclusion->refusesTimedRun())
                dialogs->message(*refusal, program::texts::title());
            else
                command();
        };
    };
    // Set, pause and end use the timer as context, so these connections last as long as the timer
    // rather than context; only start and continue are checked.
    QObject::connect(menus.item(Menus::Item::stset), &QAction::triggered, timer, &RunTimer::set);
    QObject::connect(menus.item(Menus::Item::ststart), &QAction::triggered, context, unlessProgramRuns([timer] { timer->start(); }));
    QObject::connect(menus.item(Menus::Item::stzanting), &QAction::triggered, timer, &RunTimer::pause);
    QObject::connect(menus.item(Menus::Item::stcontiune), &QAction::triggered, context,
                     unlessProgramRuns([timer] { timer->resume(); }));
    QObject::connect(menus.item(Menus::Item::stend), &QAction::triggered, timer, &RunTimer::end);
    // The run clock's timeout is what advances the timed run.
    QObject::connect(&h.runClock, &QTimer::timeout, timer, &RunTimer::tick);
}

} // namespace

void connectOperatorCommands(const Controls& controls, const Menus& menus, const OperatorHandlers& h, QObject* context)
{
    // RunStop takes the controls and menus but none of the handlers beyond itself.
    connectRunStop(controls, menus, &h.runStop, context);

    // An entry owns its label while open; once it closes the label shows whether the pump has
    // the value on it.
    Keypad* keypad = &h.keypad;
    ValueLabels* labels = &h.labels;
    QObject::connect(controls.Cmdl, &KeyButton::clicked, context, [keypad] { keypad->keyL(); });
    QObject::connect(controls.Cmdp, &KeyButton::clicked, context, [keypad] { keypad->keyP(); });
    // Each digit key passes its own digit; the labels refresh right after, so the label follows
    // the entry at once; std::as_const keeps the Qt container from detaching.
    for (const Controls::DigitKey& key : std::as_const(controls.digitKeys))
        QObject::connect(key.key, &KeyButton::clicked, context, [keypad, labels, digit = key.digit] {
            keypad->digit(digit);
            labels->refresh();
        });

    SetpointPrompts* prompts = &h.prompts;
    QObject::connect(menus.item(Menus::Item::liquid), &QAction::triggered, context, [prompts] { prompts->flow(); });
    QObject::connect(menus.item(Menus::Item::pressure), &QAction::triggered, context, [prompts] { prompts->pressure(); });
    // Set_Pump_NO is read after pumpNumber() returns, so the status bar gets whatever value it
    // holds once the prompt is done.
    QObject::connect(menus.item(Menus::Item::Pump_NO), &QAction::triggered, context,
                     [prompts, pump = &h.pump, status = &h.status] {
                         prompts->pumpNumber();
                         status->pumpNumberChanged(pump->Set_Pump_NO);
                     });

    // Connected last, after the keypad and prompts.
    connectTimedRun(menus, h, context);
}
