#include "UserInterfaceSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "AbstractMediaItemsPoolPrivate.h"
#include "BFThreadPool.h"
#include "CatalogItemIds.h"
#include "DBManager.h"
#include "Database.h"
#include "DiskCache.h"
#include "BaseGraphicsApplication.h"
#include "CameraProfileManager.h"
#include "LensProfileManager.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "LumivaneWindow.h"
#include "LvMessageBox.h"
#include "ProcessLifecycle.h"
#include "Scanner.h"
#include "SettingsWriteBatch.h"

namespace {

constexpr int kCloseCheckIntervalMs = 5;
constexpr int kQuitPumpIntervalMs = 50;
constexpr int kQuitPollIntervalMs = 2;

int methodIndex(const QObject* object, const char* signature)
{
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
}

const QString kCheckDroppedAtQuit = QStringLiteral(
    "RunUI: the program quits before the files to open were checked for camera cards; they are not imported");

} // namespace

// Shared by the session and the check's thread: once cancelled (under the
// mutex), the thread posts nothing, so it never reaches a session or a
// window that is gone, however late it wakes.
struct UserInterfaceSession::CameraCardCheck
{
    std::mutex mutex;
    bool cancelled = false;
    // Also set on cancel, read by the check between files without the lock.
    std::atomic<bool> stop{false};
};

UserInterfaceSession::UserInterfaceSession(QObject* parent) : QObject(parent), services_(defaultServices()) {}

UserInterfaceSession::~UserInterfaceSession()
{
    cancelCameraCardCheck(kCheckDroppedAtQuit);
}

UserInterfaceSession::Services UserInterfaceSession::defaultServices()
{
    Services s;
    // The program's own timing mark, elapsed milliseconds included.
    s.logStartupTiming = [](const char* mark) { ::logStartupTiming(mark); };
    s.createMainWindow = []() -> std::shared_ptr<QMainWindow> {
        if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
            return app->createMainWindow(nullptr, BaseGraphicsApplication::DefaultWindowType);
        auto* window = new LumivaneWindow(nullptr, nullptr);
        QPointer<QMainWindow> guard(window);
        return std::shared_ptr<QMainWindow>(window, [guard](QMainWindow*) { delete guard.data(); });
    };
    s.profileFolderChanges = []() {
        const BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        CameraProfileManager* cameras = app ? app->cameraProfileManager() : nullptr;
        LensProfileManager* lenses = app ? app->lensProfileManager() : nullptr;
        LogToConsole(profileFolderCheckLine(cameras, lenses));
        return profileFolderOptions(cameras, lenses);
    };
    s.startCatalogDatabase = [](int options) {
        // A standalone run always works with the catalog's pool, whichever
        // object asks for a pool first.
        AbstractMediaItemsPoolPrivate::setCatalogRequired(true);
        if (!DBManager::initialize(options)) {
            LogToConsole(QStringLiteral("RunUI: the catalog could not be opened; running without a catalog"));
            return;
        }
        if (DBManager::isReadOnly()) {
            // What a scan finds could not be stored, and would stand beside
            // the catalog's items as if it were: the folders are shown as the
            // catalog holds them. Nothing of the disk cache is pruned either.
            Scanner::shutdown();
            LogToConsole(QStringLiteral("RunUI: the catalog is open read-only; folders are not scanned into it"));
            return;
        }
        // The disk cache's files of items the catalog no longer holds (a
        // catalog made anew gives every item a new id) are its pruner's to
        // remove; the catalog's file tells which items there are.
        const QString catalog = DBManager::mainDatabase()->filePath();
        DiskCache::instance()->setItemOwners(
            [catalog](QSet<QUuid>& owned) { return CatalogItemIds::read(catalog, owned); });
    };
    s.startFolderScanner = []() {
        Scanner::start();
        if (Scanner().reconciler())
            LogToConsole(QStringLiteral("RunUI: folder scanner started"));
        else
            LogToConsole(QStringLiteral("RunUI: folder scanner off (%1)").arg(Scanner::stateText()));
    };
    s.stopFolderScanner = []() {
        // Before the catalog closes: the reconciler writes to it until it ends.
        const QString before = Scanner::stateText();
        Scanner::shutdown();
        LogToConsole(QStringLiteral("onQuitApp: folder scanner %1 before shutdown, %2 after")
                         .arg(before, Scanner::stateText()));
    };
    s.stopCatalogDatabase = []() {
        // Also a catalog that never opened: one waiting for room would
        // otherwise open while the program quits.
        if ((DBManager::isOpen() || DBManager::openFailed()) && !DBManager::shutdown())
            LogToConsole(QStringLiteral("onQuitApp: the catalog did not shut down cleanly"));
    };
    s.releaseThreadPoolGroups = []() { BFThreadPool::instance()->releaseGroups(); };
    // The workers end before the window goes (the application's finish
    // releases it first): what they hold of it must not outlive it.
    s.stopThreadPools = []() { BFThreadPool::instance()->stopAll(); };
    s.quitEventLoop = []() { QCoreApplication::quit(); };
    s.showCritical = [](const QString& title, const QString& text) {
        LvMessageBox::critical(nullptr, title, text, LvMessageBox::Ok);
    };
    s.cameraCardFlags = &UserInterfaceSession::cameraCardFlagsOf;
    s.startDetachedThread = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
    return s;
}

