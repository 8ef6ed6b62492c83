#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CameraProfileManager;
class LensProfileManager;
class IHostAdapter;
class QMainWindow;
class QTimer;

// The life of the main window within a run: RunUI opens it, its closing turns
// into an accepted or cancelled result, and onQuitApp takes the application
// down in a fixed order (window work cancelled and awaited, folder scanner,
// catalog database, the named thread pools' groups, then their workers,
// event loop). The application object owns one session and forwards its
// RunUI, onMainWindowClose and onQuitApp slots and the three result signals
// to it. Main thread only.
//
// The window is reached through the operation names of the main window
// (Init, cancelAllProcessingNoWait, isProcessing, batchImportFiles, wasRejected,
// signal mainWindowClosed); a window without one of them gets a log line, and
// the step counts as not done.
class UserInterfaceSession : public QObject
{
    Q_OBJECT

public:
    // State of the application's whole-edit filter.
    enum class WholeEditFilter
    {
        Available,
        NotBuilt, // the filter subsystem is not part of this program: logged, the window opens
        Failed    // construction failed: the window does not open
    };

    // The services the session starts and stops. The defaults reach the real
    // ones and log the ones this program does not hold; tests replace them.
    struct Services
    {
        // The start-up timing mark of the program's start clock.
        std::function<void(const char* mark)> logStartupTiming;
        std::function<std::shared_ptr<QMainWindow>()> createMainWindow;
        // Option bit 0: a profile folder changed since the last run.
        std::function<void(int options)> startCatalogDatabase;
        std::function<int()> profileFolderChanges;
        // Background scanning starts once the window is initialised.
        std::function<void()> startFolderScanner;
        std::function<void()> stopFolderScanner;
        std::function<void()> stopCatalogDatabase;
        // Empties the named thread pools' groups: a group abort after the
        // quit reaches no worker.
        std::function<void()> releaseThreadPoolGroups;
        std::function<void()> stopThreadPools;
        std::function<void()> quitEventLoop;
        std::function<void(const QString& title, const QString& text)> showCritical;
        // For each file, given the local-encoded roots of the volume it may
        // lie on, true when it lies on a camera card. It lists volumes (a
        // slow card, a hung network mount): it runs on a thread of its own
        // that nobody waits for, works on its own copies only, touches
        // nothing of Qt's and stops early once `cancelled` is set.
        std::function<std::vector<bool>(const std::vector<std::vector<std::string>>& rootsPerFile,
                                        const std::atomic<bool>& cancelled)>
            cameraCardFlags;
        // Starts the check's thread, detached; throws when it cannot.
        std::function<void(std::function<void()> work)> startDetachedThread;
    };

    explicit UserInterfaceSession(QObject* parent = nullptr);
    ~UserInterfaceSession() override;

    static Services defaultServices();
    // The log line of the catalog's start about the profile folders: names
    // the managers this run goes without, or says that both were asked. (The
    // window compares the profile databases as well, off the interface
    // thread once the profiles load, and empties the disk cache on a change.)
    static QString profileFolderCheckLine(bool cameraManager, bool lensManager);
    // The catalog's option bit 0 when a profile folder changed since the
    // last run: the camera manager is asked first, the lens manager only
    // when the camera one saw no change; a missing manager is not asked.
    static int profileFolderOptions(CameraProfileManager* cameras, LensProfileManager* lenses);

    void setServices(const Services& services) { services_ = services; }
    const Services& services() const { return services_; }
    void setHostAdapter(IHostAdapter* adapter) { hostAdapter_ = adapter; }
    void setUseCatalogDatabase(bool use) { useCatalogDatabase_ = use; }
    bool useCatalogDatabase() const { return useCatalogDatabase_; }
    void setWholeEditFilter(WholeEditFilter state) { wholeEditFilter_ = state; }

    // Files named on the command line or handed over before the window exists;
    // RunUI has them imported in a standalone launch, once a background check
    // has left out those on camera cards.
    QStringList filesToOpen() const { return filesToOpen_; }
    void setFilesToOpen(const QStringList& files) { filesToOpen_ = files; }
    void addFileToOpen(const QString& file) { filesToOpen_.append(file); }

    QMainWindow* mainWindow() const { return mainWindow_.get(); }
    std::shared_ptr<QMainWindow> sharedMainWindow() const { return mainWindow_; }
    // Drops the session's share of the window (application finish).
    void releaseMainWindow();
    bool isUserInterfaceRunning() const { return userInterfaceRunning_; }
    // Whether a camera-card check runs whose answer the window still awaits.
    bool isCheckingForCameraCards() const { return cameraCardCheck_ != nullptr; }

    // Upper bound of onQuitApp's wait for the window's work to end; a window
    // still busy after it is logged and the quit goes on.
    void setQuitWaitLimit(int milliseconds) { quitWaitLimitMs_ = milliseconds; }
    int quitWaitLimit() const { return quitWaitLimitMs_; }

    // The roots a removable volume holding the path may have ("/media/<name>",
    // "/media/<user>/<name>", "/run/media/<user>/<name>" or "/mnt/<name>"),
    // outermost first; empty for other paths.
    static QStringList removableVolumeRoots(const QString& path);
    // True when the folder holds a folder named "dcim" in any letter case.
    static bool holdsDcimFolder(const QString& folder);
    // The files that do not lie on a camera card (a removable volume with a
    // DCIM folder at its root); those are imported through the card copy.
    // Logs nothing: it may still run on its thread when the program ends.
    static QStringList withoutCameraCardFiles(const QStringList& files);
    // The check's own work: plain POSIX calls only, so a thread that wakes
    // late at exit touches nothing already destroyed.
    static bool holdsDcimFolderAt(const std::string& folder);
    // Each file's volume roots in the local encoding, for the check's thread.
    static std::vector<std::vector<std::string>> volumeRootsOf(const QStringList& files);
    static std::vector<bool> cameraCardFlagsOf(const std::vector<std::vector<std::string>>& rootsPerFile,
                                               const std::atomic<bool>& cancelled);

public slots:
    void RunUI();
    void onMainWindowClose();
    void onQuitApp();

private slots:
    // The window has begun to close: the check goes on, and the window holds
    // its answer until the close ends or is taken back.
    void onMainWindowCloseStarted();

signals:
    void filterDialogAccepted();
    void filterDialogCanceled();
    void filterDialogFailed();

private:
    void openMainWindow();
    // The files to open are checked for camera cards off the interface
    // thread; the window imports what the check keeps once it is back.
    void startCameraCardCheck();
    void importCheckedFiles(const QStringList& files, const std::vector<bool>& onCard);
    // Drops the running check's answer, telling why in the log.
    void cancelCameraCardCheck(const QString& why);
    bool windowBool(const char* method, bool fallback) const;
    bool invokeOnWindow(const char* method);

    Services services_;
    IHostAdapter* hostAdapter_ = nullptr;
    bool useCatalogDatabase_ = false;
    WholeEditFilter wholeEditFilter_ = WholeEditFilter::NotBuilt;
    QStringList filesToOpen_;
    std::shared_ptr<QMainWindow> mainWindow_;
    bool userInterfaceRunning_ = false;
    QTimer* closeCheckTimer_ = nullptr;
    int quitWaitLimitMs_ = 120000;
    bool quitting_ = false;
    // The running camera-card check, shared with its thread; null when none.
    struct CameraCardCheck;
    std::shared_ptr<CameraCardCheck> cameraCardCheck_;
    QStringList checkedFiles_;
};
