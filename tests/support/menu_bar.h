#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

// An entry of the window's menu bar by its object name; nothing when the bar has no such entry.
inline QAction* findBarEntry(QMainWindow& window, const char* name)
{
    for (QAction* action : window.menuBar()->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

// An entry the bar must have: a missing one stops the test with its name, not with a crash.
inline QAction* barEntry(QMainWindow& window, const char* name)
{
    QAction* action = findBarEntry(window, name);
    if (!action)
        qFatal("the menu bar has no entry %s", name);
    return action;
}
