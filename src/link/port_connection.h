#pragma once

#include <QObject>
#include <QString>

class Dialogs;
class PumpLink;
class QTimer;

// The port command, the poll tick and the close step. A port command never leaves the line
// worse off than before it: only a device that opens replaces the line in use. A line that
// fails while open is told once, and the poll tick reopens it when it is back.
class PortConnection : public QObject {
    Q_OBJECT
public:
    // pollTimer paces the poll; it starts once a port command has opened a line.
    PortConnection(PumpLink& link, Dialogs& dialogs, QTimer& pollTimer, QObject* parent = nullptr);

    void portCommand();
    // The port command's steps with an answer that came from elsewhere (the command line).
    void openAnswer(const QString& answer);
    void pollTick();
    void closeStep();

    // True from a line's failure until the operator has been told of it: a command refused in
    // between needs no message of its own.
    bool lossBeingTold() const { return m_lossUntold; }

private:
    void tellLoss(const QString& device, const QString& reason);
    void refuse(const QString& device, const QString& reason);

    PumpLink& m_link;
    Dialogs& m_dialogs;
    QTimer& m_pollTimer;
    bool m_givingUp = false;
    bool m_lossUntold = false;
};
