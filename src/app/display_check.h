#pragma once

#include "app/command_line.h"

#include <QProcessEnvironment>

// Whether the toolkit will find a screen to open the panel on; asked before the application
// object exists, because without one the toolkit aborts the process.
bool hasDisplay(const CommandLine& line, const QProcessEnvironment& environment);

// Said on standard error, in one line, when there is none.
extern const char* const kNoDisplayMessage;
