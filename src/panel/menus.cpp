#include "panel/menus.h"

#include "artwork/fonts.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

enum class Kind {
    BarMenu,   // a menu in the bar
    Popup,     // a menu never in the bar: opened only as the right-button popup
    Submenu,   // a menu within the menu named as parent
    Item,      // an item of the menu named as parent
    Separator, // a line in the menu named as parent
    BarAction, // a bar entry that is a command itself
};

struct Entry {
    Kind kind;
    const char* parent;
    const char* name;
    const char* caption;
};

const Entry kEntries[] = {
    {Kind::BarMenu, nullptr, "file", "文件(F)"},
    {Kind::Item, "file", "save", "保存"},
    {Kind::Item, "file", "print", "打印"},
    {Kind::Item, "file", "viewRecords", "查看记录"},
    {Kind::Item, "file", "history", "运行曲线"},
    {Kind::Item, "file", "end", "退出"},
    {Kind::BarMenu, nullptr, "settime", "定时(T)"},
    {Kind::Item, "settime", "stset", "设定"},
    {Kind::Submenu, "settime", "operation", "操作"},
    {Kind::Item, "operation", "ststart", "开始"},
    {Kind::Item, "operation", "stzanting", "暂停"},
    {Kind::Item, "operation", "stcontiune", "继续"},
    {Kind::Item, "operation", "stend", "结束"},
    {Kind::Separator, "settime", nullptr, nullptr},
    {Kind::Item, "settime", "program", "运行程序…"},
    {Kind::BarMenu, nullptr, "Pump", "泵(O)"},
    {Kind::Item, "Pump", "run", "运行"},
    {Kind::Item, "Pump", "stop", "停止"},
    {Kind::BarMenu, nullptr, "seting", "设定(S)"},
    {Kind::Item, "seting", "liquid", "流量"},
    {Kind::Item, "seting", "pressure", "压力"},
    {Kind::Item, "seting", "Pump_NO", "泵编号"},
    {Kind::Separator, "seting", nullptr, nullptr},
    {Kind::Item, "seting", "alarmList", "报警…"},
    {Kind::Item, "seting", "alarmSettings", "报警设置…"},
    {Kind::Item, "seting", "network", "联网…"},
    {Kind::BarAction, nullptr, "Communication", "通信"},
    {Kind::Popup, nullptr, "rightkey", "右键"},
    {Kind::Item, "rightkey", "rrun", "运行"},
    {Kind::Item, "rightkey", "rstop", "停止"},
    {Kind::BarMenu, nullptr, "help", "帮助(H)"},
    {Kind::Item, "help", "about", "关于"},
};

const char* const kLineMenus[] = {"file", "settime", "Pump", "rightkey", "seting"};

void name(QMenu* menu, const char* name)
{
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
}

} // namespace

Menus::Menus(QMainWindow& window)
    : m_window(window)
{
    QMenuBar* bar = window.menuBar();
    for (const Entry& entry : kEntries) {
        if (entry.kind == Kind::Separator) {
            menu(entry.parent)->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(entry.caption);
        QMenu* parent = entry.parent ? menu(entry.parent) : nullptr;
        switch (entry.kind) {
        case Kind::BarMenu:
            name(bar->addMenu(caption), entry.name);
            break;
        case Kind::Popup:
            name(new QMenu(caption, &window), entry.name);
            break;
        case Kind::Submenu:
            name(parent->addMenu(caption), entry.name);
            break;
        case Kind::Item:
            parent->addAction(caption)->setObjectName(QString::fromLatin1(entry.name));
            break;
        case Kind::BarAction:
            bar->addAction(caption)->setObjectName(QString::fromLatin1(entry.name));
            break;
        case Kind::Separator:
            break;
        }
    }
    for (const char* name : kLineMenus)
        m_lineMenus << menu(name);

    // Captions in the labels' face, which the window loads anyway.
    bar->setFont(inSongFace(bar->font()));
    for (QMenu* menu : window.findChildren<QMenu*>())
        menu->setFont(inSongFace(menu->font()));
}

QAction* Menus::item(const char* name) const
{
    for (QAction* action : m_window.findChildren<QAction*>(QString::fromLatin1(name)))
        if (!action->menu())
            return action;
    qFatal("no menu item %s", name);
}

QMenu* Menus::menu(const char* name) const
{
    auto* menu = m_window.findChild<QMenu*>(QString::fromLatin1(name));
    if (!menu)
        qFatal("no menu %s", name);
    return menu;
}

void Menus::enableLineMenus(bool enabled)
{
    for (QMenu* menu : std::as_const(m_lineMenus)) {
        menu->setEnabled(enabled);
        menu->menuAction()->setEnabled(enabled);
    }
}
