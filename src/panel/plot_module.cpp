/*
 * Finds the plot module. In a linked build both functions return linked(). Otherwise loadFrom
 * loads the module file from a folder and calls its entry with the program's version, and module()
 * keeps the first answer, module or error, for the process's life. choosePrinter answers false
 * when there is no module.
 */
#include "panel/plot_windows.h"

#if !DURAVEL_PLOTS_LINKED
#include "platform/program_module.h"

#include <QCoreApplication>
#include <QDir>
#endif

namespace plotmodule {

#if DURAVEL_PLOTS_LINKED

std::variant<PlotModule*, QString> module()
{
    return &linked();
}

std::variant<PlotModule*, QString> loadFrom(const QString&)
{
    return &linked();
}

#else

std::variant<PlotModule*, QString> loadFrom(const QString& folder)
{
    const auto loaded = loadModuleEntry(
        {folder, QStringLiteral(DURAVEL_PLOTS_MODULE_FROM_PROGRAM), QStringLiteral(DURAVEL_PLOTS_MODULE_FILE), kEntry,
         QCoreApplication::translate("PlotModule", "找不到曲线与打印模块 %1"),
         QCoreApplication::translate("PlotModule", "曲线与打印模块无法载入：%1")});
    // A missing or unloadable file comes back as its error text.
    if (const QString* why = std::get_if<QString>(&loaded))
        return *why;
    const ModuleEntry& found = std::get<ModuleEntry>(loaded);
    // The entry answers null for another version, which becomes the message naming the file's
    // place and this version.
    if (PlotModule* plots = reinterpret_cast<Entry>(found.entry)(DURAVEL_VERSION))
        return plots;
    return QCoreApplication::translate("PlotModule", "曲线与打印模块 %1 不属于此版本 %2")
        .arg(QDir::toNativeSeparators(found.place), QStringLiteral(DURAVEL_VERSION));
}

std::variant<PlotModule*, QString> module()
{
    // A static local: loaded on the first call only, so a failure is kept too and never retried.
    static const std::variant<PlotModule*, QString> loaded = loadFrom(QCoreApplication::applicationDirPath());
    return loaded;
}

#endif

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    const std::variant<PlotModule*, QString> found = module();
    // get_if gives null when found holds an error, which makes the result false.
    PlotModule* const* plots = std::get_if<PlotModule*>(&found);
    return plots && (*plots)->choosePrinter(printer, parent);
}

} // namespace plotmodule