QString UserInterfaceSession::profileFolderCheckLine(bool cameraManager, bool lensManager)
{
    QStringList missing;
    if (!cameraManager)
        missing << QStringLiteral("camera");
    if (!lensManager)
        missing << QStringLiteral("lens");
    if (missing.isEmpty())
        return QStringLiteral("RunUI: the camera and lens profile folders are compared with the last run");
    return QStringLiteral("RunUI: no %1 profile manager; profile folders not checked").arg(missing.join(QStringLiteral(" or ")));
}

int UserInterfaceSession::profileFolderOptions(CameraProfileManager* cameras, LensProfileManager* lenses)
{
    const bool changed = (cameras && cameras->checkProfileFolder()) || (lenses && lenses->checkProfileFolder());
    if (changed)
        LogToConsole(QStringLiteral("RunUI: a profile folder changed since the last run"));
    return changed ? DBManager::InvalidateValidity : 0;
}

void UserInterfaceSession::releaseMainWindow()
{
    cancelCameraCardCheck(kCheckDroppedAtQuit);
    if (mainWindow_)
        disconnect(mainWindow_.get(), nullptr, this, nullptr);
    // The window's parts store their states as they go: one write per file.
    SettingsWriteBatch batch;
    mainWindow_.reset();
    userInterfaceRunning_ = false;
}

bool UserInterfaceSession::windowBool(const char* method, bool fallback) const
{
    if (!mainWindow_ || methodIndex(mainWindow_.get(), (QByteArray(method) + "()").constData()) < 0)
        return fallback;
    bool result = fallback;
    QMetaObject::invokeMethod(mainWindow_.get(), method, Qt::DirectConnection, Q_RETURN_ARG(bool, result));
    return result;
}

bool UserInterfaceSession::invokeOnWindow(const char* method)
{
    if (!mainWindow_)
        return false;
    if (methodIndex(mainWindow_.get(), (QByteArray(method) + "()").constData()) < 0) {
        LogToConsole(QStringLiteral("The main window has no operation %1").arg(QLatin1String(method)));
        return false;
    }
    return QMetaObject::invokeMethod(mainWindow_.get(), method, Qt::DirectConnection);
}

