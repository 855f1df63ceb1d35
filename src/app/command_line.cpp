/*
 * Turns the program's argument list into either a CommandLine or an early exit. parseCommandLine
 * declares the panel's options and registers the toolkit's own options as hidden ones, so the
 * parser accepts them without complaint. It then reads each value and checks how they combine,
 * refusing at the first problem with status 2 and the usage. readReport runs last among the checks
 * because it compares the report's options with the port, history and broker fields already filled
 * in. reportTime turns a --from or --to text into milliseconds since the epoch.
 */
#include "app/command_line.h"

#include "app/program.h"
#include "remote/mqtt_url.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// The toolkit reads these itself once the application exists; they are accepted here so that
// they keep working, and not listed in the help.
struct ToolkitOption {
    // The option's name as the parser matches it, without dashes.
    const char* name;
    // Whether the parser should take the next argument as this option's value; false for flags
    // such as -reverse, so they do not swallow a following FILE.
    bool takesValue;
};
// Without these entries parse() would fail on an unknown option such as -platform offscreen.
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},     {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true}, {"style", true},            {"stylesheet", true},
    {"session", true},    {"display", true},            {"geometry", true},
    {"title", true},      {"icon", true},               {"name", true},
    {"qmljsdebugger", true}, {"reverse", false},        {"widgetcount", false},
    {"nograb", false},    {"dograb", false},            {"sync", false},
};

// Printed by helpText() under the usage line.
const QString kDescription = QStringLiteral(
    "Control panel for a constant-flow, constant-pressure metering pump on a serial line.\n"
    "Without options the panel opens with the port closed.\n"
    "The toolkit's own options, such as -platform offscreen or -style fusion, are accepted.");

