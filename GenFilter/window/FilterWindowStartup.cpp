// The window's two start-up stages: Init before the window is shown, Init2
// from the event loop once it is. Steps over components the program does not
// have yet are passed over with one log line each, never in silence.
#include "FilterWindow.h"

#include "BFDebugUtil.h"
#include "BaseGraphicsApplication.h"
#include "CameraProfileManager.h"
#include "DBManager.h"
#include "DiskArrivalHelper.h"
#include "DiskCache.h"
#include "FileManager.h"
#include "FileOpKind.h"
#include "FileSystemWatcher.h"
#include "IHostAdapter.h"
#include "LensProfileManager.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaCache.h"
#include "MediaItemInspector.h"
#include "MediaItemsModel.h"
#include "MediaItemsPool.h"
#include "NotificationManager.h"
#include "ProcessLifecycle.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "PastePreviousManager.h"
#include "ScanningStatus.h"
#include "SecondaryWindow.h"
#include "SharedSettings.h"
#include "SidecarUpdater.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

IHostAdapter* hostAdapter()
{
    auto* app = BaseGraphicsApplication::app();
    return app ? app->hostAdapter() : nullptr;
}

// A timing test asking for more runs than this is no real request.
constexpr int kMostInit2TestRuns = 100;

} // namespace

void FilterWindow::passOver(const QString& step, const QString& component)
{
    if (m_skippedSteps.contains(step))
        return;
    m_skippedSteps << step;
    LogToConsole(QStringLiteral("[Warning] - FilterWindow: start-up step \"%1\" passed over: %2 is not built yet")
                     .arg(step, component));
}

bool FilterWindow::profilesChanged(const std::function<bool()>& cameras, const std::function<bool()>& lenses)
{
    // Lens profiles added since the last run must be there in this run,
    // whatever the camera profiles did.
    const bool camerasChanged = cameras && cameras();
    const bool lensesChanged = lenses && lenses();
    return camerasChanged || lensesChanged;
}

void FilterWindow::refreshProfiles()
{
    auto* app = BaseGraphicsApplication::app();
    CameraProfileManager* cameras = app ? app->cameraProfileManager() : nullptr;
    LensProfileManager* lenses = app ? app->lensProfileManager() : nullptr;
    if (!cameras && !lenses)
        return;
    // Both checks read the databases and list the user's folders: off this
    // thread, once the camera profiles have loaded.
    // Until the check answers, nothing an earlier run cached is served: it
    // may have been made with the profiles that changed. The hold ends with
    // the answer, or with the window when it goes before one.
    auto hold = std::make_shared<std::unique_ptr<DiskCache::ReadHold>>(std::make_unique<DiskCache::ReadHold>());
    auto changed = std::make_shared<bool>(false);
    auto check = [cameras, lenses, changed] {
        *changed = profilesChanged(cameras ? std::function<bool()>([cameras] { return cameras->checkForProfileChanges(); })
                                           : std::function<bool()>(),
                                   lenses ? std::function<bool()>([lenses] { return lenses->lensProfilesChanged(); })
                                          : std::function<bool()>());
    };
    auto clear = [changed, hold] {
        if (*changed) {
            logStartupTiming("FilterWindow::Init clearDiskCAche");
            DiskCache::clearDiskCAche();
        }
        hold->reset();
    };
    if (cameras) {
        cameras->whenLoadedLookUp(this, check, clear);
        return;
    }
    auto* checked = new QFutureWatcher<void>(this);
    connect(checked, &QFutureWatcherBase::finished, this, [checked, clear] {
        checked->deleteLater();
        clear();
    });
    checked->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), check));
}