QStringList UserInterfaceSession::removableVolumeRoots(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'));
    // parts[0] is empty for an absolute path.
    if (parts.size() < 3 || !parts.at(0).isEmpty())
        return {};
    if (parts.at(1) == QLatin1String("media") && !parts.at(2).isEmpty()) {
        // A volume is mounted straight at /media/<volume> or, by the desktop,
        // at /media/<user>/<volume>: the path alone cannot tell which.
        QStringList roots{QStringLiteral("/media/%1").arg(parts.at(2))};
        if (parts.size() >= 4 && !parts.at(3).isEmpty())
            roots << QStringLiteral("/media/%1/%2").arg(parts.at(2), parts.at(3));
        return roots;
    }
    if (parts.size() >= 5 && parts.at(1) == QLatin1String("run") && parts.at(2) == QLatin1String("media") &&
        !parts.at(3).isEmpty() && !parts.at(4).isEmpty())
        return {QStringLiteral("/run/media/%1/%2").arg(parts.at(3), parts.at(4))};
    if (parts.at(1) == QLatin1String("mnt") && !parts.at(2).isEmpty())
        return {QStringLiteral("/mnt/%1").arg(parts.at(2))};
    return {};
}

bool UserInterfaceSession::holdsDcimFolder(const QString& folder)
{
    return holdsDcimFolderAt(QFile::encodeName(folder).toStdString());
}

bool UserInterfaceSession::holdsDcimFolderAt(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, "dcim") != 0)
            continue;
        struct stat info;
        const std::string path = folder + '/' + entry->d_name;
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::vector<bool> UserInterfaceSession::cameraCardFlagsOf(const std::vector<std::vector<std::string>>& rootsPerFile,
                                                          const std::atomic<bool>& cancelled)
{
    std::vector<bool> onCard;
    onCard.reserve(rootsPerFile.size());
    for (const std::vector<std::string>& roots : rootsPerFile) {
        if (cancelled)
            break;
        bool found = false;
        for (const std::string& root : roots) {
            if (cancelled || found)
                break;
            found = holdsDcimFolderAt(root);
        }
        onCard.push_back(found);
    }
    return onCard;
}

std::vector<std::vector<std::string>> UserInterfaceSession::volumeRootsOf(const QStringList& files)
{
    std::vector<std::vector<std::string>> rootsPerFile;
    for (const QString& file : files) {
        std::vector<std::string> roots;
        for (const QString& root : removableVolumeRoots(QFileInfo(file).absoluteFilePath()))
            roots.push_back(QFile::encodeName(root).toStdString());
        rootsPerFile.push_back(std::move(roots));
    }
    return rootsPerFile;
}

QStringList UserInterfaceSession::withoutCameraCardFiles(const QStringList& files)
{
    const std::atomic<bool> never{false};
    const std::vector<bool> onCard = cameraCardFlagsOf(volumeRootsOf(files), never);
    QStringList kept;
    for (int i = 0; i < files.size(); ++i)
        if (!onCard[size_t(i)])
            kept.append(files.at(i));
    return kept;
}

void UserInterfaceSession::RunUI()
{
    services_.logStartupTiming("RunUI Begin ");
    if (mainWindow_) {
        // A second request (the plug-in asking again) shows the window it has;
        // a new window would drop the user's state in the first.
        mainWindow_->show();
        mainWindow_->raise();
        services_.logStartupTiming("RunUI End");
        return;
    }
    if (wholeEditFilter_ == WholeEditFilter::Failed) {
        services_.showCritical(
            tr("Error"), tr("General error processing image.  Reinstalling the product may fix the problem. (2)"));
        emit filterDialogFailed();
        return;
    }
    if (wholeEditFilter_ == WholeEditFilter::NotBuilt)
        LogToConsole(QStringLiteral("RunUI: the whole-edit filter is not part of this program"));

    // Any exception, also one not derived from std::exception, fails the
    // start with the same box.
    QString why;
    try {
        openMainWindow();
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
        why = QStringLiteral("an exception of unknown type");
    }
    if (!why.isNull()) {
        LogToConsole(QStringLiteral("RunUI failed: %1").arg(why));
        services_.showCritical(tr("Error"), tr("The operation failed."));
        emit filterDialogFailed();
        onQuitApp();
        LogToConsole(QStringLiteral("RunUI End"));
        return;
    }
    services_.logStartupTiming("RunUI End");
}

