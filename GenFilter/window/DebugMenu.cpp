#include "DebugMenu.h"

#include "Analytics.h"
#include "BaseGraphicsApplication.h"
#include "BannerWidget.h"
#include "BackgroundComputation.h"
#include "DebugConsole.h"
#include "DCPPresetManager.h"
#include "DiskCache.h"
#include "ExportProgress.h"
#include "PrintManager.h"
#include "LUTPresetManager.h"
#include "ManagePresetsDialog.h"
#include "WindowPresets.h"
#include "FileSystemWatcher.h"
#include "LumivaneWindow.h"
#include "PreCacheSpeculator.h"
#include "RenderManager.h"
#include "StyleManager.h"
#include "ThumbnailRenderCache.h"
#include "ThumbnailRenderer.h"
#include "GPUAnalytics.h"
#include "GPUBanner.h"
#include "GPUManager.h"
#include "PerformanceBanner.h"
#include "ShortcutManager.h"
#include "FilterWindow.h"
#include "FolderImageComparison.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaCache.h"
#include "SharedSettings.h"
#include "SystemTraceViewer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QThread>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

bool DebugMenu::isWanted()
{
    if (SharedSettings().value(QStringLiteral("FilterWindow/DebugMenu"), false).toBool())
        return true;
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    return app && app->isDebugMenuRequested();
}

DebugMenu* DebugMenu::build(QMenuBar* bar, FilterWindow* window, bool force)
{
    if (!force && !isWanted())
        return nullptr;
    return new DebugMenu(bar, window);
}

