/*
 * Builds the main window's menu bar, its submenus and the right-button popup from one table, and
 * keeps each menu and item in an array indexed by its enum handle so callers fetch them through
 * menu() and item(). Entries are made in table order, and an item or separator looks up its parent
 * among menus already made, so a parent must precede its children in kEntries. Object names come
 * from two name arrays in handle order. enableLineMenus turns the menus that need an open line on
 * or off together, both the menu and its bar entry.
 */
#include "panel/menus.h"

#include "artwork/fonts.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <optional>
#include <variant>

namespace {

using M = Menus::Menu;
using I = Menus::Item;

enum class Kind {
    BarMenu,   // a menu in the bar
    Popup,     // a menu never in the bar: opened only as the right-button popup
    Submenu,   // a menu within the parent menu
    Item,      // an item of the parent menu
    Separator, // a line in the parent menu
    BarAction, // a bar entry that is a command itself
};

struct Entry {
    Kind kind;
    std::optional<M> parent;
    std::variant<std::monostate, M, I> handle; // a menu's or an item's; none for a separator
    const char* caption;
};

// Parents come before their entries: operation is added inside settime before its four items, and
// rightkey before rrun and rstop.
const Entry kEntries[] = {
    {Kind::BarMenu, std::nullopt, M::file, "文件(F)"},
    {Kind::Item, M::file, I::save, "保存"},
    {Kind::Item, M::file, I::print, "打印"},
    {Kind::Item, M::file, I::viewRecords, "查看记录"},
    {Kind::Item, M::file, I::history, "运行曲线"},
    {Kind::Item, M::file, I::end, "退出"},
    {Kind::BarMenu, std::nullopt, M::settime, "定时(T)"},
    {Kind::Item, M::settime, I::stset, "设定"},
    {Kind::Submenu, M::settime, M::operation, "操作"},
    {Kind::Item, M::operation, I::ststart, "开始"},
    {Kind::Item, M::operation, I::stzanting, "暂停"},
    {Kind::Item, M::operation, I::stcontiune, "继续"},
    {Kind::Item, M::operation, I::stend, "结束"},
    {Kind::Separator, M::settime, {}, nullptr},
    {Kind::Item, M::settime, I::program, "运行程序…"},
    {Kind::BarMenu, std::nullopt, M::Pump, "泵(O)"},
    {Kind::Item, M::Pump, I::run, "运行"},
    {Kind::Item, M::Pump, I::stop, "停止"},
    {Kind::BarMenu, std::nullopt, M::seting, "设定(S)"},
    {Kind::Item, M::seting, I::liquid, "流量"},
    {Kind::Item, M::seting, I::pressure, "压力"},
    {Kind::Item, M::seting, I::Pump_NO, "泵编号"},
    {Kind::Separator, M::seting, {}, nullptr},
    {Kind::Item, M::seting, I::alarmList, "报警…"},
    {Kind::Item, M::seting, I::alarmSettings, "报警设置…"},
    {Kind::Item, M::seting, I::network, "联网…"},
    {Kind::BarAction, std::nullopt, I::Communication, "通信"},
    {Kind::Popup, std::nullopt, M::rightkey, "右键"},
    {Kind::Item, M::rightkey, I::rrun, "运行"},
    {Kind::Item, M::rightkey, I::rstop, "停止"},
    {Kind::BarMenu, std::nullopt, M::help, "帮助(H)"},
    {Kind::Item, M::help, I::about, "关于"},
};

// help and the Communication bar entry are not listed, so they stay usable while the line menus
// are disabled at start-up.
constexpr M kLineMenus[] = {M::file, M::settime, M::Pump, M::rightkey, M::seting};

// The objects' names, in the order of the handles (which bear the same names).
const char* const kMenuNames[] = {"file", "settime", "operation", "Pump", "seting", "rightkey", "help"};
// Must follow Menus::Item's order: the static_assert below checks only the counts, so a swapped
// pair would give two actions each other's names.
const char* const kItemNames[] = {
    "save", "print", "viewRecords", "history", "end",
    "stset", "ststart", "stzanting", "stcontiune", "stend", "program",
    "run", "stop",
    "liquid", "pressure", "Pump_NO", "alarmList", "alarmSettings", "network",
    "Communication",
    "rrun", "rstop",
    "about",
};
static_assert(std::size(kMenuNames) == Menus::kMenuCount && std::size(kItemNames) == Menus::kItemCount);

} // namespace

Menus::Menus(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    for (const Entry& entry : kEntries) {
        // Separators and items always name a parent in the table; a top-level entry has none and
        // gets null here.
        QMenu* parent = entry.parent ? menu(*entry.parent) : nullptr;
        if (entry.kind == Kind::Separator) {
            parent->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(entry.caption);
        QMenu* made = nullptr;
        QAction* action = nullptr;
        switch (entry.kind) {
        case Kind::BarMenu: made = bar->addMenu(caption); break;
        // Parented to the window so it is deleted with it; MainWindow::popup shows it at the press
        // position.
        case Kind::Popup: made = new QMenu(caption, &window); break;
        case Kind::Submenu: made = parent->addMenu(caption); break;
        case Kind::Item: action = parent->addAction(caption); break;
        case Kind::BarAction: action = bar->addAction(caption); break;
        case Kind::Separator: break;
        }
        if (made) {
            const M handle = std::get<M>(entry.handle);
            const QString name = QString::fromLatin1(kMenuNames[std::size_t(handle)]);
            made->setObjectName(name);
            // The menu's own action gets the same name, which is what appears in the bar or the
            // parent menu.
            made->menuAction()->setObjectName(name);
            m_menus[std::size_t(handle)] = made;
        } else {
            const I handle = std::get<I>(entry.handle);
            action->setObjectName(QString::fromLatin1(kItemNames[std::size_t(handle)]));
            m_items[std::size_t(handle)] = action;
        }
    }

    // Captions in the labels' face, which the window loads anyway.
    bar->setFont(inSongFace(bar->font()));
    // Covers every menu, the popup and the operation submenu included, since all seven handles are
    // made from the table.
    for (QMenu* menu : m_menus)
        menu->setFont(inSongFace(menu->font()));
}

void Menus::enableLineMenus(bool enabled)
{
    for (const M handle : kLineMenus) {
        QMenu* menu = m_menus[std::size_t(handle)];
        menu->setEnabled(enabled);
        // The menu and its bar or parent entry are both switched, so the entry greys out and the
        // popup's isEnabled check in MainWindow sees the same state.
        menu->menuAction()->setEnabled(enabled);
    }
}