void UserInterfaceSession::openMainWindow()
{
    if (useCatalogDatabase_) {
        const int options = services_.profileFolderChanges() != 0 ? 1 : 0;
        services_.startCatalogDatabase(options);
    }

    services_.logStartupTiming("RunUI Before CreateFilterDialog");
    mainWindow_ = services_.createMainWindow();
    if (!mainWindow_)
        throw std::runtime_error("no main window was created");
    services_.logStartupTiming("RunUI After CreateFilterDialog");

    if (!connect(mainWindow_.get(), SIGNAL(mainWindowClosed()), this, SLOT(onMainWindowClose())))
        LogToConsole(QStringLiteral("RunUI: the main window reports no closing; results follow the quit only"));
    if (mainWindow_->metaObject()->indexOfSignal("closeStarted()") >= 0)
        connect(mainWindow_.get(), SIGNAL(closeStarted()), this, SLOT(onMainWindowCloseStarted()));

    invokeOnWindow("Init");
    services_.logStartupTiming("RunUI After Init");
    // Scanning keeps the catalog in step with the disk; without a catalog
    // there is nothing to scan into.
    if (useCatalogDatabase_)
        services_.startFolderScanner();
    mainWindow_->show();
    services_.logStartupTiming("RunUI After show");
    userInterfaceRunning_ = true;

    if (!filesToOpen_.isEmpty() && hostAdapter_ && hostAdapter_->isStandalone())
        startCameraCardCheck();
}

void UserInterfaceSession::startCameraCardCheck()
{
    cancelCameraCardCheck(QStringLiteral("RunUI: a new check for camera cards replaces the one under way; the files "
                                         "that one checks are not imported"));
    const QStringList files = filesToOpen_;
    filesToOpen_.clear();
    // Converted here, so the thread holds no Qt object of its own.
    const std::vector<std::vector<std::string>> rootsPerFile = volumeRootsOf(files);
    const auto check = services_.cameraCardFlags ? services_.cameraCardFlags : &UserInterfaceSession::cameraCardFlagsOf;
    UserInterfaceSession* const session = this;
    try {
        auto state = std::make_shared<CameraCardCheck>();
        // Detached: a dead mount can hold it for minutes, and neither the
        // close nor the exit waits for it.
        std::function<void()> work = [state, check, rootsPerFile, session] {
            std::vector<bool> onCard = check(rootsPerFile, state->stop);
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->cancelled)
                return;
            // Queued to the session: it cannot go before the lock is released,
            // and an event for a destroyed receiver is dropped.
            QMetaObject::invokeMethod(
                session,
                [state, session, onCard] {
                    if (state->cancelled || session->cameraCardCheck_ != state)
                        return;
                    session->cameraCardCheck_.reset();
                    const QStringList files = session->checkedFiles_;
                    session->checkedFiles_.clear();
                    session->importCheckedFiles(files, onCard);
                },
                Qt::QueuedConnection);
        };
        if (services_.startDetachedThread)
            services_.startDetachedThread(std::move(work));
        else
            std::thread(std::move(work)).detach();
        cameraCardCheck_ = state;
        checkedFiles_ = files;
    } catch (const std::exception& e) {
        // The files still open: none is taken for a camera card's.
        LogToConsole(QStringLiteral("RunUI: the files to open cannot be checked for camera cards (%1); they are "
                                    "opened as files off any camera card")
                         .arg(QString::fromLocal8Bit(e.what())));
        importCheckedFiles(files, std::vector<bool>(size_t(files.size()), false));
    }
}

