/*
 * Gives a main window its preferences dialog and the command that opens it. The constructor sets
 * up the manager, registers the pages this launch offers, then adds the command to the shortcut
 * manager, the window and the Edit menu. Registration hands over only a factory for each page;
 * createPane() builds the page from its identifier when the manager calls that factory. The Edit
 * menu is looked up once, so it must exist before this object is made.
 */
#include "WindowPreferences.h"

#include "BaseGraphicsApplication.h"
#include "DNGConverter.h"
#include "DNGPreferences.h"
#include "GeneralPreferences.h"
#include "IHostAdapter.h"
#include "LumivaneWindow.h"
#include "TipManager.h"
#include "LogToConsole.h"
#include "PreferencePanes.h"
#include "PerformancePreferences.h"
#include "PreferencesManager.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ShortcutsPreferences.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// The pages whose class is built.
const QStringList& builtPanes()
{
    // Untranslated identifiers, spelled exactly as createPane() compares them. A name listed here
    // without a branch there would be registered with a factory that returns null.
    static const QStringList names{ QStringLiteral("General"), QStringLiteral("Performance"),
                                    QStringLiteral("Shortcuts"), QStringLiteral("DNG"),
                                    QStringLiteral("Camera Presets") };
    return names;
}

// Without an application object or adapter the launch fields keep their defaults; the two
// callbacks are set either way.
GeneralPreferences::Launch launchFacts(QObject* window)
{
    GeneralPreferences::Launch launch;
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    if (IHostAdapter* adapter = app ? app->hostAdapter() : nullptr) {
        launch.launchMode = adapter->launchMode();
        launch.standalone = adapter->isStandalone();
        launch.outputOnNewLayerAvailable = adapter->outputOnNewLayerAvailable();
        launch.parentApplicationName = adapter->launcherName();
        launch.launchedFromKnownLauncher =
            !launch.parentApplicationName.isEmpty() && adapter->launchedFromKnownLauncher(launch.parentApplicationName);
    }
    // The application is looked up when the callback runs, not captured, so a page that outlasts
    // it calls nothing.
    launch.requestRestart = [] {
        if (BaseGraphicsApplication* running = BaseGraphicsApplication::app())
            running->requestRestart();
    };
    // Null from the start for another kind of window, and cleared by QPointer when the window is
    // destroyed; the callback then does nothing.
    QPointer<LumivaneWindow> lumivane = qobject_cast<LumivaneWindow*>(window);
    launch.showAllTips = [lumivane] {
        if (lumivane && lumivane->tipManager())
            lumivane->tipManager()->setShowAllTips(true);
    };
    return launch;
}

// Returns null for an unknown name and for a page that lacks what it works on: "DNG" without a
// window, "Camera Presets" without a LumivaneWindow.
PreferencesPane* createPane(const QString& name, QObject* window)
{
    if (name == QLatin1String("General")) {
        auto* page = new GeneralPreferences(launchFacts(window));
        // The shared settings live in the user folder: they follow it at once.
        // The window's other listeners (presets, tips, history) are wired by
        // the window itself.
        QObject::connect(page, &GeneralPreferences::UserFolderPathChanged, [] { SharedSettings::updateFilePath(); });
        return page;
    }
    if (name == QLatin1String("DNG")) {
        // The window's converter; one per window, made with its preferences.
        DNGConverter* converter = window ? window->findChild<DNGConverter*>() : nullptr;
        // Made as the window's child, so the findChild() above finds this same converter the next
        // time the page is built.
        if (!converter && window)
            converter = new DNGConverter(window);
        return converter ? new DNGPreferences(converter) : nullptr;
    }
    if (auto* lumivane = qobject_cast<LumivaneWindow*>(window); name == QLatin1String("Camera Presets"))
        return lumivane ? lumivane->createCameraPresetsPane() : nullptr;
    if (name == QLatin1String("Performance"))
        return new PerformancePreferences;
    if (name == QLatin1String("Shortcuts"))
        return new ShortcutsPreferences(ShortcutManager::instance());
    return nullptr;
}

// Compares whole titles, so the menu must be titled with the same translation; a mnemonic such as
// "&Edit" would not match.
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
    : QObject(window), manager_(new PreferencesManager(this))
{
    manager_->setParentWidget(window);
    manager_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                             | Qt::WindowCloseButtonHint);
    manager_->setRestartQuery([] {
        BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        return app && app->isRestartRequested();
    });
    registerPreferencesPanes(*manager_, launchMode, standalone, window);
    // close() sends the window a close event, which the window may still refuse.
    connect(manager_, &PreferencesManager::restartRequested, window, &QWidget::close);

    const QString text = QCoreApplication::translate("FilterWindow", "Preferences\u2026");
    ShortcutManager* shortcuts = ShortcutManager::instance();
    command_ = shortcuts->addAction(QStringLiteral("preferences"), text, QKeySequence(Qt::CTRL | Qt::Key_Comma),
                                    new QAction(text, window));
    // The pages are registered by now, but command_ stays null and nothing in the window opens
    // them.
    if (!command_) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: the command \"preferences\" has no action: its "
                                    "identifier is taken"));
        return;
    }
    command_->setMenuRole(QAction::PreferencesRole);
    shortcuts->setDefaultCategory(QStringLiteral("preferences"),
                                  { QCoreApplication::translate("FilterWindow", "Tools") });
    // The window holds the action itself, so its key works even when no Edit menu is found below.
    window->addAction(command_);
    connect(command_, &QAction::triggered, manager_, [this] { manager_->showPreferences(QString()); });
    if (QMenu* edit = editMenu(window)) {
        edit->addSeparator();
        edit->addAction(command_);
    } else {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no Edit menu; \"Preferences\u2026\" is only a key"));
    }
}

// Pages not in builtPanes() are skipped and named together in one log line. Given "General", "GPU"
// and "DNG", it registers the first and last and logs "GPU".
void WindowPreferences::registerPreferencesPanes(PreferencesManager& manager, int launchMode, bool standalone,
                                                 QObject* window)
{
    QStringList missing;
    for (const PreferencePanes::Pane& pane : PreferencePanes::forLaunch(launchMode, standalone)) {
        if (!builtPanes().contains(pane.identifier)) {
            missing << pane.identifier;
            continue;
        }
        // "GPU" and "DNG" are names, not words to translate.
        const bool asIs = pane.identifier == QLatin1String("GPU") || pane.identifier == QLatin1String("DNG");
        // The identifier doubles as the source text: "Camera Presets" is looked up under
        // "FilterWindow" and shown unchanged when it has no translation.
        const QString label = asIs ? pane.identifier
                                   : QCoreApplication::translate("FilterWindow", pane.identifier.toUtf8().constData());
        const QString name = pane.identifier;
        // The factory runs after this loop, so it keeps its own copy of the name; window is a
        // plain pointer and must outlive the factory's use.
        manager.registerPane(name, label, pane.number, [name, window] { return createPane(name, window); });
    }
    if (!missing.isEmpty())
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: preference pages not built yet, not registered: %1")
                         .arg(missing.join(QStringLiteral(", "))));
}
