#pragma once

#include "events/pump_events.h"
#include "events/run_state.h"

class QLabel;
class QStatusBar;

// The status bar's account of the line and the pump: which device and how it answers, whether
// the pump runs as far as the panel knows, and which pump keyed setpoints address.
class StatusFields {
public:
    // Adds lineStatus, pumpStatus and pumpNumberStatus (hidden while the number is 0), in this order.
    explicit StatusFields(QStatusBar& bar);

    void lineChanged(const pump::LineEvent& event);
    void runStateChanged(pump::RunState state);
    void pumpNumberChanged(int number);

private:
    QLabel* m_lineStatus;
    QLabel* m_pumpStatus;
    QLabel* m_pumpNumberStatus;
};
