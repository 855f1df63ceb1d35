#include "panel/plot_windows.h"

#include <QtGlobal>
#include <cstring>

// The module's one entry. The program that loads it must be the version it was built with: the
// two share the classes the windows are shown.
extern "C" Q_DECL_EXPORT PlotModule* duravel_plot_module(const char* version)
{
    return std::strcmp(version, DURAVEL_VERSION) == 0 ? &plotmodule::linked() : nullptr;
}