DebugMenu::DebugMenu(QMenuBar* bar, FilterWindow* window) : QObject(window), m_window(window)
{
    m_menu = bar->addMenu(QStringLiteral("Debug"));
    m_menu->setObjectName(QStringLiteral("debugMenu"));
    addActionsMenu();
    addAnalyticsMenu();

    QMenu* assets = m_menu->addMenu(QStringLiteral("Cameras, Lenses, Other Assets"));
    addCommand(assets, QStringLiteral("Create Base DCPs"), [this] { m_window->createBaseDCPs(); });
    addCommand(assets, QStringLiteral("Import Camera Profiles"), [this] { m_window->ImportCameraProfiles(); });
    addCommand(assets, QStringLiteral("Check Camera Profiles for Mismatches"),
               [this] { m_window->checkCameraProfileMismatches(); });
    addCommand(assets, QStringLiteral("Import Lens Profiles"), [this] { m_window->ImportLensProfiles(); });
    addCommand(assets, QStringLiteral("Dump Lens Profiles"), [this] { m_window->DumpLensProfiles(); });
    addCommand(assets, QStringLiteral("Package Lens Profiles"), [this] { m_window->PackageLensProfiles(); });
    addCommand(assets, QStringLiteral("Package Camera Profile"), [this] { m_window->PackageCameraProfile(); });
    assets->addSeparator();
    addCommand(assets, QStringLiteral("Show Camera Processing XML"), [this] { m_window->ShowCameraProcessingXML(); });
    addSwitch(assets, QStringLiteral("Show Overlay Editing Options (requires restart)"),
              QStringLiteral("ShowOverlayOptions"), false, FollowAndRestart);
    QAction* strips = assets->addAction(QStringLiteral("Show Strips Panel (requires restart)"));
    strips->setObjectName(QStringLiteral("ShowStripTab"));
    strips->setCheckable(true);
    strips->setChecked(QSettings().value(QStringLiteral("Debug/ShowStripTab"), false).toBool());
    connect(strips, &QAction::triggered, this, [this] { m_window->ToggleShowStripTab(); });
    if (auto* window = qobject_cast<LumivaneWindow*>(m_window)) {
        WindowPresets* presets = window->presets();
        addManageEntry(assets, QStringLiteral("Manage DCP presets"),
                       presets ? presets->managerOf<DCPPresetManager>() : nullptr);
        addManageEntry(assets, QStringLiteral("Manage LUT presets"),
                       presets ? presets->managerOf<LUTPresetManager>() : nullptr);
    }

    QMenu* sandbox = m_menu->addMenu(QStringLiteral("Developer Sandbox"));
    // Bindable (no default key, no category) for a style author at work.
    QAction* reloadStyle = sandbox->addAction(QStringLiteral("Reload Style"));
    if (!ShortcutManager::instance()->addWindowAction(QStringLiteral("reloadStyle"), reloadStyle->text(), {},
                                                      reloadStyle))
        LogToConsole(QStringLiteral("[Warning] - DebugMenu: reloadStyle is taken; Reload Style has no shortcut"));
    connect(reloadStyle, &QAction::triggered, this, [] {
        if (StyleManager* styles = StyleManager::instance())
            styles->reloadStyle();
    });
    addCommand(sandbox, QStringLiteral("WidgetDebug"), [this] { m_window->ShowWidgetDebug(); });
    addCommand(sandbox, QStringLiteral("PresetDebug"), [this] { m_window->ShowPresetDebug(); });
    addCommand(sandbox, QStringLiteral("DockDebug"), [this] { m_window->ShowDockDebug(); });
    addCommand(sandbox, QStringLiteral("Notification Debug"), [this] { m_window->NotificationDebug(); });
    addCommand(sandbox, QStringLiteral("Banner Debug"), [this] {
        if (BannerWidget* banners = m_window->bannerWidget())
            banners->addTestBanner();
    });
    addCommand(sandbox, QStringLiteral("Assert Debug"),
               [] { BackgroundComputation::start(QStringLiteral("AssertDebug"), [](int) {}, {}, {}); });
    addCommand(sandbox, QStringLiteral("Accessibility Debug"), [] { logAccessibilityTree(); });
    addSwitch(sandbox, QStringLiteral("Show Test Panel (requires restart)"), QStringLiteral("ShowTestPanel"), false,
              FollowAndRestart);
    addSwitch(sandbox, QStringLiteral("Toggle extended metadata panel (requires restart)"),
              QStringLiteral("ExtendedMetadataPanel"), false, FlipAndRestart);
    addSwitch(sandbox, QStringLiteral("Toggle C+T debug (requires restart)"), QStringLiteral("CropAndTransform"), false,
              FlipAndRestart);
    QAction* watcherOff = addSwitch(sandbox, QStringLiteral("Disable file system watcher notifications"),
                                    QStringLiteral("FSWatcherNotificationsDisabled"), false, Flip);
    if (std::shared_ptr<Brackenfold::FileSystemWatcher> watcher = m_window->fileSystemWatcher())
        connect(watcherOff, &QAction::triggered, this, [watcher] {
            watcher->setNotificationsDisabled(
                QSettings().value(QStringLiteral("Debug/FSWatcherNotificationsDisabled"), false).toBool());
        });
    addSwitch(sandbox, QStringLiteral("Show Linked Mask Options"), QStringLiteral("ShowLinkedMaskOptions"), false,
              FlipAndRestart);
    addSwitch(sandbox, QStringLiteral("Show Difference Brush"), QStringLiteral("ShowDifferenceBrush"), false,
              FlipAndRestart);

    QMenu* diagnostics = m_menu->addMenu(QStringLiteral("Diagnostics"));
    addCommand(diagnostics, QStringLiteral("Debug Console"), [this] { m_window->ShowDebugConsole(); });
    addCommand(diagnostics, QStringLiteral("Comparitron"), [this] { m_window->showComparitron(); });
    QAction* gpuBanner = addSwitch(diagnostics, QStringLiteral("GPU Banner"), QStringLiteral("GPUBanner"), false, Follow);
    connect(gpuBanner, &QAction::triggered, this, [this](bool on) { showBanner(QStringLiteral("gpuBanner"), on); });
    addSwitch(diagnostics, QStringLiteral("GPU Banner Toolset 1"), QStringLiteral("GPUBannerToolSet1"), false,
              FollowAndRestart);
    QAction* performanceBanner = addSwitch(diagnostics, QStringLiteral("Performance Banner"),
                                           QStringLiteral("PerformanceBanner"), false, Follow);
    connect(performanceBanner, &QAction::triggered, this,
            [this](bool on) { showBanner(QStringLiteral("performanceBanner"), on); });
    addSwitch(diagnostics, QStringLiteral("Alert if Crashed"), QStringLiteral("AlertOnCrash"), false, Flip);
    addCommand(diagnostics, QStringLiteral("Show Current Item's Params"), [this] { m_window->showCurrentItemParams(); });
    QAction* fileCopy =
        addSwitch(diagnostics, QStringLiteral("File Copy Debug"), QStringLiteral("FileCopyDebug"), false, Flip);
    QAction* shortcuts =
        addSwitch(diagnostics, QStringLiteral("Shortcut Debug"), QStringLiteral("ShortcutDebug"), false, Flip);
    // The export progress and the print manager come after the menus: their
    // entries take their places the first time the submenu opens.
    if (auto* assembled = qobject_cast<LumivaneWindow*>(m_window))
        connect(diagnostics, &QMenu::aboutToShow, this, [this, assembled, diagnostics, fileCopy, shortcuts] {
            if (m_lateEntriesPlaced)
                return;
            m_lateEntriesPlaced = true;
            if (std::shared_ptr<ExportProgress> progress = assembled->exportProgress())
                if (QAction* timing = progress->timeExportsAction())
                    diagnostics->insertAction(fileCopy, timing);
            if (PrintManager* print = assembled->printManager()) {
                auto* printDebug = new QAction(QStringLiteral("Print Debug"), diagnostics);
                printDebug->setCheckable(true);
                printDebug->setChecked(print->isPrintDebug());
                connect(printDebug, &QAction::toggled, print, [print](bool on) { print->setPrintDebug(on); });
                diagnostics->insertAction(shortcuts, printDebug);
            }
        });
    addCommand(diagnostics, QStringLiteral("OpenCV Debug"), [this] { m_window->openCVDebug(); });
    QAction* keystrokes = diagnostics->addAction(QStringLiteral("Log Keystrokes"));
    keystrokes->setCheckable(true);
    const bool logging = QSettings().value(QStringLiteral("Debug/LogKeystrokes"), false).toBool();
    m_window->setKeystrokeLog(logging, FilterWindow::defaultKeystrokeLogPath());
    keystrokes->setChecked(logging);
    connect(keystrokes, &QAction::triggered, this, [this] {
        const bool on = !m_window->logsKeystrokes();
        m_window->setKeystrokeLog(on, FilterWindow::defaultKeystrokeLogPath());
        QSettings().setValue(QStringLiteral("Debug/LogKeystrokes"), on);
    });
    // Made on first use: nothing else would ever make it in a run without
    // the GPU banner.
    addCommand(diagnostics, QStringLiteral("Show System Trace"), [] { SystemTraceViewer::instance()->show(); });

    addRenderingMenu();
    addCommand(m_menu, QStringLiteral("Clear Debug Settings"), [this] {
        if (BaseGraphicsApplication* app = BaseGraphicsApplication::app()) {
            app->requestShutdownCleaning();
            app->requestDebugSettingsCleaning();
        }
        m_window->onRestartRequired();
    });
}

