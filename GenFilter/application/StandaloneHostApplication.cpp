#include "SpotFinder.h"
#include "StandaloneHostApplication.h"

#include "AppEnvironment.h"
#include "ApplicationFilterHost.h"
#include "BFDebugUtil.h"
#include "BFThreadPool.h"
#include "BackgroundActivityDialog.h"
#include "FilterWindow.h"
#include "PerformanceReporter.h"
#include "BackgroundComputation.h"
#include "BackgroundComputationManager.h"
#include "BatchRun.h"
#include "RasterFileMemory.h"
#include "BatchSpecification.h"
#include "CameraProfileManager.h"
#include "CreateGeneralFilter.h"
#include "CubeLUT.h"
#include "DebugConsole.h"
#include "DebugFrontEnd.h"
#include "DebugImageViewer.h"
#include "DiskCache.h"
#include "Exporter.h"
#include "HostSelectionMask.h"
#include "Importer.h"
#include "FilterHost.h"
#include "HandOverListener.h"
#include "IGeneralFilter.h"
#include "IHostAdapter.h"
#include "LensProfileManager.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaItemsPool.h"
#include "FileTypes.h"
#include "ProcessLifecycle.h"
#include "QPSDImageIO.h"
#include "RemoteHostAdapter.h"
#include "RemoteHostImageSource.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "SourceLensCorrection.h"
#include "StartupUtils.h"
#include "StandaloneHostAdapter.h"
#include "StandaloneProxyStyle.h"
#include "TerminationSignalWatcher.h"
#include "UserInterfaceSession.h"
#include "VudivoderPluginImageIO2.h"
#include "X11WindowActivation.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QThreadPool>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// Opens the SQLite driver once, so that its one-time set-up does not happen
// inside the first catalog query.
void initializeStaticDatabaseContext()
{
    const QString name = QStringLiteral("InitializeStaticContextDatabase");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv)
    : BaseGraphicsApplication(argc, argv)
    , cameraProfileManager_(std::make_unique<CameraProfileManager>())
{
    CameraProfileManager* manager = cameraProfileManager_.get();
    // The factory set is made in memory from the raw decoder's colour data,
    // in a few milliseconds, before any raw file is opened; the profile
    // databases load in the background.
    manager->loadFactoryProfiles();
    // The factory database an import builds machine-wide (or the one an
    // earlier version built below the install prefix's data), read only;
    // the program never writes below its install prefix. The load runs
    // without one too: it also reads the user's own camera profiles.
    manager->initialize(AppEnvironment::instance().systemVariableDataPath(), applicationSupportProductFolder());
    CubeLUT::setProductFolders(userProductFolder(), applicationSupportProductFolder());
    CameraProfileManager::setApplicationManagerAccessor([manager] { return manager; });
    backgroundActivityAction_ = new QAction(this);
    BackgroundComputationManager::instance();
    QApplication::setStyle(new StandaloneProxyStyle);
    DebugImageViewer::startOnMainThread();
    generalFilter_ = CreateGeneralFilter(0);
    if (generalFilter_) {
        static ApplicationFilterHost filterHost;
        FilterHost::install(&filterHost);
    } else {
        LogToConsole(QStringLiteral("Startup: the whole-edit filter could not be created"));
    }

    QThread::currentThread()->setObjectName(QStringLiteral("MAIN_THREAD"));

    session_ = new UserInterfaceSession(this);
    // Without the filter no window can edit: RunUI says so and opens none.
    session_->setWholeEditFilter(generalFilter_ ? UserInterfaceSession::WholeEditFilter::Available
                                                : UserInterfaceSession::WholeEditFilter::Failed);
    connect(session_, &UserInterfaceSession::filterDialogAccepted, this,
            &StandaloneHostApplication::filterDialogAccepted);
    connect(session_, &UserInterfaceSession::filterDialogCanceled, this,
            &StandaloneHostApplication::filterDialogCanceled);
    connect(session_, &UserInterfaceSession::filterDialogFailed, this,
            &StandaloneHostApplication::filterDialogFailed);

    if (!parseCommandLine()) {
        quitWithError(startError_, kCommandLineErrorExitCode);
    } else if (options_.serverMode) {
        // A host's layer may carry a lens the render corrects, as a file may.
        startLensProfiles();
        QTimer::singleShot(0, this, &StandaloneHostApplication::startAsServer);
    } else if (options_.cameraProfileImportMode) {
        QTimer::singleShot(0, this, &StandaloneHostApplication::runCameraProfileImport);
    } else {
        startLensProfiles();
        // Makes the first real MIME lookup and image load fast.
        warmUpId_ = BackgroundComputation::start(
            BackgroundComputation::threadPool(), QStringLiteral("Startup warm-up"),
            [](int) {
                QMimeDatabase().mimeTypesForFileName(QStringLiteral("foo.png"));
                QImage(QStringLiteral("res:about_company_logo.png"));
            },
            BackgroundComputation::FinishedFunction(), BackgroundComputation::CleanupFunction());
        QTimer::singleShot(0, this, &StandaloneHostApplication::startAsStandAlone);
    }

    setQuitOnLastWindowClosed(false);
    okHandled_ = false;
    // Before any window: each registration then picks up the user's keys.
    ShortcutManager::create(this);

    backgroundActivityAction_->setText(tr("Background Activity Tracker"));
    backgroundActivityAction_->setCheckable(true);
    connect(backgroundActivityAction_, &QAction::triggered, this,
            &StandaloneHostApplication::onBackgroundActivityDialogActionTriggered);

    // Ended from outside (SIGTERM, Ctrl+C): the normal quit path and shutdown.
    terminationWatcher_ = new TerminationSignalWatcher(this);
    connect(terminationWatcher_, &TerminationSignalWatcher::terminationRequested, this, [this](int number) {
        // A batch first ends its file in hand and tells what it did; one that
        // has ended already has its exit code on the way.
        if (batch_) {
            batch_->interrupt(number);
            return;
        }
        // A window's run ends as its own Quit does (a window under xvfb-run
        // has no other way): the window closes in its order, keeping its
        // place and writing what it owes, and the run follows. A second
        // signal does not wait for that.
        QMainWindow* window = mainWindow();
        if (window && window->isVisible() && !closingForSignal_) {
            closingForSignal_ = true;
            LogToConsole(QStringLiteral("Signal %1 received: closing the window").arg(number));
            if (QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection))
                return;
        }
        LogToConsole(QStringLiteral("Signal %1 received: quitting").arg(number));
        onQuitApp();
    });
}

