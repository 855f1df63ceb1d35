#pragma once

#include "support/pump_sim.h"
#include "support/test_paths.h"

#include <QProcess>
#include <QStringList>

// The real panel as a child process, offscreen, in the test's own environment (its data and
// settings folders); true once it has started.
inline bool startPanel(QProcess& panel, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    panel.setProcessEnvironment(environment);
    panel.start(testpaths::panel(), arguments);
    return panel.waitForStarted(PumpSim::kTimeoutMs);
}
