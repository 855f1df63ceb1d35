#pragma once

#include <QString>

// Where the build put the programs the tests start, and the source tree. Kept in one file of their
// own: a path compiled into every test would make each rebuild in another folder a new compile.
namespace testpaths {

QString panel();
QString pumpSim();
QString sourceDir();

} // namespace testpaths