void DebugMenu::addActionsMenu()
{
    m_actions = m_menu->addMenu(QStringLiteral("Actions"));
    addCommand(m_actions, QStringLiteral("Shutdown Cleaner"), [this] {
        if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
            app->requestShutdownCleaning();
        m_window->onRestartRequired();
    });
    addCommand(m_actions, QStringLiteral("Clear Thumbnail Cache"), [this] {
        clearThumbnailCache();
        LvMessageBox::information(m_window, QStringLiteral("Thumbnail Cache Cleared"),
                                  QStringLiteral("Thumbnail Cache Cleared"));
    });
    addCommand(m_actions, QStringLiteral("Clear RAM Cache"), [this] {
        MediaCache::instance()->clearRamCache();
        clearThumbnailCache();
        LvMessageBox::information(m_window, QStringLiteral("RAM Cache Cleared"), QStringLiteral("RAM Cache Cleared"));
    });
    addCommand(m_actions, QStringLiteral("Clear Updater"), [this] {
        QSettings().remove(QStringLiteral("Updater"));
        LvMessageBox::information(m_window, QStringLiteral("Updater Cleared"), QStringLiteral("Updater Cleared"));
    });
    addCommand(m_actions, QStringLiteral("Reset GPU AutoDetect"), [this] {
        m_window->gpuManager()->resetAutoDetect();
        GPUAnalytics::resetReport();
        LvMessageBox::information(m_window, QStringLiteral("GPU AutoDetect Reset"),
                                  QStringLiteral("GPU AutoDetect Reset"));
    });
    addCommand(m_actions, QStringLiteral("Force GPUAnalytics"), [this] {
        forceGpuAnalytics();
        LvMessageBox::information(m_window, QStringLiteral("GPUAnalytics"), QStringLiteral("GPUAnalytics done"));
    });
    addCommand(m_actions, QStringLiteral("Remove All Bookmarks"), [this] { m_window->removeAllBookmarks(); });
    addCommand(m_actions, QStringLiteral("Long Background Task"), [] {
        BackgroundComputation::start(
            QStringLiteral("LongBackgroundTask"), [](int) { QThread::sleep(60); }, {}, {}, 0);
    });
    addCommand(m_actions, QStringLiteral("Force Settings Migration"), [this] {
        QSettings().setValue(QStringLiteral("SharedSettings/ForceMigration"), true);
        m_window->onRestartRequired();
    });
    addCommand(m_actions, QStringLiteral("Run Init2Test"), [this] {
        BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        if (!app) {
            LogToConsole(QStringLiteral("[Warning] - DebugMenu: no application to run the start-up timing test"));
            return;
        }
        app->setInit2TestRecord(QStringLiteral("12"));
        app->requestRestart();
        m_window->close();
    });
    addCommand(m_actions, QStringLiteral("Compare Images"), [this] { doImageComparison(m_window); });
}

