#include "app/display_check.h"

const char* const kNoDisplayMessage =
    "duravel-panel: no display; start it in a desktop session, or under a virtual one with "
    "xvfb-run -a duravel-panel\n";

bool hasDisplay(const CommandLine& line, const QProcessEnvironment& environment)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(line);
    Q_UNUSED(environment);
    return true;
#else
    // A platform named by the user is taken at its word: offscreen, vnc or linuxfb need no display.
    const auto given = [](const std::optional<QString>& argument) { return !argument.value_or(QString()).isEmpty(); };
    const auto named = [&](const char* variable) { return !environment.value(QString::fromLatin1(variable)).isEmpty(); };
    return given(line.platform) || given(line.display) || named("QT_QPA_PLATFORM") || named("DISPLAY")
        || named("WAYLAND_DISPLAY");
#endif
}
