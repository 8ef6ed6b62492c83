/*
 * Builds the menu bar by walking tables of entry names, finding an action for each and placing it
 * in a menu. fill() asks the catalogue first and componentActions() second, and passes over a name
 * neither knows. Separators are only noted when read and drawn once an entry follows, with tidy()
 * clearing what is left over. build() fills each menu completely before addMenu() puts it on the
 * bar, because addMenu() deletes a menu that turned out empty. The Help menu and the Workspace
 * submenu are made from the callbacks in Extras instead of a table.
 */
#include "WindowMenus.h"

#include "ActionCatalogue.h"
#include "BaseGraphicsApplication.h"
#include "CollectionManager.h"
#include "CopyPaster.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "LumivaneWindow.h"
#include "PrintManager.h"
#include "ShortcutManager.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// A menu entry: a command of the catalogue, "-" a separator, or ">Title" a
// submenu whose entries follow up to "<".
const char* const kFile[] = { "openFolder", "-", "export", "quickExport", "quickExportSubmenu", "copyPhotosFromCard", "-",
                              "folderEntries", "-", "print", "quit" };
// A separator stands only between entries of its own table, so a group
// whose entries are all absent leaves none behind.
const char* const kEdit[] = { "undo", "redo", "-", "reset", "resetRenderingOnly", "saveCurrentPreset" };
// Only where there is a library (not in a plug-in run).
const char* const kEditLibrary[] = { "-", "selectAll", "deselectAll", "deselectAllOthers", "invertSelection",
                                     "selectMatchingSubmenu", "addToQuickCollection" };
const char* const kEditFiles[] = { "-", "copyFiles", "cutFiles", "pasteFiles" };
const char* const kEditPresets[] = { "createVirtualCopy", "auditionPresets", "toggleLayout" };
const char* const kEditSettings[] = { "-", "copySettings", "copyAllSettings", "pasteSettings",
                                      "pasteSettingsFromPrevious" };
const char* const kEditTransform[] = { "-",
                                       QT_TRANSLATE_NOOP("FilterWindow", ">Transform"),
                                       "rotateLeft",
                                       "rotateRight",
                                       "flipHorizontal",
                                       "flipVertical",
                                       "<" };
// Owned by the automatic adjustments, not the catalogue; in every launch.
const char* const kEditAuto[] = { "autoEhance", "autoEhanceAll" };
// The catalog's capture times, then the export parts' editors.
const char* const kEditEditors[] = { "adjustCaptureTime", "revertCaptureTime", "watermarks", "sequence" };
// Two tables serve the Window menu because build() puts the Workspace submenu between them.
const char* const kWindow[] = { "primaryFullscreen", "dualWindows", "secondaryFullscreen" };
// The dock toggles stay keys only: the window carries them.
const char* const kWindowEnd[] = { "-", "fullScreenPreview", "backgroundActivity" };

