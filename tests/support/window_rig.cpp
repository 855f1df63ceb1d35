#include "support/window_rig.h"

#include "link/pump_link.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QMenu>

WindowRig::WindowRig()
{
    QObject::connect(&window.pumpLink(), &PumpLink::lineChanged,
                     [this](const pump::LineEvent& event) { lineStates << event.state; });
}

void WindowRig::recordReplies()
{
    QObject::connect(&window.pumpLink(), &PumpLink::replyApplied,
                     [this](const pump::Reply& reply) { applied << reply.frame; });
}

bool WindowRig::connect(const QStringList& simArgs, const QString& answer)
{
    QStringList args = simArgs + QStringList{QStringLiteral("--log"), log};
    QString port = answer;
    // A pseudo-terminal's number is soon another's once its pump hangs up, perhaps another test's
    // running beside this one: a line that is to be lost is opened by a link of the rig's own, so
    // that the panel, reopening it, never takes a pump that is not this test's.
    if (port.isEmpty() && simArgs.contains(QStringLiteral("--hangup-after")) && !simArgs.contains(QStringLiteral("--link"))) {
        port = dir.filePath(QStringLiteral("line"));
        args << QStringLiteral("--link") << port;
    }
    const QString device = sim.start(args);
    if (device.isEmpty())
        return false;
    window.show();
    dialogs.answer(port.isEmpty() ? device : port);
    choose("Communication");
    return line().isOpen();
}

void WindowRig::choose(const char* name)
{
    for (QAction* action : window.findChildren<QAction*>(QString::fromLatin1(name)))
        if (!action->menu()) {
            action->trigger();
            return;
        }
    qFatal("the window has no menu item %s", name);
}

SerialPort& WindowRig::line()
{
    return *window.findChild<SerialPort*>(QStringLiteral("MSComm1"));
}

QLabel& WindowRig::label(const char* name)
{
    return *window.findChild<QLabel*>(QString::fromLatin1(name));
}

QByteArrayList WindowRig::commandsReceived() const
{
    QByteArrayList frames;
    for (const PumpSim::LogEntry& entry : PumpSim::commandsReceived(log))
        frames << entry.frame;
    return frames;
}

QByteArrayList WindowRig::logged(char direction) const
{
    QByteArrayList frames;
    for (const PumpSim::LogEntry& entry : PumpSim::readLog(log))
        if (entry.direction == direction)
            frames << entry.frame;
    return frames;
}