StandaloneHostApplication::~StandaloneHostApplication()
{
    if (backgroundActivityDialog_) {
        // Its last hide must not call back into a closing application.
        disconnect(backgroundActivityDialog_, nullptr, this, nullptr);
        delete backgroundActivityDialog_;
    }
    VudivoderPluginImageIO2::setHostSourceAccessor(nullptr);
    HostSelectionMask::setItemAccessor(nullptr);
    QPSDImageIO::setLaunchModeQuery(nullptr);
    CameraProfileManager::setApplicationManagerAccessor(nullptr);
    FilterHost::install(nullptr);
    generalFilter_.reset();
    hostImageSource_.reset();
    delete hostAdapter_;
    hostAdapter_ = nullptr;
    // The main window must go while the QApplication part still exists.
    delete session_;
    session_ = nullptr;
}

StandaloneHostApplication* StandaloneHostApplication::instance()
{
    return qobject_cast<StandaloneHostApplication*>(QCoreApplication::instance());
}

QMainWindow* StandaloneHostApplication::mainWindow() const
{
    return session_ ? session_->mainWindow() : nullptr;
}

std::shared_ptr<QMainWindow> StandaloneHostApplication::sharedMainWindow() const
{
    return session_ ? session_->sharedMainWindow() : std::shared_ptr<QMainWindow>();
}

QStringList StandaloneHostApplication::filesToOpen() const
{
    return session_ ? session_->filesToOpen() : QStringList();
}

QStringList StandaloneHostApplication::missingServices() const
{
    // The catalog is not named: the window's start opens it and logs when it
    // cannot, and runs without a window never open it.
    QStringList missing;
    if (!cameraProfileManager_)
        missing << QStringLiteral("camera-profile manager");
    if (!lensProfileManager_)
        missing << QStringLiteral("lens-profile manager");
    return missing;
}