// The entries other components own: the window configuration's, the file
// clipboard's, the collections', the folder view's, the print manager's,
// the application's and the window's own submenus and editors. None where
// the component is not built.
QList<QAction*> componentActions(QWidget* window, const QString& name)
{
    // Answered before the cast below because this action belongs to the application, so it is
    // found for a window of any type.
    if (name == QLatin1String("backgroundActivity")) {
        BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        QAction* tracker = app ? app->backgroundActivityAction() : nullptr;
        return tracker ? QList<QAction*>{ tracker } : QList<QAction*>();
    }
    auto* lumivane = qobject_cast<LumivaneWindow*>(window);
    if (!lumivane)
        return {};
    // The names tested below are distinct, so at most one branch sets this. It stays null for an
    // unknown name or an absent component.
    QAction* action = nullptr;
    if (WindowConfiguration* configuration = lumivane->windowConfiguration()) {
        if (name == QLatin1String("primaryFullscreen"))
            action = configuration->primaryFullScreenAction();
        else if (name == QLatin1String("dualWindows"))
            action = configuration->dualWindowsAction();
        else if (name == QLatin1String("secondaryFullscreen"))
            action = configuration->secondaryFullScreenAction();
        else if (name == QLatin1String("fullScreenPreview"))
            action = configuration->fullScreenPreviewAction();
    }
    if (CopyPaster* clipboard = lumivane->copyPaster()) {
        if (name == QLatin1String("copyFiles"))
            action = clipboard->copyAction();
        else if (name == QLatin1String("cutFiles"))
            action = clipboard->cutAction();
        else if (name == QLatin1String("pasteFiles"))
            action = clipboard->pasteAction();
    }
    if (name == QLatin1String("addToQuickCollection") && lumivane->collectionManager())
        action = lumivane->collectionManager()->addToQuickCollectionAction();
    else if (name == QLatin1String("print") && lumivane->printManager())
        action = lumivane->printManager()->printAction();
    else if (name == QLatin1String("quickExportSubmenu") && lumivane->quickExportMenu())
        action = lumivane->quickExportMenu()->menuAction();
    else if (name == QLatin1String("selectMatchingSubmenu") && lumivane->selectMatchingMenu())
        action = lumivane->selectMatchingMenu()->menuAction();
    else if (name == QLatin1String("watermarks"))
        action = lumivane->watermarksAction();
    else if (name == QLatin1String("sequence"))
        action = lumivane->sequenceAction();
    // The one name that can stand for several actions, which is why the function returns a list.
    if (name == QLatin1String("folderEntries")) {
        FolderView* folders = lumivane->foldersPanel() ? lumivane->foldersPanel()->folderView() : nullptr;
        if (!folders)
            return {};
        // The view hands its entries to a widget; they stay the view's.
        QWidget holder;
        // The list is copied out before the holder is destroyed, and a widget's destruction only
        // detaches actions it does not own.
        folders->addBookmarkActions(&holder);
        return holder.actions();
    }
    // The accessor itself may have given null; an empty list then makes fill() place nothing for
    // the name.
    return action ? QList<QAction*>{ action } : QList<QAction*>();
}

QString text(const char* source)
{
    // The tables and titles are marked with this same context. A string marked under another one
    // would not be found and would show untranslated.
    return QCoreApplication::translate("FilterWindow", source);
}

// Drops a separator that would stand first, follow another or end the menu.
void tidy(QMenu* menu)
{
    QAction* last = nullptr;
    // actions() returns a copy of the list, so removing from the menu while looping is safe. For
    // example separator, A, separator, separator, B, separator becomes A, separator, B, separator
    // here, and the step after the loop drops the last one.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && (!last || last->isSeparator()))
            menu->removeAction(action);
        else
            last = action;
    }
    const QList<QAction*> left = menu->actions();
    if (!left.isEmpty() && left.last()->isSeparator())
        menu->removeAction(left.last());
}

// Appends one table to a menu that may already hold entries from earlier tables. N is deduced from
// the array, so a table can grow without a count to keep in step. The pending separator is local
// to the call: a table that ends up placing nothing adds no separator either.
template <size_t N>
void fill(QMenu* menu, const char* const (&table)[N], ActionCatalogue& catalogue, QWidget* window)
{
    QMenu* target = menu;
    bool separate = false;
    // A separator asked for before a submenu waits for the submenu.
    bool separateSubmenu = false;
    // Draws the pending separator just before the action that needs it, and clears the request
    // even when the menu is still empty, so no menu starts with a line. QMenu::isEmpty() counts
    // only visible actions that are not separators.
    auto place = [](QMenu* into, QAction* action, bool& separate) {
        if (separate && !into->isEmpty())
            into->addSeparator();
        separate = false;
        into->addAction(action);
    };
    for (const char* entry : table) {
        const QString name = QLatin1String(entry);
        if (name == QLatin1String("-")) {
            separate = true;
        } else if (name.startsWith(QLatin1Char('>'))) {
            // The marker is part of the translation key, so a translation must keep it as its
            // first character; mid(1) cuts it off after translating. The submenu is a child of the
            // menu and is deleted with it.
            target = new QMenu(text(entry).mid(1), menu);
            // Moves the request from the entries to the submenu. In kEditTransform the leading "-"
            // is thus drawn in the Edit menu before "Transform", not inside the submenu before
            // "rotateLeft".
            separateSubmenu = separate;
            separate = false;
        } else if (name == QLatin1String("<")) {
            // Only now is it known whether the submenu has entries. An empty one is deleted and
            // its waiting separator is never drawn.
            tidy(target);
            if (!target->isEmpty())
                place(menu, target->menuAction(), separateSubmenu);
            else
                delete target;
            target = menu;
        } else if (QAction* action = catalogue.action(name)) {
            // The catalogue wins where both sources know a name.
            place(target, action, separate);
        } else {
            // Only the first action of the list can get the separator, since place() clears the
            // request; the others follow it directly.
            for (QAction* owned : componentActions(window, name))
                place(target, owned, separate);
        }
    }
    tidy(menu);
}

