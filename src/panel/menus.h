#pragma once

#include <QList>
#include <array>
#include <cstddef>

class QAction;
class QMainWindow;
class QMenu;

// The window's menus, built from one table: every menu and item keeps its name from the
// description as its objectName (a menu's menuAction too), and is reached in code by its handle
// below, of the same name.
class Menus {
public:
    enum class Menu { file, settime, operation, Pump, seting, rightkey, help };
    enum class Item {
        save, print, viewRecords, history, end,
        stset, ststart, stzanting, stcontiune, stend, program,
        run, stop,
        liquid, pressure, Pump_NO, alarmList, alarmSettings, network,
        Communication,
        rrun, rstop,
        about,
    };
    static constexpr std::size_t kMenuCount = std::size_t(Menu::help) + 1;
    static constexpr std::size_t kItemCount = std::size_t(Item::about) + 1;

    explicit Menus(QMainWindow& window);

    QAction* item(Item item) const { return m_items[std::size_t(item)]; }
    QMenu* menu(Menu menu) const { return m_menus[std::size_t(menu)]; }

    // Menus that only an open port makes usable: file, settime, Pump, rightkey and seting.
    void enableLineMenus(bool enabled);

private:
    std::array<QMenu*, kMenuCount> m_menus{};
    std::array<QAction*, kItemCount> m_items{};
};
