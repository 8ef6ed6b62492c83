#include "DebugMenu.h"

#include "Analytics.h"
#include "BaseGraphicsApplication.h"
#include "BannerWidget.h"
#include "DebugConsole.h"
#include "GPUBanner.h"
#include "PerformanceBanner.h"
#include "FilterWindow.h"
#include "FolderImageComparison.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaCache.h"
#include "SharedSettings.h"
#include "SystemTraceViewer.h"
#include "WidgetDebug.h"

#include <QAction>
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
    m_actions = m_menu->addMenu(QStringLiteral("Actions"));
    addCommand(m_actions, QStringLiteral("Clear RAM Cache"), [this] {
        MediaCache::instance()->clearRamCache();
        LvMessageBox::information(m_window, QStringLiteral("RAM Cache Cleared"), QStringLiteral("RAM Cache Cleared"));
    });
    addCommand(m_actions, QStringLiteral("Force Settings Migration"), [this] {
        QSettings().setValue(QStringLiteral("SharedSettings/ForceMigration"), true);
        m_window->onRestartRequired();
    });
    addCommand(m_actions, QStringLiteral("Compare Images"), [this] { doImageComparison(m_window); });

    addAnalyticsMenu();

    QMenu* assets = m_menu->addMenu(QStringLiteral("Cameras, Lenses, Other Assets"));
    assets->addSeparator();
    addCommand(assets, QStringLiteral("Show Camera Processing XML"), [this] { m_window->ShowCameraProcessingXML(); });
    addSwitch(assets, QStringLiteral("Show Overlay Editing Options (requires restart)"),
              QStringLiteral("ShowOverlayOptions"), false, FollowAndRestart);
    addSwitch(assets, QStringLiteral("Show Strips Panel (requires restart)"), QStringLiteral("ShowStripTab"), false,
              FlipAndRestart);

    QMenu* sandbox = m_menu->addMenu(QStringLiteral("Developer Sandbox"));
    addCommand(sandbox, QStringLiteral("WidgetDebug"), [] {
        WidgetDebug sampler;
        sampler.exec();
    });
    addCommand(sandbox, QStringLiteral("Banner Debug"), [this] {
        if (BannerWidget* banners = m_window->bannerWidget())
            banners->addTestBanner();
    });
    addSwitch(sandbox, QStringLiteral("Show Test Panel (requires restart)"), QStringLiteral("ShowTestPanel"), false,
              FollowAndRestart);
    addSwitch(sandbox, QStringLiteral("Toggle extended metadata panel (requires restart)"),
              QStringLiteral("ExtendedMetadataPanel"), false, FlipAndRestart);
    addSwitch(sandbox, QStringLiteral("Toggle C+T debug (requires restart)"), QStringLiteral("CropAndTransform"), false,
              FlipAndRestart);
    addSwitch(sandbox, QStringLiteral("Show Linked Mask Options"), QStringLiteral("ShowLinkedMaskOptions"), false,
              FlipAndRestart);
    addSwitch(sandbox, QStringLiteral("Show Difference Brush"), QStringLiteral("ShowDifferenceBrush"), false,
              FlipAndRestart);

    QMenu* diagnostics = m_menu->addMenu(QStringLiteral("Diagnostics"));
    addCommand(diagnostics, QStringLiteral("Debug Console"), [] { DebugConsole::showConsole(false, false); });
    addCommand(diagnostics, QStringLiteral("Comparitron"), [this] { m_window->showComparitron(); });
    QAction* gpuBanner = addSwitch(diagnostics, QStringLiteral("GPU Banner"), QStringLiteral("GPUBanner"), false, Follow);
    connect(gpuBanner, &QAction::triggered, this, [this](bool on) { showBanner(QStringLiteral("gpuBanner"), on); });
    addSwitch(diagnostics, QStringLiteral("GPU Banner Toolset 1"), QStringLiteral("GPUBannerToolSet1"), false,
              FollowAndRestart);
    QAction* performanceBanner = addSwitch(diagnostics, QStringLiteral("Performance Banner"),
                                           QStringLiteral("PerformanceBanner"), false, Follow);
    connect(performanceBanner, &QAction::triggered, this,
            [this](bool on) { showBanner(QStringLiteral("performanceBanner"), on); });
    addCommand(diagnostics, QStringLiteral("Show Current Item's Params"), [this] { m_window->showCurrentItemParams(); });
    addSwitch(diagnostics, QStringLiteral("Alert if Crashed"), QStringLiteral("AlertOnCrash"), false, Flip);
    addSwitch(diagnostics, QStringLiteral("File Copy Debug"), QStringLiteral("FileCopyDebug"), false, Flip);
    addSwitch(diagnostics, QStringLiteral("Shortcut Debug"), QStringLiteral("ShortcutDebug"), false, Flip);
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

    m_rendering = m_menu->addMenu(QStringLiteral("Rendering"));
    addCommand(m_rendering, QStringLiteral("Clear Raster Cache"), [this] { m_window->clearRasterFromCache(); });
    addSwitch(m_rendering, QStringLiteral("Profile RenderStage"), QStringLiteral("ProfileRenderStage"), false, Flip);
    addCommand(m_rendering, QStringLiteral("Force compress and decompress"),
               [this] { m_window->forceCompressAndDecompress(); });
    addSwitch(m_rendering, QStringLiteral("Show MediaCache Status"), QStringLiteral("ShowMediaCacheStatus"), false,
              Flip);
    QAction* global = m_rendering->addAction(QStringLiteral("Global Allow From Embedded Thumbnails"));
    global->setCheckable(true);
    global->setChecked(MediaCache::instance()->globalAllowFromThumbnails());
    connect(global, &QAction::triggered, this, [] { MediaCache::instance()->toggleGlobalAllowFromThumbnails(); });
    addSwitch(m_rendering, QStringLiteral("CPFC Renderer Enabled"), QStringLiteral("FileRendererEnabled"), true, Follow);
    addThreadCount(m_rendering);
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
            banner = new GPUBanner(m_window->gpuManager());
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