// Ends the building of a menu: it is either put on the bar or deleted, and null is returned for a
// deleted one. The bar does not take ownership, so the menu remains a child of the window it was
// created with. Actions owned elsewhere survive the deletion.
QMenu* addMenu(QMenuBar* bar, const char* title, QMenu* menu)
{
    menu->setTitle(text(title));
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    bar->addMenu(menu);
    return menu;
}

} // namespace

void WindowMenus::build(QMenuBar* bar, ActionCatalogue& catalogue, const Extras& extras, int launchMode,
                        QWidget* window)
{
    bar->setObjectName(QStringLiteral("menuBar"));
    // Linux keeps the bar in the window.
    bar->setNativeMenuBar(false);

    // Any mode other than the plug-in server counts as having a library.
    const bool library = launchMode != IHostAdapter::PluginServer;
    // The plug-in's host has the files: no File menu there.
    if (library) {
        auto* file = new QMenu(window);
        fill(file, kFile, catalogue, window);
        // An explicit role replaces Qt's default, which guesses one from the action's text when it
        // builds a macOS application menu.
        if (QAction* quit = catalogue.action(QStringLiteral("quit")))
            quit->setMenuRole(QAction::QuitRole);
        addMenu(bar, QT_TRANSLATE_NOOP("FilterWindow", "File"), file);
    }

    auto* edit = new QMenu(window);
    fill(edit, kEdit, catalogue, window);
    // The tables are appended in the order the menu shows them. Those starting with "-" open a new
    // group, while kEditPresets has none and continues the group before it.
    if (library)
        fill(edit, kEditLibrary, catalogue, window);
    if (library)
        fill(edit, kEditFiles, catalogue, window);
    fill(edit, kEditPresets, catalogue, window);
    if (library) {
        fill(edit, kEditSettings, catalogue, window);
        fill(edit, kEditTransform, catalogue, window);
    }
    // Only this window's: another window's would act on its images.
    for (const char* identifier : kEditAuto)
        if (QAction* action = ShortcutManager::instance()->actionForWindow(QLatin1String(identifier), window))
            if (action->associatedWidgets().contains(window))
                edit->addAction(action);
    if (library)
        fill(edit, kEditEditors, catalogue, window);
    tidy(edit);
    // A text that mentions settings may be taken for the application's preferences by Qt's guess
    // on macOS; NoRole keeps the command in this menu.
    if (QAction* paste = catalogue.action(QStringLiteral("pasteSettings")))
        paste->setMenuRole(QAction::NoRole);
    // Connected before addMenu(), after which the menu may no longer exist.
    if (extras.nameUndoSteps)
        QObject::connect(edit, &QMenu::aboutToShow, edit, extras.nameUndoSteps);
    addMenu(bar, QT_TRANSLATE_NOOP("FilterWindow", "Edit"), edit);

    auto* windows = new QMenu(window);
    fill(windows, kWindow, catalogue, window);
    // This submenu is added in every launch, even without a callback to fill it, so the Window
    // menu is never empty.
    auto* workspaces = windows->addMenu(text(QT_TRANSLATE_NOOP("FilterWindow", "Workspace")));
    workspaces->setObjectName(QStringLiteral("workspaceSubmenu"));
    // The callback is copied into the lambda because extras is only a reference, and the menu
    // opens long after build() has returned.
    if (extras.fillWorkspaces)
        QObject::connect(workspaces, &QMenu::aboutToShow, workspaces, [workspaces, fillWorkspaces = extras.fillWorkspaces] {
            // Without this each opening would add the workspaces again below those already listed.
            workspaces->clear();
            fillWorkspaces(workspaces);
        });
    // The leading "-" separates these entries from the Workspace submenu, and is not drawn if
    // neither of them exists.
    fill(windows, kWindowEnd, catalogue, window);
    addMenu(bar, QT_TRANSLATE_NOOP("FilterWindow", "Window"), windows);

    auto* help = new QMenu(window);
    // Adds the entry even when its callback is unset; choosing it then does nothing. The callback
    // is captured by copy, so it outlives the extras passed to build().
    auto command = [](QMenu* menu, const char* title, const std::function<void()>& run) {
        QAction* action = menu->addAction(text(title));
        QObject::connect(action, &QAction::triggered, action, [run] {
            if (run)
                run();
        });
        return action;
    };
    command(help, QT_TRANSLATE_NOOP("FilterWindow", "What's New..."), extras.showWhatsNew);
    if (QAction* tutorials = catalogue.action(QStringLiteral("tutorials")))
        help->addAction(tutorials);
    // The outer lambda may hold extras by reference since it runs only within build(). The inner
    // one runs on a click, so it keeps its own copies of the callback and both names.
    auto page = [&extras](QMenu* menu, const char* title, const char* name, const char* event) {
        QAction* action = menu->addAction(text(title));
        const QString pageName = QLatin1String(name);
        const QString eventName = QLatin1String(event);
        QObject::connect(action, &QAction::triggered, action, [open = extras.openHelpPage, pageName, eventName] {
            if (open)
                open(pageName, eventName);
        });
    };
    page(help, QT_TRANSLATE_NOOP("FilterWindow", "Manual"), "manual", "Manual");
    page(help, QT_TRANSLATE_NOOP("FilterWindow", "Keyboard Shortcuts"), "keyboardShortcuts", "Keyboard Shortcuts");
    QMenu* support = help->addMenu(text(QT_TRANSLATE_NOOP("FilterWindow", "Support")));
    page(support, QT_TRANSLATE_NOOP("FilterWindow", "Support Resources"), "support", "Support");
    page(support, QT_TRANSLATE_NOOP("FilterWindow", "Submit a Request"), "supportRequest", "SupportRequest");
    command(support, QT_TRANSLATE_NOOP("FilterWindow", "Crash History"), extras.showCrashHistory);
    // Tested here because command() would otherwise add an entry that does nothing.
    if (extras.checkForUpdates)
        command(help, QT_TRANSLATE_NOOP("FilterWindow", "Check for Updates"), extras.checkForUpdates);
    QAction* about = command(help, QT_TRANSLATE_NOOP("FilterWindow", "About %1..."), extras.showAbout);
    // The name is put in after translating, so a translation can place %1 where its language needs
    // it.
    about->setText(about->text().arg(QStringLiteral("Lumivane")));
    about->setMenuRole(QAction::AboutRole);
    addMenu(bar, QT_TRANSLATE_NOOP("FilterWindow", "Help"), help);
}

QStringList WindowMenus::menuTitles(const QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions())
        if (action->menu())
            titles << action->text();
    return titles;
}

// Compares with the text shown on the bar, so the title has to be the translated one, as
// menuTitles() returns it. Only the first match is read, and an unknown title gives an empty list.
QStringList WindowMenus::entries(const QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions()) {
        if (!action->menu() || action->text() != title)
            continue;
        QStringList texts;
        // Hidden entries are listed too, as visibility is not checked. Submenus are named but not
        // entered: the Transform submenu gives the single text "Transform >" when untranslated.
        for (QAction* entry : action->menu()->actions())
            texts << (entry->isSeparator() ? QStringLiteral("-")
                                           : entry->menu() ? entry->text() + QStringLiteral(" >") : entry->text());
        return texts;
    }
    return {};
}