bool StandaloneHostApplication::parseCommandLine()
{
    options_ = CommandLineOptions::parse(arguments().mid(1));
    if (!options_.isValid()) {
        startError_ = options_.error;
        return false;
    }
    addLaunchOptions(options_.launchOptions);

    createHostAdapter();
    installScanningService();
    initializeStaticDatabaseContext();

    // A folder is opened as photographers start a viewer: on the folder,
    // also through a link to it (~/Pictures often is one).
    QString missing;
    const QStringList toOpen = CommandLineOptions::openablePaths(options_.files, &missing);
    if (!missing.isEmpty()) {
        startError_ = QStringLiteral("File not found: %1").arg(missing);
        return false;
    }
    session_->setFilesToOpen(toOpen);
    return true;
}

void StandaloneHostApplication::createHostAdapter()
{
    if (options_.serverMode && options_.serverChannelName.isEmpty()) {
        // "-launchmode:" with "plugin" alone: no channel to serve on.
        hostAdapter_ = nullptr;
    } else if (options_.serverMode) {
        try {
            auto* remote = new RemoteHostAdapter(options_.serverChannelName, options_.clientProcessId);
            hostAdapter_ = remote;
            hostImageSource_ = std::make_unique<RemoteHostImageSource>(*remote);
            RemoteHostImageSource* source = hostImageSource_.get();
            VudivoderPluginImageIO2::setHostSourceAccessor([source] { return source; });
            HostSelectionMask::setItemAccessor(&Importer::hostMaskItem);
        } catch (const std::exception& e) {
            // startAsServer reports the launch as impossible.
            LogToConsole(QStringLiteral("Startup: plug-in channel '%1' could not be opened: %2")
                             .arg(options_.serverChannelName, QString::fromLocal8Bit(e.what())));
            hostAdapter_ = nullptr;
        }
    } else if (options_.cameraProfileImportMode) {
        hostAdapter_ = nullptr;
    } else {
        hostAdapter_ = new StandaloneHostAdapter(StandaloneHostAdapter::modeForLaunchModeText(options_.launchModeText));
    }
    // Every kind of adapter may say "external editor", so the query is set for
    // all. A batch runs as one without serving a host: its PSD inputs are
    // read as the window reads them.
    QPSDImageIO::setLaunchModeQuery([this] {
        if (!options_.bulkArgument.isEmpty())
            return int(AppEnvironment::kStandaloneLaunchMode);
        return hostAdapter() ? hostAdapter()->launchMode() : 0;
    });
    useCatalogDatabase_ = hostAdapter_ && hostAdapter_->isStandalone() ? options_.withUserInterface : false;
    // The caches learn how the program runs before their first use.
    if (hostAdapter_) {
        const bool standalone = hostAdapter_->isStandalone();
        DiskCache::setRunsStandalone(standalone);
        MediaCache::setProcessLaunch(hostAdapter_->launchMode() == IHostAdapter::PluginServer, standalone);
    }
    session_->setHostAdapter(hostAdapter_);
    session_->setUseCatalogDatabase(useCatalogDatabase_);
    if (const std::shared_ptr<Exporter> exporter = this->exporter()) {
        exporter->setLaunchModeQuery([this] { return hostAdapter() ? hostAdapter()->launchMode() : 0; });
        exporter->setMainWindowQuery([this] { return mainWindow() != nullptr; });
        exporter->setPluginHostQuery([this] {
            Exporter::PluginHost host;
            if (auto* remote = qobject_cast<RemoteHostAdapter*>(hostAdapter())) {
                host.notifier = remote;
                host.progress = remote;
                host.bytesPerChannel = [remote] { return remote->hostBytesPerChannel(); };
                host.finished = [remote](int result) { remote->onFinishedRendering(0, result); };
            }
            return host;
        });
    }
    if (const std::shared_ptr<Importer> importer = this->importer())
        importer->setStandaloneQuery([this] { return hostAdapter() && hostAdapter()->isStandalone(); });
}