void FilterWindow::inspectItemsOnceProfilesLoad(CameraProfileManager* cameras)
{
    // Items read before the camera profiles changed are read again. The
    // inspector is there at once and holds what the pool loads until the
    // databases' checksums are known.
    auto* inspector = new MediaItemInspector(this);
    // The model hands it to its pool; a model over images a host handed
    // over (the lite model) takes none.
    if (!m_model->acceptsItemsWatcher(inspector)) {
        delete inspector;
        return;
    }
    m_model->setItemsWatcher(inspector);
    auto signature = std::make_shared<QString>();
    const QPointer<MediaItemInspector> waiting(inspector);
    cameras->whenLoadedLookUp(
        this, [cameras, signature] { *signature = cameras->profileChecksums(); },
        [waiting, signature] {
            if (waiting)
                waiting->setSignature(*signature);
        });
}

void FilterWindow::Init()
{
    logStartupTiming("FilterWindow::Init begins");
    QTimer::singleShot(0, this, &FilterWindow::Init2);
    refreshProfiles();
    m_initialised = true;

    logStartupTiming("FilterWindow::Init PastePreviousManager");
    // The selection "Paste Settings from Previous" takes, kept across runs.
    new PastePreviousManager(this);

    logStartupTiming("FilterWindow::Init DiskArrivalHelper");
    m_diskArrival = new DiskArrivalHelper(this);
    connect(m_diskArrival, &DiskArrivalHelper::DrivesAdded, this, &FilterWindow::OnDiskArrival, Qt::QueuedConnection);
    connect(m_diskArrival, &DiskArrivalHelper::EjectFinished, this, &FilterWindow::onSourceEjectFinished);

    IHostAdapter* host = hostAdapter();
    m_standaloneLaunch = !host || host->isStandalone();
    if (m_standaloneLaunch)
        createStandaloneServices();

    logStartupTiming("FilterWindow::Init() creating FileManager");
    m_fileManager = new FileManager(m_standaloneLaunch ? FileOpAllKinds : FileOpImageIOWrite, m_watcher, this);
    m_fileManager->setDiskArrivalHelper(m_diskArrival);
    connectFileCommands();

    logStartupTiming("FilterWindow::Init() before InitControls()");
    InitControls();
    logStartupTiming("FilterWindow::Init() Before RestoreSettings() ");
    RestoreSettings();
    logStartupTiming("FilterWindow::Init() After RestoreSettings() ");

    // The media cache's active lane is sized by the screens.
    auto screensChanged = [] { MediaCache::instance()->calculateActiveItemCacheSize(); };
    connect(qApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);

    auto* app = BaseGraphicsApplication::app();
    CameraProfileManager* cameras = app ? app->cameraProfileManager() : nullptr;
    if (cameras && m_model && m_model->pool())
        inspectItemsOnceProfilesLoad(cameras);
    else
        passOver(QStringLiteral("MediaItemInspector"),
                 cameras ? QStringLiteral("the item model") : QStringLiteral("the camera profile manager"));
    if (m_standaloneLaunch)
        Scanner::start();
}

void FilterWindow::createStandaloneServices()
{
    logStartupTiming("FilterWindow::Init() creating FileSystemWatcher");
    m_watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
    logStartupTiming("FilterWindow::Init() created FileSystemWatcher");
    // The console log changes all the time; it is no change of the catalog.
    const QString consoleLog = QString::fromStdString(ConsoleLogFilePath());
    if (!consoleLog.isEmpty())
        m_watcher->ignorePath(consoleLog);
    if (auto service = std::dynamic_pointer_cast<ScanningService>(Scanner::installedService()))
        service->setFileSystemWatcher(m_watcher);
    // Over a catalog only read, a sidecar written from what it holds could
    // replace a newer one no scan has read: nothing of this run is kept.
    if (DBManager::isReadOnly())
        LogToConsole(QStringLiteral("FilterWindow: the catalog is open read-only; no sidecar is written"));
    else
        m_sidecarUpdater = std::make_unique<SidecarUpdater>(m_watcher, sidecarFlushDelay());
    // The program's updater is its main window's, whichever window asks.
    SidecarUpdater::setMainWindowLookup([] {
        BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        auto* window = app ? qobject_cast<FilterWindow*>(app->mainWindow()) : nullptr;
        return window ? window->sidecarUpdater() : nullptr;
    });
    connectSidecarFlushes();
    m_scanningStatus = new ScanningStatus(this);
    m_scanningStatus->setTimeout(30);
    if (m_scanningStatus->virginScan())
        Scanner().startInitialOverdrive();
}

