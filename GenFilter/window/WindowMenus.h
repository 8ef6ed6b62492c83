#pragma once

#include <QList>
#include <QString>

#include <functional>

class ActionCatalogue;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bar of the main window, built once from a table of the
// catalogue's commands. A command that does not exist in the launch is left
// out, and so are the separators it leaves at an end or doubled; a menu
// left empty is not made (a plug-in run has no File menu). Titles carry no
// mnemonic, so Alt with a letter stays free for the commands.
class WindowMenus
{
public:
    struct Extras
    {
        // Fills the Window menu's Workspace submenu each time it opens.
        std::function<void(QMenu*)> fillWorkspaces;
        // Help's plain pages and the About box.
        std::function<void(const QString& page, const QString& event)> openHelpPage;
        std::function<void()> showAbout;
        std::function<void()> showCrashHistory;
        std::function<void()> showWhatsNew;
        // Left out of the menu when unset: no update service to ask.
        std::function<void()> checkForUpdates;
        // Names the Edit menu's Undo and Redo by their steps each time it opens.
        std::function<void()> nameUndoSteps;
    };

    // Launch mode 1 standalone, 2 external editor, 3 plug-in server.
    static void build(QMenuBar* bar, ActionCatalogue& catalogue, const Extras& extras, int launchMode,
                      QWidget* window);
    // The titles of the bar's menus, and the texts of one menu's entries
    // ("-" for a separator, "Title >" for a submenu).
    static QStringList menuTitles(const QMenuBar* bar);
    static QStringList entries(const QMenuBar* bar, const QString& title);
};