void DebugMenu::forceGpuAnalytics()
{
    GPUManager* gpu = m_window->gpuManager();
    Analytics* analytics = Analytics::instance();
    if (!analytics || !analytics->isOptedOut()) {
        GPUAnalytics::reportGPU(gpu, true);
        return;
    }
    // Tracking is off: a session that may send is opened for this report
    // alone, then the usual one comes back.
    const auto restart = [this](bool optOut) {
        Analytics::stopInstance();
        Analytics::destroyInstance();
        Analytics::create();
        Analytics::startInstance(m_window, optOut, GPUManager::systemDiagnostics());
    };
    restart(false);
    GPUAnalytics::reportGPU(gpu, true);
    restart(!SharedSettings().value(QStringLiteral("FilterDialog/AnalyticsEnabled"), false).toBool());
}

void DebugMenu::addRenderingMenu()
{
    m_rendering = m_menu->addMenu(QStringLiteral("Rendering"));
    addCommand(m_rendering, QStringLiteral("Clear RAM Cache"), [this] {
        MediaCache::instance()->clearRamCache();
        clearThumbnailCache();
    });
    addCommand(m_rendering, QStringLiteral("Clear Raster Cache"), [this] { m_window->clearRasterFromCache(); });
    // Only a run that shows this menu hands the stored switch to the cache.
    QAction* renderOnly = addSwitch(m_rendering, QStringLiteral("Render Only Preview && Export"),
                                    QStringLiteral("renderOnlyPreviewAndExport"), false, Flip);
    MediaCache::instance()->setRenderOnlyPreviewAndExport(renderOnly->isChecked());
    connect(renderOnly, &QAction::triggered, this, [renderOnly] {
        MediaCache* cache = MediaCache::instance();
        cache->setRenderOnlyPreviewAndExport(!cache->renderOnlyPreviewAndExport());
        // The cache's flag is the one kept: the GPU banner may have changed
        // it since the setting was read.
        const bool only = cache->renderOnlyPreviewAndExport();
        QSettings settings;
        settings.setValue(QStringLiteral("Debug/renderOnlyPreviewAndExport"), only);
        settings.sync();
        renderOnly->setChecked(only);
    });
    QAction* profile = m_rendering->addAction(QStringLiteral("Profile RenderStage"));
    profile->setObjectName(QStringLiteral("ProfileRenderStage"));
    profile->setCheckable(true);
    profile->setChecked(QSettings().value(QStringLiteral("Debug/ProfileRenderStage"), false).toBool());
    connect(profile, &QAction::triggered, this, [this] { m_window->ToggleRenderStageProfiler(); });
    addCommand(m_rendering, QStringLiteral("Force compress and decompress"),
               [this] { m_window->forceCompressAndDecompress(); });
    addSwitch(m_rendering, QStringLiteral("Show MediaCache Status"), QStringLiteral("ShowMediaCacheStatus"), false,
              Flip);
    QAction* mark = m_rendering->addAction(QStringLiteral("Mark Images from Embedded Thumbnail"));
    mark->setCheckable(true);
    mark->setChecked(MediaCache::instance()->markImagesFromThumbnails());
    connect(mark, &QAction::triggered, this, [] { MediaCache::instance()->toggleMarkImagesFromThumbnails(); });
    QAction* global = m_rendering->addAction(QStringLiteral("Global Allow From Embedded Thumbnails"));
    global->setCheckable(true);
    global->setChecked(MediaCache::instance()->globalAllowFromThumbnails());
    connect(global, &QAction::triggered, this, [] { MediaCache::instance()->toggleGlobalAllowFromThumbnails(); });
    QAction* disk = m_rendering->addAction(QStringLiteral("Use Disk Cache"));
    disk->setCheckable(true);
    disk->setChecked(DiskCache::instance() && DiskCache::instance()->isWorking());
    connect(disk, &QAction::triggered, this, [](bool on) {
        if (DiskCache* cache = DiskCache::instance())
            cache->setGlobalAllowDiskCache(on);
    });
    if (auto* window = qobject_cast<LumivaneWindow*>(m_window)) {
        if (RenderManager* renders = window->renderManager()) {
            QAction* enabled = m_rendering->addAction(QStringLiteral("RenderManager Enabled"));
            enabled->setCheckable(true);
            enabled->setChecked(renders->isEnabled());
            connect(enabled, &QAction::triggered, renders, [renders](bool on) { renders->setEnabled(on); });
        }
        // The speculator comes with the preview's services, after the menus.
        QAction* speculation = m_rendering->addAction(QStringLiteral("PreCache Speculation"));
        speculation->setCheckable(true);
        const auto follow = [window, speculation] {
            PreCacheSpeculator* speculator = window->preCacheSpeculator();
            speculation->setEnabled(speculator != nullptr);
            speculation->setChecked(speculator && speculator->isEnabled());
        };
        follow();
        connect(m_rendering, &QMenu::aboutToShow, speculation, follow);
        connect(speculation, &QAction::triggered, this, [this, follow] {
            m_window->TogglePreCacheSpeculation();
            follow();
        });
    }
    addSwitch(m_rendering, QStringLiteral("CPFC Renderer Enabled"), QStringLiteral("FileRendererEnabled"), true, Follow);
    addThreadCount(m_rendering);
}

