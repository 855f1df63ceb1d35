#pragma once

#include "events/run_state.h"

#include <QObject>

// The panel's live account of whether the pump runs: the link's frames and line states through
// the run-state rule, told to whoever shows or sends it.
class PumpRunState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void frameWritten(const pump::Written& written);
    void lineChanged(const pump::LineEvent& event);
    // Nobody knows what the pump does (a previous session that did not end cleanly).
    void assumeUnknown(qint64 atMs);

    pump::RunState state() const { return m_rule.state(); }

signals:
    void changed(pump::RunState state, qint64 atMs);

private:
    void told(bool changed, qint64 atMs);

    pump::RunStateRule m_rule;
};