void StandaloneHostApplication::installScanningService()
{
    // Only a standalone run with a window has the catalog the reconciler
    // keeps in step; external-editor, plug-in and headless runs never scan.
    const bool disabled = !(hostAdapter_ && hostAdapter_->isStandalone() && options_.withUserInterface);
    const bool reconcilerOff = (launchOptions() & NoFileReconciler) != 0;
    if (!disabled && reconcilerOff)
        LogToConsole(QStringLiteral("Startup: -no-file-reconciler given; the catalog is not kept in step with the disk"));
    Scanner::installService(std::make_shared<ScanningService>(disabled, reconcilerOff, bundleShortVersionString()));
}

void StandaloneHostApplication::quitWithError(const QString& message, int exitCode)
{
    LogToConsole(message);
    std::fprintf(stderr, "lumivane: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    // exit() before the event loop runs would be lost; it is queued instead.
    QTimer::singleShot(0, this, [exitCode] { QCoreApplication::exit(exitCode); });
}

void StandaloneHostApplication::startAsServer()
{
    if (!hostAdapter_) {
        quitWithError(options_.serverChannelName.isEmpty()
                          ? QStringLiteral("The plug-in server launch has no channel: -server: and -clientpid: are needed")
                          : QStringLiteral("The plug-in server launch could not connect to channel '%1'")
                                .arg(options_.serverChannelName),
                      kCannotRunExitCode);
        return;
    }
    connect(hostAdapter_, &IHostAdapter::exitApplication, this, &StandaloneHostApplication::onQuitApp);
    connect(hostAdapter_, &IHostAdapter::showUI, this, &StandaloneHostApplication::RunUI);
    connect(this, &StandaloneHostApplication::filterDialogCanceled, this, &StandaloneHostApplication::onCancel);
    connect(this, &StandaloneHostApplication::filterDialogAccepted, this, &StandaloneHostApplication::onOK);
    connect(this, &StandaloneHostApplication::filterDialogCanceled, hostAdapter_, &IHostAdapter::onCancel);
    connect(this, &StandaloneHostApplication::filterDialogAccepted, hostAdapter_, &IHostAdapter::onOK);
}

void StandaloneHostApplication::startAsStandAlone()
{
    logStartupTiming("startAsStandAlone Begin ");

    if (options_.withUserInterface && hostAdapter_ && !hostAdapter_->isStandalone()) {
        // An external editor's files go straight to the pool the window's
        // light model shows; there is no catalog to import them into.
        const QStringList files = session_->filesToOpen();
        session_->setFilesToOpen(QStringList());
        if (!files.isEmpty())
            takeHandedOverFilesOnceProfilesLoad(files, QStringLiteral("Startup"));
    }

    connect(this, &StandaloneHostApplication::filterDialogCanceled, this, &StandaloneHostApplication::onCancel);
    connect(this, &StandaloneHostApplication::filterDialogCanceled, this, &StandaloneHostApplication::onQuitApp);
    // A window that could not open leaves nothing to wait for.
    connect(this, &StandaloneHostApplication::filterDialogFailed, this, &StandaloneHostApplication::onQuitApp);
    connect(this, &StandaloneHostApplication::filterDialogAccepted, this, &StandaloneHostApplication::onOK);
    if (hostAdapter_) {
        connect(this, &StandaloneHostApplication::filterDialogAccepted, hostAdapter_, &IHostAdapter::onOK);
        connect(this, &StandaloneHostApplication::filterDialogCanceled, hostAdapter_, &IHostAdapter::onCancel);
        connect(hostAdapter_, &IHostAdapter::exitApplication, this, &StandaloneHostApplication::onQuitApp);
    }

    if (options_.withUserInterface) {
        if (hostAdapter_ && hostAdapter_->isStandalone())
            listenForSecondStarts();
        QTimer::singleShot(0, this, &StandaloneHostApplication::RunUI);
    } else if (!options_.bulkArgument.isEmpty()) {
        startBatch();
    } else {
        LogToConsole(QStringLiteral("Running without a user interface until ended (SIGTERM or SIGINT)"));
    }

    logStartupTiming("startAsStandAlone End  ");
}

void StandaloneHostApplication::listenForSecondStarts()
{
    const QString socket = handOverSocketPath(defaultProductDataFolder());
    auto* listener = new HandOverListener(this);
    if (socket.isEmpty() || !listener->listen(socket)) {
        // A second start then ends as it did before: told that this run goes on.
        LogToConsole(QStringLiteral("Hand-over: second starts cannot reach this window (%1)")
                         .arg(socket.isEmpty() ? QStringLiteral("no socket path short enough") : listener->errorString()));
        delete listener;
        return;
    }
    connect(listener, &HandOverListener::handedOver, this, &StandaloneHostApplication::takeSecondStart);
}

void StandaloneHostApplication::takeSecondStart(const QStringList& paths)
{
    for (const QString& path : paths)
        QCoreApplication::postEvent(this, new QFileOpenEvent(path));
    QMainWindow* window = mainWindow();
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    // Qt's own request carries its last event's time, which the server and
    // window managers take for a stale one once another window has the focus.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        X11WindowActivation::activate(uint32_t(window->winId()));
}

void StandaloneHostApplication::startLensProfiles()
{
    // The machine-wide lens data is read-only: the shipped database is built
    // from it, in the background, into the user's cache folder, and rebuilt
    // when the data changes; a first start copies the factory one, built
    // from the same data with the program. --lensdir= adds a folder of the
    // user's own.
    lensProfileManager_ = new LensProfileManager(QStringLiteral("main"), this);
    lensProfileManager_->setSourceFolder(LensProfileManager::systemLensDataFolder());
    lensProfileManager_->setFactoryDatabase(
        QDir(applicationSupportProductFolder()).filePath(QStringLiteral("LensProfiles.db")));
    if (!options_.lensFolder.isEmpty())
        lensProfileManager_->setUserFolder(options_.lensFolder);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        LogToConsole(QStringLiteral("Lens profiles: no writable cache folder; profiles are not available"));
        return;
    }
    lensProfileManager_->initialize(cache);
    // Renders look the lenses of their items up here.
    SourceLensCorrection::setLensProfileManager(lensProfileManager_);
    connect(lensProfileManager_, &QObject::destroyed, [] { SourceLensCorrection::setLensProfileManager(nullptr); });
}

