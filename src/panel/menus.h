#pragma once

#include <QList>

class QAction;
class QMainWindow;
class QMenu;

// The window's menus, built from one list: every menu and item keeps its name from the
// description as its objectName (a menu's menuAction too).
class Menus {
public:
    explicit Menus(QMainWindow& window);

    // The item or bar entry of that name; a name that is not in the list is a programming
    // error and stops the program.
    QAction* item(const char* name) const;
    QMenu* menu(const char* name) const;

    // Menus that only an open port makes usable: file, settime, Pump, rightkey and seting, in
    // this order.
    void enableLineMenus(bool enabled);

private:
    QMainWindow& m_window;
    QList<QMenu*> m_lineMenus;
};
