// The main program's run: start-up, event loop and shutdown, in a fixed
// order. It lives in the program module, which `lumivane` loads once the
// command line asks for more than its forms or its version.

#include "AlertHook.h"
#include "BFColorDialog.h"
#include "BFDebugUtil.h"
#include "BFDisplayAlert.h"
#include "BatchRun.h"
#include "ChildProcess.h"
#include "CommandLineOptions.h"
#include "CrashHandler.h"
#include "DebugFrontEnd.h"
#include "FileSizeLimit.h"
#include "HandOverRequest.h"
#include "HeapSettings.h"
#include "IHostAdapter.h"
#include "LauncherBase.h"
#include "LogDestination.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaCache.h"
#include "MediaFrameworkWarmUp.h"
#include "OwnFile.h"
#include "PlatformHelpers.h"
#include "PrivateFiles.h"
#include "PrivateProductFolders.h"
#include "ProgramModuleEntry.h"
#include "ProcessLifecycle.h"
#include "RestartLock.h"
#include "SettingsWriteBatch.h"
#include "ShadowHighlightDispatcher.h"
#include "ShutdownCleaner.h"
#include "ShutdownCleaning.h"
#include "SingleInstanceLock.h"
#include "StartupTiming.h"
#include "StandaloneHostApplication.h"
#include "SystemAlert.h"
#include "SystemTrace.h"
#include "XMPLibInitContainer.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace {

QString productDataFolder()
{
    return BaseGraphicsApplication::defaultProductDataFolder();
}

int launchModeOf(const std::optional<StandaloneHostApplication>& app)
{
    return app && app->hostAdapter() ? app->hostAdapter()->launchMode() : 0;
}

bool stopsMediaCache(const std::optional<StandaloneHostApplication>& app)
{
    return stopsMediaCacheAtExit(app && app->hostAdapter(), launchModeOf(app));
}

void logGeneratedPipelineError(const char* message)
{
    LogToConsole(QStringLiteral("Generated pipeline error: %1").arg(QString::fromUtf8(message)));
}

// Stops and joins every worker of the media cache, if the run made it, while
// the application object still exists.
void stopMediaCache()
{
    if (MediaCache* cache = MediaCache::existingInstance())
        cache->shutdown();
    // Entries write themselves to the disk cache as they go: while the
    // program's statics they use still exist, not at exit.
    if (MediaCache* cache = MediaCache::existingInstance())
        cache->clearRamCache();
}

// How long a second start waits for the running window to take its files.
constexpr int kHandOverWaitMs = 10000;

// A window start while the user's program runs: its folder or files go to
// the running window, which comes to the front, as with the desktop's
// file-open events. The exit code, or -1 when the running program takes no
// hand-over (it runs without a window, or in another launch).
int handToRunningWindow(const CommandLineOptions& options)
{
    if (!options.opensStandaloneWindow())
        return -1;
    QString missing;
    const QStringList paths = CommandLineOptions::openablePaths(options.files, &missing);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "lumivane: File not found: %s\n", missing.toLocal8Bit().constData());
        return StandaloneHostApplication::kCommandLineErrorExitCode;
    }
    switch (HandOverRequest::send(handOverSocketPath(productDataFolder()), paths, kHandOverWaitMs)) {
    case HandOverRequest::Answer::Taken:
        std::fprintf(stderr, "lumivane: handed over to the window already running for this user\n");
        return 0;
    case HandOverRequest::Answer::NoAnswer:
        std::fprintf(stderr, "lumivane: the window already running for this user did not answer within %d s\n",
                     kHandOverWaitMs / 1000);
        return StandaloneHostApplication::kAlreadyRunningExitCode;
    case HandOverRequest::Answer::Refused:
    case HandOverRequest::Answer::NoListener:
        break;
    }
    return -1;
}

// A run without a window has nobody to dismiss a modal box: it would hang.
void showRunLoopException(const StandaloneHostApplication& app, const QString& text)
{
    if (!app.withUserInterface() && !app.mainWindow())
        return;
    LvMessageBox::critical(nullptr, QStringLiteral("Exception Thrown"),
                           QStringLiteral("An exception was thrown: %1").arg(text), QMessageBox::Ok);
}

} // namespace