void StandaloneHostApplication::runCameraProfileImport()
{
    SetAssertionReportingEnabled(false);
    // Ends the run with code once the event loop runs, saying what was done.
    const auto finish = [this](const QString& report, int code) {
        LogToConsole(report);
        std::fprintf(stderr, "lumivane: %s\n", report.toLocal8Bit().constData());
        std::fflush(stderr);
        QTimer::singleShot(0, this, [code] { QCoreApplication::exit(code); });
    };

    // Without an output folder the machine-wide factory database is rebuilt,
    // in the variable-data folder (the one the package makes), never below
    // the install prefix.
    QString folder = options_.cameraProfileOutputFolder;
    if (folder.isEmpty()) {
        folder = AppEnvironment::instance().systemVariableDataPath();
        if (!AppEnvironment::instance().makePath(folder)) {
            quitWithError(QStringLiteral("Camera-profile import failed: the folder %1 cannot be made").arg(folder),
                          kCannotRunExitCode);
            return;
        }
    }
    auto* manager = new CameraProfileManager(QStringLiteral("importer"), this);
    manager->initialize(folder);
    int imported = 0;
    // An empty path would name the working folder.
    if (!options_.importCameraProfilesPath.isEmpty()) {
        imported = manager->importProfiles(options_.importCameraProfilesPath, options_.dcpFolder);
        if (imported < 0) {
            const QString error = manager->factoryDatabaseError();
            quitWithError(QStringLiteral("Camera-profile import failed: %1 (into %2)")
                              .arg(error.isEmpty() ? QStringLiteral("the database cannot be written") : error, folder),
                          kCannotRunExitCode);
            return;
        }
    }
    if (imported > 0) {
        finish(QStringLiteral("Camera-profile import: %1 profiles imported into %2, see CameraProfiles.log")
                   .arg(imported)
                   .arg(folder),
               1);
        return;
    }
    if (options_.lensFolder.isEmpty() || options_.cameraProfileOutputFolder.isEmpty()) {
        finish(QStringLiteral("Camera-profile import: no profiles imported"), 0);
        return;
    }
    auto* lenses = new LensProfileManager(QStringLiteral("importer"), this);
    lenses->initialize(options_.cameraProfileOutputFolder);
    const int lensFiles = lenses->importProfiles(options_.lensFolder);
    if (lensFiles < 0) {
        quitWithError(QStringLiteral("Lens-profile import failed: the database in %1 cannot be written")
                          .arg(options_.cameraProfileOutputFolder),
                      kCannotRunExitCode);
        return;
    }
    finish(QStringLiteral("Lens-profile import: %1 files imported into %2, see LensProfiles.log")
               .arg(lensFiles)
               .arg(options_.cameraProfileOutputFolder),
           lensFiles > 0 ? 1 : 0);
}

