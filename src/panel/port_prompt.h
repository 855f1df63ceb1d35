#pragma once

#include <QString>
#include <optional>

class Dialogs;

// The port command's question: a port number or a device. Nothing on Cancel.
std::optional<QString> askForPort(Dialogs& dialogs);
