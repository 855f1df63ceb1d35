#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// What the panel was asked for on its command line; read before anything of the toolkit exists.
struct CommandLine {
    // A port number or a device, to open at start as the answer to the port prompt would.
    std::optional<QString> port;
    // The history window alone, of a run journal when one is named.
    bool history = false;
    std::optional<QString> historyFile;
    // The lab's broker for this run, over what the settings file says; checked here already.
    std::optional<QString> mqttUrl;
    std::optional<QString> mqttName;
    std::optional<QString> mqttCaFile;
    bool mqttControl = false;
    // A run report of this journal, without any window: where it goes (by default the reports'
    // folder) and its span (by default the whole journal), in milliseconds since the epoch.
    std::optional<QString> report;
    std::optional<QString> reportOutput;
    std::optional<qint64> reportFromMs;
    std::optional<qint64> reportToMs;
    // The toolkit's own options that decide whether a display is needed.
    std::optional<QString> platform;
    std::optional<QString> display;
};

// The program ends before any window: what to print, and the exit status (0 on standard output,
// else on standard error).
struct CommandLineExit {
    int status;
    QString text;
};

// A TIME of --from and --to: as the journal writes it ("2026-12-12T14:05:01.123+08:00"), or local
// "2026-12-12T14:05:01"; nothing when it is neither.
std::optional<qint64> reportTime(const QString& text);

// arguments include the program's own name first. --help and --version end with status 0, a
// command line the panel cannot run with ends with status 2 and the usage.
std::variant<CommandLine, CommandLineExit> parseCommandLine(const QStringList& arguments);