void UserInterfaceSession::importCheckedFiles(const QStringList& files, const std::vector<bool>& onCard)
{
    QStringList kept;
    for (int i = 0; i < files.size(); ++i) {
        if (size_t(i) < onCard.size() && onCard[size_t(i)])
            LogToConsole(QStringLiteral("RunUI: not importing %1, it lies on a camera card").arg(files.at(i)));
        else
            kept.append(files.at(i));
    }
    if (kept.isEmpty())
        return;
    if (mainWindow_ && methodIndex(mainWindow_.get(), "batchImportFiles(QStringList)") >= 0) {
        QMetaObject::invokeMethod(mainWindow_.get(), "batchImportFiles", Qt::DirectConnection,
                                  Q_ARG(QStringList, kept));
        return;
    }
    // Kept, so that whoever can import them later still finds them.
    filesToOpen_ += kept;
    LogToConsole(QStringLiteral("RunUI: the main window cannot import files; not imported: %1")
                     .arg(kept.join(QStringLiteral(", "))));
}

void UserInterfaceSession::cancelCameraCardCheck(const QString& why)
{
    if (!cameraCardCheck_)
        return;
    cameraCardCheck_->stop = true;
    {
        std::lock_guard<std::mutex> lock(cameraCardCheck_->mutex);
        cameraCardCheck_->cancelled = true;
    }
    cameraCardCheck_.reset();
    checkedFiles_.clear();
    LogToConsole(why);
}

void UserInterfaceSession::onMainWindowCloseStarted()
{
    // Not cancelled: a close the user takes back must still open them, and
    // the window holds what it is handed while it closes.
    if (cameraCardCheck_)
        LogToConsole(QStringLiteral("RunUI: the window begins to close while the files to open are checked for "
                                    "camera cards; it holds them until the close ends or is taken back"));
}

void UserInterfaceSession::onMainWindowClose()
{
    if (!mainWindow_)
        return;
    if (mainWindow_->isVisible()) {
        // Closing may still be animating; look again shortly.
        if (!closeCheckTimer_) {
            closeCheckTimer_ = new QTimer(this);
            closeCheckTimer_->setSingleShot(true);
            closeCheckTimer_->setInterval(kCloseCheckIntervalMs);
            connect(closeCheckTimer_, &QTimer::timeout, this, &UserInterfaceSession::onMainWindowClose);
        }
        closeCheckTimer_->start();
        return;
    }
    if (closeCheckTimer_)
        closeCheckTimer_->stop();
    if (windowBool("wasRejected", false))
        emit filterDialogCanceled();
    else
        emit filterDialogAccepted();
}

void UserInterfaceSession::onQuitApp()
{
    if (quitting_) {
        // The services are down already; only the loop may need ending again.
        services_.quitEventLoop();
        return;
    }
    quitting_ = true;

    cancelCameraCardCheck(kCheckDroppedAtQuit);
    invokeOnWindow("cancelAllProcessingNoWait");
    QElapsedTimer waited;
    waited.start();
    bool busy = windowBool("isProcessing", false);
    while (busy) {
        if (waited.elapsed() >= quitWaitLimitMs_) {
            LogToConsole(QStringLiteral("onQuitApp: the main window is still busy after %1 ms; quitting anyway")
                             .arg(quitWaitLimitMs_));
            break;
        }
        // The pump's sleep ends as soon as the work has stopped: idle
        // workers then cost the quit a few milliseconds, not a whole pump.
        QElapsedTimer slept;
        slept.start();
        do {
            QThread::msleep(kQuitPollIntervalMs);
            busy = windowBool("isProcessing", false);
        } while (busy && slept.elapsed() < kQuitPumpIntervalMs);
        QCoreApplication::processEvents();
    }

    services_.stopFolderScanner();
    if (useCatalogDatabase_)
        services_.stopCatalogDatabase();
    services_.releaseThreadPoolGroups();
    services_.stopThreadPools();
    services_.quitEventLoop();
}