bool StandaloneHostApplication::startBatch()
{
    const BatchSpecification spec = BatchSpecification::parse(options_.bulkArgument);
    if (!spec.isValid()) {
        quitWithError(QStringLiteral("Batch: %1").arg(spec.error), kCannotRunExitCode);
        return false;
    }
    const std::shared_ptr<Importer> importer = this->importer();
    const std::shared_ptr<Exporter> exporter = this->exporter();
    if (!importer || !exporter) {
        quitWithError(QStringLiteral("Batch: cannot run: no importer or exporter; nothing was exported"),
                      kCannotRunExitCode);
        return false;
    }
    // A batch holds one image at a time and must stay within its memory
    // bound whatever it reads: very large rasters are mapped from files.
    RasterFileMemory::enable();
    batch_ = new BatchRun(importer, exporter, this);
    // Queued: the code is handed to the event loop, which may not run yet.
    connect(
        batch_, &BatchRun::finished, this,
        [](int code) {
            BFThreadPool::instance()->releaseGroups();
            // Nothing the workers still do is wanted once the batch is done.
            BFThreadPool::instance()->requestAbortAll();
            QCoreApplication::exit(code);
        },
        Qt::QueuedConnection);
    connect(batch_, &BatchRun::cannotStart, this,
            [this](const QString& reason) { quitWithError(QStringLiteral("Batch: %1").arg(reason), kCannotRunExitCode); });
    QString error;
    if (!batch_->start(spec, &error)) {
        quitWithError(QStringLiteral("Batch: %1").arg(error), kCannotRunExitCode);
        return false;
    }
    return true;
}

void StandaloneHostApplication::RunUI()
{
    session_->RunUI();
}

void StandaloneHostApplication::onMainWindowClose()
{
    session_->onMainWindowClose();
}

void StandaloneHostApplication::onOK()
{
    if (okHandled_)
        return;
    okHandled_ = true;
    const int mode = hostAdapter_ ? hostAdapter_->launchMode() : 0;
    if (mode == IHostAdapter::ExternalEditor) {
        writeBackForHost();
    } else if (mode == IHostAdapter::PluginServer) {
        // The plug-in's messages drive its render; the window's quit notice
        // has nothing to wait for.
        stopWindowExitDelayTimer();
    } else if (mode == IHostAdapter::Standalone) {
        // This desktop has no application menu or dock that could quit a
        // program without windows: the closed main window ends the run.
        onQuitApp();
    }
}

QList<MediaItemPtr> StandaloneHostApplication::itemsToWriteBack()
{
    if (!defaultPool_)
        defaultPool_ = new MediaItemsPool(QStringLiteral("Default"), 0, this);
    // Camera originals are never written over: their edits live in sidecars.
    QList<MediaItemPtr> kept;
    for (const MediaItemPtr& item : defaultPool_->watchAllMediaItems()) {
        if (!item)
            continue;
        const int type = fileTypeForPath(item->filePath().toString());
        if (type != 1 && type != 2 && type != 7)
            kept.append(item);
    }
    return kept;
}

