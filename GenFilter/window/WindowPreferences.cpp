/*
 * Joins a main window to its preferences dialog in two steps. Construction makes the dialog's
 * manager and registers a builder callback for each page of this launch that has one. addCommand()
 * comes later, because it searches the menu bar and the panel docks, which have to be there by
 * then. The menu command and the workspace action both lead to showPreferences(), while the GPU
 * banner gets a dialog of its own. Page identifiers serve as untranslated keys, and only the
 * labels depend on the language.
 */
#include "WindowPreferences.h"

#include "BaseGraphicsApplication.h"
#include "GPUBanner.h"
#include "GPUOptions.h"
#include "LogToConsole.h"
#include "LumivaneWindow.h"
#include "PanelMaster.h"
#include "PreferencePanes.h"
#include "PreferencesManager.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// Finds the menu by its translated title, so it matches only when the menu was titled with the
// same translation; a title with a mnemonic, such as "&Edit", does not match "Edit". Returns null
// when no menu fits.
QMenu* editMenu(QMainWindow* window)
{
    const QString title = QCoreApplication::translate("FilterWindow", "Edit");
    for (QAction* action : window->menuBar()->actions()) {
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

WindowPreferences::WindowPreferences(QMainWindow* window, int launchMode, bool standalone)
    : QObject(window), window_(window), manager_(new PreferencesManager(this))
{
    manager_->setParentWidget(window);
    manager_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                             | Qt::WindowCloseButtonHint);
    manager_->setRestartQuery([] {
        BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        return app && app->isRestartRequested();
    });
    registerPreferencesPanes(*manager_, launchMode, standalone, window);
    connect(manager_, &PreferencesManager::restartRequested, window, &QWidget::close);
}

void WindowPreferences::addCommand()
{
    if (command_)
        return;
    QMainWindow* window = window_;
    const QString text = QCoreApplication::translate("FilterWindow", "Preferences...");
    ShortcutManager* shortcuts = ShortcutManager::instance();
    command_ = shortcuts->addWindowAction(QStringLiteral("preferences"), text, { QKeySequence(Qt::CTRL | Qt::Key_Comma) },
                                          new QAction(text, window));
    // command_ is still null on this path, so a later call tries again instead of stopping at the
    // guard above.
    if (!command_) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: the command \"preferences\" has no action: its "
                                    "identifier is taken"));
        return;
    }
    command_->setMenuRole(QAction::PreferencesRole);
    shortcuts->setDefaultCategory(QStringLiteral("preferences"),
                                  { QCoreApplication::translate("FilterWindow", "Navigating") });
    // Adding the action to the window as well keeps its shortcut working when there is no Edit
    // menu to hold it.
    window->addAction(command_);
    connect(command_, &QAction::triggered, manager_, [this] { manager_->showPreferences(QString()); });
    if (QMenu* edit = editMenu(window)) {
        edit->addAction(command_);
    } else {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no Edit menu; \"Preferences...\" is only a key"));
    }
    // "Customize Workspaces..." of the panel docks opens the layout page.
    auto* lumivane = qobject_cast<LumivaneWindow*>(window);
    if (PanelMaster* panels = lumivane ? lumivane->panelMaster() : nullptr)
        if (QAction* customize = panels->customizeWorkspacesAction())
            connect(customize, &QAction::triggered, manager_,
                    [this] { manager_->showPreferences(QStringLiteral("Workspaces")); });
    // The GPU debug banner's "Options".
    QPointer<QMainWindow> owner = window;
    // The callback is handed to a static setter and can outlive the window; the QPointer then
    // gives null and the dialog is made without an owner.
    GPUBanner::setOptionsDialog([owner](GPUManager* manager) {
        GPUOptions options(manager, owner);
        options.exec();
    });
}

void WindowPreferences::registerPreferencesPanes(PreferencesManager& manager, int launchMode, bool standalone,
                                                 QObject* window)
{
    QStringList missing;
    // Null for a window of another class and for the default null argument; the builders then
    // return no page. Being a QPointer, it also turns null if the window is destroyed before a
    // builder runs.
    QPointer<LumivaneWindow> lumivane = qobject_cast<LumivaneWindow*>(window);
    for (const PreferencePanes::Pane& pane : PreferencePanes::forLaunch(launchMode, standalone)) {
        if (!LumivaneWindow::hasPreferencesPaneBuilder(pane.identifier)) {
            missing << pane.identifier;
            continue;
        }
        // "GPU" and "DNG" are names, not words to translate.
        const bool asIs = pane.identifier == QLatin1String("GPU") || pane.identifier == QLatin1String("DNG");
        // The identifier doubles as the source text of the translation. The key passed beside the
        // label stays untranslated, so showPreferences("Workspaces") names the same page whatever
        // the language.
        const QString label = asIs ? pane.identifier
                                   : QCoreApplication::translate("FilterWindow", pane.identifier.toUtf8().constData());
        const QString name = pane.identifier;
        manager.registerPane(name, label, pane.number,
                             [name, lumivane] { return lumivane ? lumivane->createPreferencesPane(name) : nullptr; });
    }
    if (!missing.isEmpty())
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: preference pages not built yet, not registered: %1")
                         .arg(missing.join(QStringLiteral(", "))));
}
