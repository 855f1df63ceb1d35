#pragma once

#include "link/pump_events.h"

class QLabel;
class QStatusBar;

// The status bar's account of the line and the pump: which device and how it answers, and
// whether the pump was last told to run or to stop, by anyone.
class StatusFields {
public:
    // Adds lineStatus and pumpStatus to the bar, in this order.
    explicit StatusFields(QStatusBar& bar);

    void lineChanged(const pump::LineEvent& event);
    void frameWritten(const pump::Written& written);

private:
    QLabel* m_lineStatus;
    QLabel* m_pumpStatus;
};