void DebugMenu::addManageEntry(QMenu* menu, const QString& text, PresetManager* manager)
{
    if (!manager)
        return;
    QPointer<PresetManager> guarded(manager);
    addCommand(menu, text, [this, guarded] {
        if (!guarded)
            return;
        ManagePresetsDialog dialog(m_window);
        dialog.setPresetManager(guarded);
        dialog.exec();
    });
}

void DebugMenu::clearThumbnailCache()
{
    for (ThumbnailRenderer* renderer : m_window->findChildren<ThumbnailRenderer*>())
        if (ThumbnailRenderCache* cache = renderer->renderCache())
            cache->clear();
}

// Every accessible object of the application, depth first, as a dotted path
// of names with its role and description, on Qt's debug stream.
void DebugMenu::logAccessibilityTree()
{
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(qApp);
    std::function<void(QAccessibleInterface*, const QString&)> visit = [&visit](QAccessibleInterface* node,
                                                                              const QString& prefix) {
        if (!node)
            return;
        const QString path = prefix + QLatin1Char('.') + node->text(QAccessible::Name);
        qDebug() << path << node->role() << node->text(QAccessible::Description);
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i), path);
    };
    visit(root, QString());
}

void DebugMenu::addAnalyticsMenu()
{
    QMenu* analytics = m_menu->addMenu(QStringLiteral("Analytics"));
    addCommand(analytics, QStringLiteral("Get Revulytics State"), [this] {
        QString state;
        if (Analytics* recorder = Analytics::instance())
            recorder->stateDescription(state);
        LvMessageBox::information(m_window, QStringLiteral("State"), state);
    });
    addCommand(analytics, QStringLiteral("Force Revulytics Sync"), [this] {
        Analytics* recorder = Analytics::instance();
        QString message = QStringLiteral("No usage recorder");
        if (recorder && recorder->sync(message))
            LvMessageBox::information(m_window, QStringLiteral("Sync Success"), message);
        else
            LvMessageBox::warning(m_window, QStringLiteral("Sync Failure"), message);
    });
    addCommand(analytics, QStringLiteral("Check ReachOut Manual Campaigns"), [this] {
        Analytics* recorder = Analytics::instance();
        int count = -1;
        QString message = QStringLiteral("No usage recorder");
        if (!recorder || !recorder->checkForReachOut(count, message))
            LvMessageBox::warning(m_window, QStringLiteral("ReachOut Failed"), message);
        else if (count < 1)
            LvMessageBox::information(m_window, QStringLiteral("No ReachOut Messages"),
                                      QStringLiteral("No ReachOut Messages"));
        else
            LvMessageBox::information(m_window, QStringLiteral("ReachOut Message"), message);
    });
}

