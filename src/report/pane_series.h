#pragma once

#include "report/report_content.h"

struct JournalEntry;

namespace report {

// The history's panes over a span, made small enough for a page whatever the journal's length:
// the current pressure as its lowest and highest reading in each column of the chart, the set
// values as the steps where they changed (with the value standing at the span's start).
class PaneSeries {
public:
    PaneSeries(qint64 fromMs, qint64 toMs, int columns);

    void add(const JournalEntry& entry, qint64 atMs);
    Panes panes() const { return m_panes; }

private:
    void addStep(std::vector<Point>& steps, qint64 atMs, double value);

    Panes m_panes;
    double m_columnsPerMs = 0;
    bool m_broken = false;
};

} // namespace report
