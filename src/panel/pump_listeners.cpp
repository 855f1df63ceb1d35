#include "panel/pump_listeners.h"

#include "alarms/pump_alarms.h"
#include "chart/trend_chart.h"
#include "events/pump_run_state.h"
#include "events/pumped_volume.h"
#include "panel/menus.h"
#include "panel/operator_messages.h"
#include "panel/run_state_judge.h"
#include "panel/status_fields.h"
#include "panel/value_labels.h"
#include "program/program_listener.h"
#include "records/record_list.h"
#include "remote/status_source.h"
#include "runtimer/timed_run_restart.h"

PumpListeners::PumpListeners(Listeners listeners)
    : m_to(listeners)
{
}

void PumpListeners::replyApplied(const pump::Reply& reply)
{
    m_to.alarms.replyApplied(reply);
    m_to.labels.replyApplied(reply);
    m_to.records.replyApplied(reply);
    m_to.chart.replyApplied(reply);
    m_to.volume.replyApplied(reply);
    // The timed run's restart after the program's: they never run together.
    m_to.programs.replyApplied(reply);
    m_to.timedRun.replyApplied(reply);
    m_to.broker.replyApplied(reply);
}

void PumpListeners::lineChanged(const pump::LineEvent& event)
{
    m_to.runState.lineChanged(event);
    m_to.labels.lineChanged(event);
    // Switched on by the first port opened, and never off again.
    if (event.state == pump::LineState::Opened)
        m_to.menus.enableLineMenus(true);
    m_to.messages.lineChanged(event);
    m_to.status.lineChanged(event);
    m_to.alarms.lineChanged(event);
    m_to.volume.lineChanged(event);
    m_to.programs.lineChanged(event);
    m_to.timedRun.lineChanged(event);
    m_to.judge.lineChanged(event);
    m_to.broker.lineChanged(event);
}

void PumpListeners::frameWritten(const pump::Written& written)
{
    m_to.runState.frameWritten(written);
    m_to.alarms.frameWritten(written);
    m_to.volume.frameWritten(written);
    m_to.programs.frameWritten(written);
}
