#include "panel/pump_listeners.h"

#include "alarms/pump_alarms.h"
#include "chart/trend_chart.h"
#include "events/pump_run_state.h"
#include "events/pumped_volume.h"
#include "link/event_router.h"
#include "link/stop_keeper.h"
#include "panel/menus.h"
#include "panel/operator_messages.h"
#include "panel/run_state_judge.h"
#include "panel/status_fields.h"
#include "panel/value_labels.h"
#include "program/program_listener.h"
#include "records/record_list.h"
#include "remote/status_source.h"
#include "runtimer/timed_run_restart.h"

// Within a phase, in the order given. The run state before the alarms, so that whoever shows it
// hears it settled; the labels before the chart takes its sample and the record list the value
// shown; the timed run's restart after the program's (they never run together); the stop keeper
// last of those that act.
void listenToPump(EventRouter& router, const PumpListeners& to)
{
    using pump::Phase;
    router.add(Phase::Judge, to.runState);
    router.add(Phase::Judge, to.alarms);
    router.add(Phase::Show, to.labels);
    router.add(Phase::Show, to.records);
    router.add(Phase::Show, to.chart);
    // Switched on by the first port opened, and never off again.
    router.onLine(Phase::Show, [&menus = to.menus](const pump::LineEvent& event) {
        if (event.state == pump::LineState::Opened)
            menus.enableLineMenus(true);
    });
    router.add(Phase::Show, to.messages);
    router.add(Phase::Show, to.status);
    router.add(Phase::Derive, to.volume);
    router.add(Phase::Derive, to.programs);
    router.add(Phase::Derive, to.timedRun);
    router.add(Phase::Derive, to.judge);
    router.add(Phase::Derive, to.stops);
    router.add(Phase::Publish, to.broker);
}