void StandaloneHostApplication::writeBackForHost()
{
    const QList<MediaItemPtr> items = itemsToWriteBack();
    const std::shared_ptr<Exporter> exporter = this->exporter();
    if (items.isEmpty() || !exporter) {
        if (!exporter)
            LogToConsole(QStringLiteral("onOK: no exporter; the edits are not written back"));
        onQuitApp();
        return;
    }
    LogToConsole(QStringLiteral("onOK: writing %1 edited images back for the host").arg(items.size()));
    // Every run ends with one FinishedRendering, also one that wrote nothing.
    connect(exporter.get(), &Exporter::FinishedRendering, this, &StandaloneHostApplication::onQuitApp,
            Qt::UniqueConnection);
    // The window's close stopped the cache the renders need.
    MediaCache::instance()->resume();
    stopWindowExitDelayTimer();
    exportItemsForHost(items);
}

void StandaloneHostApplication::stopWindowExitDelayTimer()
{
    if (auto* window = qobject_cast<FilterWindow*>(mainWindow()))
        window->stopExitDelayTimer();
}

void StandaloneHostApplication::onCancel()
{
}

void StandaloneHostApplication::onQuitApp()
{
    session_->onQuitApp();
}

void StandaloneHostApplication::exitDelayed()
{
    if (!backgroundActivityAction_->isChecked())
        backgroundActivityAction_->trigger();
    if (backgroundActivityDialog_)
        backgroundActivityDialog_->setExitDelayed(true);
}

void StandaloneHostApplication::AssertFailed(QString message, bool)
{
    // Every report reaches the console log, whichever thread failed.
    LogToConsole(message);
    DebugConsole::setMainWindowProvider([this]() -> QWidget* { return mainWindow(); });
    DebugConsole::reportAssertion(message);
}

void StandaloneHostApplication::BFAssertFailed(QString fileName, int lineNumber, QString function, int* result)
{
    const QByteArray file = fileName.toLocal8Bit();
    const QByteArray name = function.toLocal8Bit();
    DebugUtil::instance().assertFailed(file.constData(), uint32_t(lineNumber), name.constData(), result);
}

void StandaloneHostApplication::BFAssertFailed(QString fileName, int lineNumber, QString function, QString message,
                                               int* result)
{
    const QByteArray file = fileName.toLocal8Bit();
    const QByteArray name = function.toLocal8Bit();
    const QByteArray text = message.toLocal8Bit();
    DebugUtil::instance().assertFailed(file.constData(), uint32_t(lineNumber), name.constData(), text.constData(),
                                       result);
}

void StandaloneHostApplication::onBackgroundActivityDialogActionTriggered(bool checked)
{
    if (!checked) {
        if (backgroundActivityDialog_)
            backgroundActivityDialog_->hide();
        return;
    }
    if (!backgroundActivityDialog_) {
        BackgroundActivityDialog::setExportingQuery([this] { return exporter() && exporter()->isExporting(); });
        BackgroundActivityDialog::setSpotFinderQuery([] { return SpotFinder::instance()->isBusy(); });
        backgroundActivityDialog_ = new BackgroundActivityDialog;
        connect(backgroundActivityDialog_, &BackgroundActivityDialog::closed, this,
                &StandaloneHostApplication::onBackgroundActivityDialogClosed);
    }
    backgroundActivityDialog_->show();
    auto* window = qobject_cast<FilterWindow*>(mainWindow());
    PerformanceReporter* reporter = window ? window->performanceReporter() : nullptr;
    if (!reporter)
        LogToConsole(QStringLiteral("Background activity: the window has no thumbnail renderer to report on"));
    backgroundActivityDialog_->setPerformanceReporter(reporter);
}

void StandaloneHostApplication::onBackgroundActivityDialogClosed()
{
    if (backgroundActivityDialog_) {
        backgroundActivityDialog_->setPerformanceReporter(nullptr);
        backgroundActivityDialog_->deleteLater();
        backgroundActivityDialog_ = nullptr;
    }
    backgroundActivityAction_->setChecked(false);
}

