#pragma once

#include <QString>
#include <QtGlobal>
#include <variant>

// A module of the program's own: installed in its own folder under the library folder, in the
// build tree beside the program.
struct ProgramModule {
    QString programFolder;
    QString fromProgram; // the installed module's folder, from the program's
    QString fileName;
    const char* entry;
    // What the operator reads when it is not there (%1: where it was looked for) or cannot be
    // loaded (%1: why).
    QString notFound;
    QString unloadable;
};

struct ModuleEntry {
    QFunctionPointer entry;
    QString place;
};

// The module's entry. Every symbol is bound at loading, so that a module that does not fit the
// program is refused here rather than when it is first used; it is never unloaded, as what it
// makes lives in it.
std::variant<ModuleEntry, QString> loadModuleEntry(const ProgramModule& module);
