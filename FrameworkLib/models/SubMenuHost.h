#pragma once

class QMenu;
class QString;

// A menu that makes its own kind of sub-menu. Menu builders of the framework,
// which know only QMenu, ask a menu that is a SubMenuHost for its sub-menus
// instead of adding plain QMenus to it.
class SubMenuHost
{
public:
    virtual ~SubMenuHost() = default;

    // Adds a new sub-menu with the title; the sub-menu is a child of the menu.
    virtual QMenu *addSubMenu(const QString &title) = 0;
};