// Only platform and display are read back later; the rest are registered just so parsing succeeds.
void addToolkitOptions(QCommandLineParser& parser)
{
    for (const ToolkitOption& known : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(known.name));
        // A value name makes the option expect a value; options without one are plain flags.
        if (known.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Keeps an absent option apart from one given an empty value: --port= yields an empty string, not
// nullopt, so the checks after it can refuse it.
std::optional<QString> valueOf(const QCommandLineParser& parser, const QString& name)
{
    if (!parser.isSet(name))
        return std::nullopt;
    return parser.value(name);
}

QString usage(const QCommandLineParser& parser)
{
    // The parser's own first line names the program by how it was started, or not at all before
    // the application object exists.
    QString text = parser.helpText();
    // Only the first line is replaced, up to but not including its newline, so the option list
    // below it stays as the parser wrote it.
    return text.replace(0, text.indexOf(QLatin1Char('\n')),
                        QStringLiteral("Usage: %1 [options] [FILE]").arg(QString::fromLatin1(program::kName)));
}

// The text is the program's name, the reason, a blank line, and then the full usage, for example
// "NAME: One FILE at most." followed by the help.
CommandLineExit refuse(const QCommandLineParser& parser, const QString& reason)
{
    return {2, QStringLiteral("%1: %2\n\n").arg(QString::fromLatin1(program::kName), reason) + usage(parser)};
}

// The report's options, read and checked together.
std::optional<QString> readReport(const QCommandLineParser& parser, CommandLine& line)
{
    // Read before the checks below, which look at whether each is present or empty.
    line.report = valueOf(parser, QStringLiteral("report"));
    line.reportOutput = valueOf(parser, QStringLiteral("output"));
    // Each of --from and --to is parsed into its own field. The first one that fails ends the
    // check, naming itself and its text: --from 12:00 gives "--from: 12:00 is not a time ...".
    for (const auto& [name, ms] : {std::pair{QStringLiteral("from"), &line.reportFromMs},
                                   std::pair{QStringLiteral("to"), &line.reportToMs}}) {
        const std::optional<QString> text = valueOf(parser, name);
        if (!text)
            continue;
        *ms = reportTime(*text);
        // A text that reportTime cannot read leaves the field at nullopt, and that is how failure
        // is detected here.
        if (!*ms)
            return QStringLiteral("--%1: %2 is not a time like 2026-12-12T14:05:01 or 2026-12-12T14:05:01.123+08:00.")
                .arg(name, *text);
    }
    // Any of the three without --report is refused before its own value is checked further.
    if (!line.report && (line.reportOutput || line.reportFromMs || line.reportToMs))
        return QStringLiteral("--output, --from and --to go with --report.");
    if (line.report && line.report->isEmpty())
        return QStringLiteral("--report needs a run journal.");
    if (line.reportOutput && line.reportOutput->isEmpty())
        return QStringLiteral("--output needs a file.");
    // Equal times pass, so a span that starts and ends at the same millisecond is allowed.
    if (line.reportFromMs && line.reportToMs && *line.reportFromMs > *line.reportToMs)
        return QStringLiteral("--from is after --to.");
    if (line.report && (line.history || line.port || line.mqttUrl || line.mqttName || line.mqttCaFile || line.mqttControl))
        return QStringLiteral("--report makes a report alone, without a port, the history or the broker.");
    return std::nullopt;
}

} // namespace

// Only the two exact shapes are tried. A date alone, a time without seconds, or a fraction without
// an offset all leave time invalid and give nullopt.
std::optional<qint64> reportTime(const QString& text)
{
    // Static, so each pattern is compiled once and reused on every later call.
    static const QRegularExpression journalTime(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
    static const QRegularExpression localTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    QDateTime time;
    // A journal time carries its own offset, so its instant does not depend on the machine. The
    // second form has no offset and is read in the machine's local time zone.
    if (journalTime.match(text).hasMatch())
        time = QDateTime::fromString(text, Qt::ISODateWithMs);
    else if (localTime.match(text).hasMatch())
        time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // This also catches text of the right shape with impossible values, such as month 13, which
    // the patterns let through.
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

std::variant<CommandLine, CommandLineExit> parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // -platform is one option, as the toolkit reads it, not the letters p, l, a, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(kDescription);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Open this port at start, as the answer to the port prompt would: a port number "
                       "(1 is /dev/ttyS0, or the device in DURAVEL_COM1) or a device such as /dev/ttyUSB0."),
        QStringLiteral("N|DEVICE"));
    const QCommandLineOption history(
        QStringLiteral("history"),
        QStringLiteral("Show the history window alone, of the run journal FILE when one is given."));
    const QCommandLineOption mqtt(
        QStringLiteral("mqtt"),
        QStringLiteral("Publish the panel's status and events on the lab's MQTT broker at URL: "
                       "mqtt://[USER@]HOST[:PORT] (1883 by default), or mqtts://... for TLS (8883). "
                       "The password comes from the desktop's keyring or DURAVEL_MQTT_PASSWORD, never from here."),
        QStringLiteral("URL"));
    const QCommandLineOption mqttName(
        QStringLiteral("mqtt-name"),
        QStringLiteral("The panel's name in the topics duravel/NAME/...: at most 64 letters, digits, - and _ "
                       "(by default the host name up to its first dot)."),
        QStringLiteral("NAME"));
    const QCommandLineOption mqttCa(
        QStringLiteral("mqtt-ca"),
        QStringLiteral("Verify an mqtts:// broker against the certificate authorities in FILE "
                       "instead of the system's."),
        QStringLiteral("FILE"));
    const QCommandLineOption mqttControl(QStringLiteral("mqtt-control"),
                                         QStringLiteral("Allow commands from the broker to run the pump."));
    const QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("Make the run report of the run journal JOURNAL as a PDF, without a window, print its path "
                       "and exit."),
        QStringLiteral("JOURNAL"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QStringLiteral("With --report: write the report to FILE instead of the reports' folder."),
        QStringLiteral("FILE"));
    const QCommandLineOption from(
        QStringLiteral("from"),
        QStringLiteral("With --report: the span from TIME, as the journal writes it or local YYYY-MM-DDTHH:MM:SS."),
        QStringLiteral("TIME"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("With --report: the span up to TIME."),
                                QStringLiteral("TIME"));
    // Options appear in the help in this order.
    parser.addOptions({help, version, port, history, mqtt, mqttName, mqttCa, mqttControl, report, output, from, to});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A run journal, with --history."),
                                 QStringLiteral("[FILE]"));
    // Added after the panel's own options and hidden, so usage() never lists them.
    addToolkitOptions(parser);

    // parse() is used rather than process(), so errors, --help and --version come back as a
    // CommandLineExit instead of ending the process here.
    if (!parser.parse(arguments))
        return refuse(parser, parser.errorText());
    // Help and version are answered before any other check: "--help --port" prints the help with
    // status 0, and -h wins over -v.
    if (parser.isSet(help))
        return CommandLineExit{0, usage(parser)};
    if (parser.isSet(version))
        return CommandLineExit{0, QStringLiteral("%1 %2\n").arg(QString::fromLatin1(program::kName),
                                                                QString::fromLatin1(program::kVersion))};

    CommandLine line;
    line.port = valueOf(parser, port.names().constFirst());
    line.history = parser.isSet(history);
    // The toolkit parses these options itself later; they are copied here only so hasDisplay can
    // tell whether a screen is needed.
    line.platform = valueOf(parser, QStringLiteral("platform"));
    line.display = valueOf(parser, QStringLiteral("display"));
    line.mqttUrl = valueOf(parser, mqtt.names().constFirst());
    line.mqttName = valueOf(parser, mqttName.names().constFirst());
    line.mqttCaFile = valueOf(parser, mqttCa.names().constFirst());
    line.mqttControl = parser.isSet(mqttControl);
    const QStringList files = parser.positionalArguments();
    // The URL is only checked here: line keeps the text as given, and the parsed form is dropped.
    if (line.mqttUrl) {
        const auto url = mqtturl::parse(*line.mqttUrl);
        if (const auto* problem = std::get_if<QString>(&url))
            return refuse(parser, QStringLiteral("--mqtt: %1").arg(*problem));
    }
    // nameProblem gives an empty string for a name it accepts.
    if (line.mqttName)
        if (const QString problem = mqtturl::nameProblem(*line.mqttName); !problem.isEmpty())
            return refuse(parser, QStringLiteral("--mqtt-name: %1").arg(problem));
    // Must come after the fields above are set, because readReport refuses a report combined with
    // a port, the history or the broker.
    if (const std::optional<QString> problem = readReport(parser, line))
        return refuse(parser, *problem);
    if (line.history && (line.mqttUrl || line.mqttName || line.mqttCaFile || line.mqttControl))
        return refuse(parser, QStringLiteral("--history shows a journal alone, without the broker's options."));
    // A port made only of spaces is refused in the same way as an empty one.
    if (line.port && line.port->trimmed().isEmpty())
        return refuse(parser, QStringLiteral("--port needs a port number or a device."));
    if (line.port && line.history)
        return refuse(parser, QStringLiteral("--port and --history exclude each other."));
    if (files.size() > 1)
        return refuse(parser, QStringLiteral("One FILE at most."));
    // A FILE is accepted only with --history, and only one.
    if (!files.isEmpty() && !line.history)
        return refuse(parser, QStringLiteral("A FILE is shown with --history."));
    if (!files.isEmpty())
        line.historyFile = files.constFirst();
    return line;
}
