/*
 * Asks for the port through one Dialogs prompt, returning its answer unchanged.
 */
#include "panel/port_prompt.h"

#include "platform/dialogs.h"

std::optional<QString> askForPort(Dialogs& dialogs)
{
    return dialogs.prompt(QStringLiteral("Input communication port"), QStringLiteral("Commport"), QStringLiteral("1"));
}