extern "C" LV_PROGRAM_MODULE_EXPORT int lumivaneProgramMain(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    RestartLock::takeHandOver(arguments);

    // Render tiles and rows come and go on many threads: blocks from a
    // fixed size up go back to the system as they are freed.
    HeapSettings::applyAtStart();
    // An output past "ulimit -f" fails as on a full disk; the batch goes on.
    FileSizeLimit::failWritesPastIt();

    // Without TZ the C library looks at /etc/localtime again on every local
    // time conversion; sorting a large folder by capture day makes hundreds of
    // thousands of them. Naming the zone file makes it read once.
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }

    // The forms, the version and a refused line were answered before the
    // module was loaded.
    const CommandLineOptions options = CommandLineOptions::parse(arguments.mid(1));

    // Linux: a run without a window needs no display server, and one with a
    // window cannot start without one (Qt would abort without a word, since
    // its messages are discarded).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (options.withUserInterface && !options.cameraProfileImportMode) {
            std::fprintf(stderr, "lumivane: no display (DISPLAY and WAYLAND_DISPLAY are unset); start it under a "
                                 "virtual display (xvfb-run -a lumivane ...) or without a window (-no-ui)\n");
            return StandaloneHostApplication::kCommandLineErrorExitCode;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A start that fails, and the notice after shutdown cleaning, come when
    // the window is gone: a box of their own tells the user. A run without a
    // window has nobody to dismiss one and writes them out.
    if (options.withUserInterface && !options.cameraProfileImportMode)
        AlertHook::SetHandler(&SystemAlert::show);
    // The window's video player needs the media framework, whose first start
    // on a machine takes seconds: begun now, it runs beside the start-up.
    if (options.withUserInterface && !options.cameraProfileImportMode)
        MediaFrameworkWarmUp::start();

    // One copy per user: a second would share the catalog, the caches and
    // the crash sentinels of the first, and its clean end would remove the
    // sentinel of a run still going.
    PrivateFiles::makeFolder(productDataFolder());
    const QString lockPath = singleInstanceLockPath(productDataFolder());
    SingleInstanceLock instance(QFile::encodeName(lockPath).toStdString());
    SingleInstanceLock::State lockState = instance.tryAcquire();
    // A link or another user's file in the lock's place is set aside; the
    // program's own lock takes its place.
    if (lockState == SingleInstanceLock::State::NotOwnFile && OwnFile::setAsideIfForeign(lockPath))
        lockState = instance.tryAcquire();
    switch (lockState) {
    case SingleInstanceLock::State::Held:
        break;
    case SingleInstanceLock::State::HeldElsewhere: {
        const int handedOver = handToRunningWindow(options);
        if (handedOver >= 0)
            return handedOver;
        std::fprintf(stderr, "lumivane: already running for this user (%s is held by another run)\n",
                     instance.path().c_str());
        return StandaloneHostApplication::kAlreadyRunningExitCode;
    }
    case SingleInstanceLock::State::Unavailable:
        std::fprintf(stderr, "lumivane: cannot open %s; a second run would not be kept out\n", instance.path().c_str());
        break;
    case SingleInstanceLock::State::NotOwnFile:
        std::fprintf(stderr, "lumivane: %s %s and could not be set aside; a second run would not be kept out\n",
                     instance.path().c_str(), OwnFile::problem(lockPath).toLocal8Bit().constData());
        break;
    }
    for (const QString& line : OwnFile::setAsideThisRun())
        std::fprintf(stderr, "lumivane: %s\n", line.toLocal8Bit().constData());

    processElapsedTimer().start();
    updateCrashSentinels(true, productDataFolder());
    CrashHandler::create();
    // Without a syslog socket every entry would be dropped: the log then
    // goes to the user's state folder. Where it goes is said first, on
    // standard error and as the session's first line.
    LogDestination logDestination = LogDestination::forThisSystem();
    if (logDestination.install() && logDestination.kind() == LogDestination::Kind::File)
        trimConsoleLog(QString::fromStdString(logDestination.path()), 0);
    const QString logPlace = QString::fromStdString(logDestination.describe());
    std::fprintf(stderr, "lumivane: log: %s\n", logPlace.toLocal8Bit().constData());
    trimConsoleLog(QString::fromStdString(ConsoleLogFilePath()), DebugUtil::instance().DebugLevel());
    for (const QString& line : consoleLogBanner(buildNumber()))
        LogToConsole(line);
    LogToConsole(QStringLiteral("Log: %1").arg(logPlace));
    // Every program started for the user (a file manager, a browser) is named.
    ChildProcess::reportStartsTo(&LogToConsole);

    auto xmp = std::make_shared<XMPLibInitContainer>();
    startupElapsedTimer().start();
    SystemTrace::setClock([] { return startupElapsedTimer().elapsed(); });
    LogToConsole(QStringLiteral("Startup"));

    std::optional<StandaloneHostApplication> app;
    QByteArray alertTitle = BaseGraphicsApplication::companyFolderName(-1).toLocal8Bit();
    int exitCode = 0;
    bool loopEnded = false;
    bool failed = false;
    QString failure;
    bool shutdownCleaning = false;
    // What the clean-up at the very end removes, when it goes ahead.
    ShutdownCleaningOptions cleaning;
    bool cleaningGoesAhead = false;
    bool restart = false;
    QString program;
    QString startupRecord;

    try {
        DebugUtil::instance().setAssertHandler(ApplicationAssertHandler);
        qInstallMessageHandler(DiscardQtMessage);
        registerMetaTypes();
        installEditServices();
        // Framework classes mark their start-up steps on the program's clock.
        StartupTiming::setWriter(logStartupTiming);

        LogToConsole(QStringLiteral("Creating StandaloneHostApplication"));
        app.emplace(argc, argv);
        alertTitle = BaseGraphicsApplication::companyFolderName(-1).toLocal8Bit();
        logStartupTiming("Log Created");
        makeProductFoldersPrivate();

        capThreadPool(*QThreadPool::globalInstance());
        disableSystemTextMenuItems();

        LogToConsole(QStringLiteral("Loading fonts"));
        StandaloneHostApplication::loadFonts();
        app->initApplicationStyle();

        // Child processes only (our own restart included): this process's
        // scaling was fixed when the application object was made.
        qputenv("QT_HIGHDPI_AWARE", "1");
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

        for (const QString& service : app->missingServices())
            LogToConsole(QStringLiteral("Startup: %1 not available").arg(service));
        // The generated pipelines report their errors to the console log, not
        // by aborting, and share the cap of the other pools.
        ShadowHighlightDispatcher::installErrorHandler(logGeneratedPipelineError);
        halide_set_num_threads(QThreadPool::globalInstance()->maxThreadCount());

        logStartupTiming("Application Created");
        // Ink values mean something only to a host editor.
        BFColorDialog::setCmykFieldsShown(launchModeOf(app) == IHostAdapter::PluginServer);
        LogToConsole(QStringLiteral("Starting run loop"));

        std::unique_ptr<LauncherBase> launcher(LauncherBase::create(app->hostAdapter() != nullptr, launchModeOf(app)));
        try {
            exitCode = launcher->run(*app) - launcher->modeOffset();
        } catch (const std::exception& e) {
            LogToConsole(QStringLiteral("exception thrown during run loop"));
            LogToConsole(QString::fromLocal8Bit(e.what()));
            if (stopsMediaCache(app))
                stopMediaCache();
            showRunLoopException(*app, QString::fromLocal8Bit(e.what()));
            app->onQuitApp();
            exitCode = -1;
        } catch (...) {
            LogToConsole(QStringLiteral("unknown exception thrown during run loop"));
            app->onQuitApp();
            exitCode = -1;
        }
        launcher.reset();
        loopEnded = true;

        // Shutdown. No hidden colour dialog is held across the finish here:
        // that guards macOS's shared colour panel while the windows go, and
        // Qt's own colour dialog on Linux needs no such guard.
        shutdownCleaning = app->isShutdownCleaningRequested();
        restart = app->isRestartRequested();
        if (shutdownCleaning) {
            cleaning = ShutdownCleaningOptions::forThisProduct();
            cleaning.restart = restart;
        }
        program = QCoreApplication::applicationFilePath();
        startupRecord = app->init2TestRecord();
        if (stopsMediaCache(app))
            stopMediaCache();
        app->finishApplication();

        if (!QThreadPool::globalInstance()->waitForDone(2000)) {
            LogToConsole(QStringLiteral("Global thread pool not empty on shutdown. Active thread count: %1")
                             .arg(QThreadPool::globalInstance()->activeThreadCount()));
            updateCrashSentinels(false, productDataFolder());
            // Busy worker threads make an orderly exit unsafe. A run ended by
            // a signal says so all the same: its reader may be in a parse
            // that nothing stops.
            std::_Exit(exitCode == BatchRun::kInterruptedExitCode ? exitCode : -3);
        }

        if (shutdownCleaning) {
            if (app->isDebugSettingsCleaningRequested()) {
                // "Clear Debug Settings" asks nothing: it clears them and starts again.
                cleaning.clearDebugSettings = true;
                cleaning.restart = true;
                cleaningGoesAhead = true;
            } else {
                ShutdownCleaner dialog;
                cleaningGoesAhead = dialog.exec() == QDialog::Accepted;
                if (cleaningGoesAhead)
                    dialog.readOptions(cleaning);
                else
                    cleaning.restart = false;
            }
            restart = cleaning.restart;
        }
    } catch (const std::bad_alloc&) {
        failed = true;
        failure = QCoreApplication::translate(
            "QObject", "Application ran out of memory. Please reduce the size of your image or install more memory. "
                       "If you are using a 32-bit OS, upgrade to a 64-bit OS.");
    } catch (const std::runtime_error&) {
        failed = true;
        failure = QCoreApplication::translate("QObject", "A general error occurred at runtime. Please try again.");
    } catch (...) {
        failed = true;
        failure = QCoreApplication::translate(
            "QObject", "A general error occurred while starting the application.  Reinstalling may fix the problem.");
    }

    if (failed) {
        LogToConsole(failure);
        app.reset();
        DisplayAlert(alertTitle.toStdString(), failure.toLocal8Bit().toStdString());
        if (!loopEnded)
            exitCode = -1;
        restart = false;
    } else {
        // The application's managers store their states as they go: one
        // write per settings file, before any clean-up below.
        SettingsWriteBatch batch;
        app.reset();
    }

    shutDownCatalogLeftOpen();
    LogToConsole(QStringLiteral("Shutting down"));
    updateCrashSentinels(false, productDataFolder());
    CrashHandler::destroy();

    // Nothing runs any more that could use what the clean-up removes.
    if (cleaningGoesAhead) {
        const QStringList cleaned = runShutdownCleaning(cleaning);
        LogToConsole(QStringLiteral("Shutdown cleaning: %1").arg(cleaned.join(QStringLiteral(", "))));
        if (!restart && !cleaned.isEmpty())
            DisplayAlert(BaseGraphicsApplication::companyFolderName(-1).toLocal8Bit().toStdString(),
                         QStringLiteral("Shutdown cleaning finished: %1")
                             .arg(cleaned.join(QStringLiteral(", ")))
                             .toLocal8Bit()
                             .toStdString());
    }
    // A restart's successor takes the lock over.
    instance.release();

    if (restart) {
        RestartLock lock;
        if (!lock.acquire()) {
            LogToConsole(QStringLiteral("QSharedMemory failed: %1").arg(lock.errorString()));
        } else {
            QStringList successorArguments{QStringLiteral("--restart")};
            if (!startupRecord.isEmpty())
                successorArguments << QStringLiteral("--init2Test=") + startupRecord;
            if (!ChildProcess::startDetached(program, successorArguments))
                LogToConsole(QStringLiteral("Restart: could not start %1").arg(program));
        }
        lock.release();
    }

    xmp.reset();
    return exitCode;
}
