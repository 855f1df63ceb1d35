/*
 * Loads a program module from the first place where its file exists and resolves its entry symbol.
 */
#include "platform/program_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

std::variant<ModuleEntry, QString> loadModuleEntry(const ProgramModule& module)
{
    const QDir programFolder(module.programFolder);
    const QStringList places{programFolder.filePath(module.fromProgram + QLatin1Char('/') + module.fileName),
                             programFolder.filePath(module.fileName)};
    // The installed place is tried first; a file found there that fails to load is reported
    // without trying the build-tree place.
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        QLibrary library(place);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const QFunctionPointer entry = library.load() ? library.resolve(module.entry) : nullptr;
        if (!entry)
            return module.unloadable.arg(library.errorString());
        return ModuleEntry{entry, place};
    }
    // Only the installed place is named to the operator.
    return module.notFound.arg(QDir::toNativeSeparators(places.first()));
}
