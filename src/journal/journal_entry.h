#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// One line of the run journal: a pump event or a timed-run step, as written to the journal
// file and as read back from it. The live history and a journal loaded from disk both arrive
// as entries, so the history window treats them alike.
struct JournalEntry {
    enum class Kind { Reply, Sent, Link, Run, Alarm, AlarmCleared, AlarmAcknowledged, Program, Remote, Quit, Session };

    qint64 atMs = 0;          // milliseconds since the epoch (UTC)
    int utcOffsetSeconds = 0; // the local offset the time was (or is to be) written with
    Kind kind = Kind::Reply;
    QByteArray pump;          // Reply and Sent: the frame's pump number field; empty otherwise
    QByteArray code;          // Reply/Sent: the code letter; Link: opened|lost|back|stale|fresh;
                              // Run: start|pause|continue|stop|finished; Alarm*: the alarm's kind;
                              // Program: start|step|hold|continue|pause|stop|finished;
                              // Remote: the command (run, set_flow, ...), refused or not_sent;
                              // Quit: exit|close|SIGTERM|SIGINT|SIGHUP; Session: user|host|version|device
    std::optional<double> value; // Remote: the command's value, when it has one
    QString text;             // Reply/Sent: the frame; Link: the device ("device: reason" for lost);
                              // Alarm*: the alarm's message; Program: the file (start), the step's
                              // line (step), the hold's cause (hold), what ended it (stop);
                              // Remote: the command's id, or the refusal's reason or the
                              // error of a command not sent; Quit: the pump as last commanded
                              // ("泵：运行", ...), and whether a kept stop never went out;
                              // Session: who, where and what wrote the journal, the USB device
};