void DebugMenu::addCommand(QMenu* menu, const QString& text, std::function<void()> run)
{
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, std::move(run));
}

QAction* DebugMenu::addSwitch(QMenu* menu, const QString& text, const QString& key, bool byDefault,
                              Reaction reaction)
{
    const QString stored = QStringLiteral("Debug/") + key;
    QAction* action = menu->addAction(text);
    action->setObjectName(key);
    action->setCheckable(true);
    action->setChecked(QSettings().value(stored, byDefault).toBool());
    connect(action, &QAction::triggered, this, [this, action, stored, byDefault, reaction] {
        QSettings settings;
        if (reaction == Flip || reaction == FlipAndRestart)
            settings.setValue(stored, !settings.value(stored, byDefault).toBool());
        else
            settings.setValue(stored, action->isChecked());
        settings.sync();
        if (reaction == FollowAndRestart || reaction == FlipAndRestart)
            m_window->onRestartRequired();
    });
    return action;
}

// The banner is made the first time it is switched on, then only shown or
// hidden.
void DebugMenu::showBanner(const QString& name, bool on)
{
    BannerWidget* banners = m_window->bannerWidget();
    if (!banners)
        return;
    Banner* banner = banners->banner(name);
    if (!banner && on) {
        if (name == QLatin1String("gpuBanner"))
            banner = new GPUBanner(m_window->gpuManager(), m_rendering);
        else
            banner = new PerformanceBanner(m_window->isStandaloneLaunch(), m_actions);
        banners->addBanner(banner);
    }
    if (banner)
        banner->setBannerShown(on);
}

void DebugMenu::addThreadCount(QMenu* rendering)
{
    QMenu* threads = rendering->addMenu(QStringLiteral("Thread Count"));
    auto* group = new QActionGroup(threads);
    group->setExclusive(true);
    const int stored = QSettings().value(QStringLiteral("Debug/threadCount"), 0).toInt();
    for (int count = 0; count <= MostThreads; ++count) {
        QAction* action = threads->addAction(count == 0 ? QStringLiteral("Ideal") : QString::number(count));
        action->setCheckable(true);
        action->setData(count);
        action->setChecked(count == stored);
        group->addAction(action);
    }
    if (stored < 0 || stored > MostThreads)
        LogToConsole(QStringLiteral("DebugMenu: the stored thread count %1 is none the menu offers").arg(stored));
    connect(group, &QActionGroup::triggered, this, [](QAction* chosen) {
        QSettings().setValue(QStringLiteral("Debug/threadCount"), chosen->data().toInt());
        MediaCache::renderThreadCount(true);
    });
}