void FilterWindow::Init2()
{
    logStartupTiming("FilterWindow::Init2");
    if (!builtAtAssembly(QStringLiteral("MainWidget models")))
        passOver(QStringLiteral("MainWidget models"), QStringLiteral("the preview area"));
    const int mode = launchMode();
    if (mode != IHostAdapter::PluginServer) {
        if (!builtAtAssembly(QStringLiteral("Metadatapanel.setModel")))
            passOver(QStringLiteral("Metadatapanel.setModel"), QStringLiteral("the metadata panel"));
        logStartupTiming("FilterWindow::Init2 After  Metadatapanel.setModel");
    }
    logStartupTiming("FilterWindow::Init2 before deployPanels");
    if (!builtAtAssembly(QStringLiteral("deployPanels")))
        passOver(QStringLiteral("deployPanels"), QStringLiteral("the window's docks and panels"));
    logStartupTiming("FilterWindow::Init2 before SecondaryWindow");
    // Made once, hidden; the display takes the preview when it is on.
    if (!m_secondary)
        m_secondary = makeSecondaryWindow();
    if (!m_secondary)
        passOver(QStringLiteral("SecondaryWindow"), QStringLiteral("the secondary display"));
    else
        updateWindowTitle();
    logStartupTiming("FilterWindow::Init2 before InitParameterControls2");
    InitParameterControls2();
    if (m_secondary) {
        m_secondary->init();
        if (isSecondaryDisplayOn())
            onDualWindowsChanged(true);
    }
    startAutomaticUpdateCheck();
    if (mode == IHostAdapter::ExternalEditor)
        QTimer::singleShot(6000, Qt::CoarseTimer, this, &FilterWindow::beginExternalEditorChecks);
    logStartupTiming("FilterWindow::Init2 done");
    runInit2Test();
}

void FilterWindow::runInit2Test()
{
    auto* app = BaseGraphicsApplication::app();
    if (!app || app->init2TestRecord().isEmpty())
        return;
    const QString record = app->init2TestRecord();
    QStringList entries = record.split(QLatin1Char(','));
    const qint64 now = startupElapsedTimer().isValid() ? startupElapsedTimer().elapsed() : 0;
    entries << QString::number(now);
    bool ok = false;
    const int wanted = entries.first().trimmed().toInt(&ok);
    if (ok && wanted > entries.size() && wanted <= kMostInit2TestRuns) {
        app->setInit2TestRecord(record + QLatin1Char(',') + QString::number(now));
        app->requestRestart();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (ok && wanted > kMostInit2TestRuns)
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: the start-up timing test asks for %1 runs; it "
                                    "reports after this one")
                         .arg(wanted));
    qint64 sum = 0;
    int count = 0;
    for (int i = 1; i < entries.size(); ++i) {
        const qint64 timing = entries.at(i).trimmed().toLongLong(&ok);
        if (ok && timing > 0) {
            sum += timing;
            ++count;
        }
    }
    if (count == 0)
        return;
    const QString text =
        QStringLiteral("Init2Test\nAverage: %1\n\nRuns: ").arg(sum / count) + entries.join(QStringLiteral(", "));
    if (m_informationShower)
        m_informationShower(QStringLiteral("Init2Test"), text);
    else
        LvMessageBox::information(this, QStringLiteral("Init2Test"), text);
}

void FilterWindow::onSourceEjectFinished(bool success, QString sourceName)
{
    const QString text = success ? tr("Source ejected") : tr("Could not eject %1").arg(sourceName);
    if (m_notifications)
        m_notifications->showNotification(QStringLiteral("UIAction"), text, 4000);
    else
        LogToConsole(QStringLiteral("FilterWindow: %1").arg(text));
}

int FilterWindow::launchMode()
{
    IHostAdapter* host = hostAdapter();
    return host ? host->launchMode() : int(IHostAdapter::Standalone);
}
