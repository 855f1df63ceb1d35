/*
 * Return the program and source paths that the build passes in as compile-time definitions.
 */
#include "support/test_paths.h"

namespace testpaths {

QString panel()
{
    return QStringLiteral(DURAVEL_PANEL);
}

QString pumpSim()
{
    return QStringLiteral(DURAVEL_PUMP_SIM);
}

QString sourceDir()
{
    return QStringLiteral(DURAVEL_SOURCE_DIR);
}

} // namespace testpaths
