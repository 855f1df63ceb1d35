#pragma once

#include "events/pump_events.h"
#include "panel/main_window.h"
#include "support/fake_dialogs.h"
#include "support/pump_sim.h"

#include <QByteArrayList>
#include <QLabel>
#include <QTemporaryDir>

class SerialPort;

// The real window with scripted dialogs, connected through its port command to a simulated pump
// that logs what crosses the line. What the panel applied and how the line fared come from the
// panel's own pump events.
struct WindowRig {
    WindowRig();

    QTemporaryDir dir;
    QString log = dir.filePath(QStringLiteral("sim.log"));
    PumpSim sim;
    FakeDialogs dialogs;
    MainWindow window{&dialogs};

    // Starts the pump (with a log) and answers the port prompt with answer, or with its device.
    bool connect(const QStringList& simArgs, const QString& answer = QString());
    // Chooses a bar entry or menu item by its object name; a name the window lacks stops the test.
    void choose(const char* name);
    // Keeps every reply frame the panel applies in applied, from now on.
    void recordReplies();
    QByteArrayList applied;
    QList<pump::LineState> lineStates;
    SerialPort& line();
    QLabel& label(const char* name);
    // Frames in the pump's log: '<' received by it, '>' replies it wrote.
    QByteArrayList logged(char direction) const;
    // The frames the pump received but the polls.
    QByteArrayList commandsReceived() const;
};
