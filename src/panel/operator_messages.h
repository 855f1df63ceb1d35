#pragma once

#include "events/pump_events.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class Dialogs;

// What the operator is told, in one place. The link and the subsystems below the panel report;
// this decides what becomes a message box: the refusal of the operator's own command (a port that
// does not open, a frame that found no line open), and the few things that happen by themselves
// but need the operator at once (the line lost, another device on its path, a journal that
// cannot be written), each told once. The boxes that tell a loss and a stop kept for its end
// close by themselves when the line is back: they tell no more news.
class OperatorMessages : public QObject {
    Q_OBJECT
public:
    explicit OperatorMessages(Dialogs& dialogs, QObject* parent = nullptr);

    void portRefused(const pump::PortRefusal& refusal);
    void lineChanged(const pump::LineEvent& event);
    void writeRefused(const pump::Refused& refused);
    // A stop kept while the line is lost: the operator's own is told once a loss.
    void stopKept(pump::Origin origin);
    void otherDeviceAtPath(const QString& device);
    void journalFailed(const QString& reason);
    // A value in the settings file that broke its rule, as SettingsFile::problem words it, at
    // start-up: all of them are told together in one box once start-up has run.
    void badSetting(const QString& problem);
    // The alarm settings chosen in their dialog could not be kept in the settings file.
    void alarmSettingsNotSaved(const QString& reason);
    // The network dialog's settings, or its password, could not be kept.
    void networkSettingsNotSaved(const QString& reason);
    // The network dialog's OK found a bad URL or name.
    void badNetworkEntry(const QString& problem);
    void passwordNotKept(const QString& reason);
    void brokerUnavailable(const QString& reason);

private:
    // Told once the handler that met it has run to its end: the box must not wait inside the
    // port's own signal, nor inside a reply that could not be kept.
    void tellLater(const QString& text, const QString& title);

    void closeNews();

    Dialogs& m_dialogs;
    QStringList m_badSettings; // waiting for their one box
    // From a loss until its box is up: a command refused in between needs no box of its own.
    bool m_lossUntold = false;
    // The boxes that tell a loss and a kept stop, open until the line is back.
    std::optional<int> m_lossNotice;
    std::optional<int> m_keptNotice;
    bool m_keptTold = false; // this loss
    // Counts losses, so that a loss box still queued when its line came back stays untold.
    int m_losses = 0;
};