bool StandaloneHostApplication::event(QEvent* e)
{
    if (e->type() != QEvent::FileOpen)
        return BaseGraphicsApplication::event(e);
    if (!hostAdapter_)
        return true;
    if (hostAdapter_->launchMode() == IHostAdapter::PluginServer)
        return BaseGraphicsApplication::event(e);

    const QString file = static_cast<QFileOpenEvent*>(e)->file();
    if (hostAdapter_->isStandalone()) {
        QMainWindow* window = mainWindow();
        if (!window)
            session_->addFileToOpen(file);
        else if (!QMetaObject::invokeMethod(window, "batchImportFile", Q_ARG(QString, file)))
            LogToConsole(QStringLiteral("File-open event: the main window cannot import '%1'").arg(file));
    } else {
        takeHandedOverFilesOnceProfilesLoad({file}, QStringLiteral("File-open event"), [this](const QStringList& refused) {
            if (!refused.isEmpty())
                session_->services().showCritical(
                    tr("Error"),
                    tr("Cannot process these files, they are in the wrong file format:\n\n%1").arg(refused.join(',')));
        });
    }
    return true;
}

void StandaloneHostApplication::takeHandedOverFilesOnceProfilesLoad(const QStringList& files, const QString& logPrefix,
                                                                    std::function<void(const QStringList&)> refused)
{
    cameraProfileManager_->whenLoaded(this, [this, files, logPrefix, refused] {
        takeHandedOverFiles(files, logPrefix, refused);
    });
}

void StandaloneHostApplication::takeHandedOverFiles(const QStringList& files, const QString& logPrefix,
                                                    std::function<void(const QStringList&)> refused)
{
    const std::shared_ptr<Importer> importer = this->importer();
    if (!importer) {
        LogToConsole(QStringLiteral("%1: importer not available; %2 files not imported").arg(logPrefix).arg(files.size()));
        return;
    }
    importer->importPaths(files, this, [files, logPrefix, refused](const ImportReport& report) {
        LogToConsole(QStringLiteral("%1: %2 of %3 handed-over files taken")
                         .arg(logPrefix)
                         .arg(files.size() - report.paths.size())
                         .arg(files.size()));
        if (report.problems)
            LogToConsole(QStringLiteral("%1: not taken, of no type this program opens: %2")
                             .arg(logPrefix, report.paths.join(QStringLiteral(", "))));
        if (refused)
            refused(report.paths);
    });
}

int StandaloneHostApplication::loadFonts()
{
    const QDir folder(QStringLiteral("res:fonts/"));
    if (!folder.exists())
        return 0;
    int loaded = 0;
    const QStringList fonts = folder.entryList(QStringList{QStringLiteral("*.ttf")}, QDir::Files);
    for (const QString& name : fonts) {
        if (QFontDatabase::addApplicationFont(folder.filePath(name)) < 0)
            LogToConsole(QStringLiteral("StandaloneHostApplication::loadFonts: could not load font '%1'").arg(name));
        else
            ++loaded;
    }
    return loaded;
}

void StandaloneHostApplication::finishApplication()
{
    if (session_->isUserInterfaceRunning() && session_->mainWindow()) {
        session_->releaseMainWindow();
        // Its panels and managers store their state as they go: the quit's
        // longest step.
        LogToConsole(QStringLiteral("Quit: the main window is gone"));
    }
    if (backgroundActivityDialog_) {
        // Its last hide must not call back into a closing application.
        disconnect(backgroundActivityDialog_, nullptr, this, nullptr);
        delete backgroundActivityDialog_;
        backgroundActivityDialog_ = nullptr;
    }
    // The windows that registered actions are gone; the manager goes before
    // the thread pools, not with the application object.
    ShortcutManager::shutdown();
    BFThreadPool::instance()->stopAll();
    // Background work must not outlive the application object it uses (the
    // start-up warm-up loads image plug-ins that are unloaded with it).
    BackgroundComputation::cancel(warmUpId_);
    if (!BackgroundComputation::threadPool()->waitForDone(2000))
        LogToConsole(QStringLiteral("Background computations still running on shutdown"));
    else
        LogToConsole(QStringLiteral("Quit: the thread pools have stopped"));
    if (hostAdapter_ && hostAdapter_->isStandalone()) {
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.remove(crashSentinelKey_);
    }
}
