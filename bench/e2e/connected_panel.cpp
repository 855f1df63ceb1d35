#include "connected_panel.h"

#include "link/frames.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

ConnectedPanel::ConnectedPanel()
{
    // Connected after the window's own handler, so a frame is counted once it has been applied.
    QObject::connect(&line(), &SerialPort::received, [this](const QByteArray& bytes) {
        m_seen.feed(bytes, [this](QByteArrayView frame) {
            ++m_applied;
            const frames::Fields fields = *frames::fields(frame);
            if (fields.code == frames::Code::CurrentPressure)
                m_lastPressure = fields.value.toByteArray();
        });
    });
}

bool ConnectedPanel::connect(const QString& device)
{
    m_window.show();
    m_dialogs.answer(device);
    m_window.findChild<QAction*>(QStringLiteral("Communication"))->trigger();
    return line().isOpen();
}

SerialPort& ConnectedPanel::line()
{
    return *m_window.findChild<SerialPort*>(QStringLiteral("MSComm1"));
}

QTimer& ConnectedPanel::pollTimer()
{
    return *m_window.findChild<QTimer*>(QStringLiteral("Timer2"));
}

QLabel& ConnectedPanel::currentPressure()
{
    return *m_window.findChild<QLabel*>(QStringLiteral("LcurrP"));
}
