#pragma once

#include <functional>

#include "BaseGraphicsApplication.h"
#include "CommandLineOptions.h"
#include "MediaItem.h"
#include <QString>
#include <QStringList>

#include <memory>

class BackgroundActivityDialog;
class BatchRun;
class CameraProfileManager;
class MediaItemsPool;
class RemoteHostImageSource;

class QAction;
class QEvent;
class QMainWindow;
class TerminationSignalWatcher;
class UserInterfaceSession;

// The application object of the main program. The constructor reads the
// command line, decides the launch mode, creates the host adapter and
// schedules the one start slot of that mode; nothing of a launch runs before
// the event loop starts.
class IGeneralFilter;

class StandaloneHostApplication : public BaseGraphicsApplication
{
    Q_OBJECT

public:
    // Exit codes of runs that could not do what the command line asked; a
    // batch that ran ends with its own (BatchRun: 5 files skipped or failed,
    // 6 interrupted).
    static constexpr int kCommandLineErrorExitCode = 2;
    static constexpr int kCannotRunExitCode = 3; // batch, import or server mode not possible
    static constexpr int kAlreadyRunningExitCode = 4; // another run of this user holds the instance lock

    StandaloneHostApplication(int& argc, char** argv);
    ~StandaloneHostApplication() override;

    static StandaloneHostApplication* instance();

    QMainWindow* mainWindow() const override;
    std::shared_ptr<QMainWindow> sharedMainWindow() const override;
    IHostAdapter* hostAdapter() const override { return hostAdapter_; }
    CameraProfileManager* cameraProfileManager() const override { return cameraProfileManager_.get(); }
    LensProfileManager* lensProfileManager() const override { return lensProfileManager_; }
    QAction* backgroundActivityAction() const override { return backgroundActivityAction_; }
    QString init2TestRecord() const override { return options_.startupTimingRecord; }
    void setInit2TestRecord(const QString& record) override { options_.startupTimingRecord = record; }

    // The command line as parsed by the constructor.
    const CommandLineOptions& commandLine() const { return options_; }
    bool withUserInterface() const { return options_.withUserInterface; }
    bool useCatalogDatabase() const { return useCatalogDatabase_; }
    QStringList filesToOpen() const;

    // Registers the "*.ttf" fonts of "res:fonts/"; returns how many loaded.
    static int loadFonts();
    // The application's part of the shutdown, run by main after the event loop.
    void finishApplication();

    // Names of the services this run goes without, for the start-up log.
    QStringList missingServices() const;

protected:
    bool event(QEvent* event) override;

signals:
    void filterDialogAccepted();
    void filterDialogCanceled();
    void filterDialogFailed();

public slots:
    void startAsServer();
    void startAsStandAlone();
    void runCameraProfileImport();
    void startLensProfiles();

    void RunUI();
    void onMainWindowClose();
    void onOK();
    void onCancel();
    void onQuitApp();
    void exitDelayed() override;
    void AssertFailed(QString message, bool needsWriteToConsole);
    void BFAssertFailed(QString fileName, int lineNumber, QString function, int* result);
    void BFAssertFailed(QString fileName, int lineNumber, QString function, QString message, int* result);
    void onBackgroundActivityDialogActionTriggered(bool checked);
    void onBackgroundActivityDialogClosed();

    // Batch mode: prepares the batch and runs its first job (BatchRun). A
    // batch that cannot start ends the program with kCannotRunExitCode; one
    // that ran ends it with the batch's own code.
    bool startBatch();

private:
    // An external editor's accept: the handed-over images that are not
    // camera originals are rendered with their edits over their own files,
    // and the run ends once that is done.
    void writeBackForHost();
    QList<MediaItemPtr> itemsToWriteBack();
    void stopWindowExitDelayTimer();

    // Hands an external editor's files to the importer, which reads them on
    // a worker; refused gets those it refused, which are logged, once all
    // the others are in the pool.
    void takeHandedOverFiles(const QStringList& files, const QString& logPrefix,
                             std::function<void(const QStringList&)> refused = {});
    // The same once the camera profiles have loaded (at once when they
    // have): reading a raw file asks for its camera's profile, and this
    // thread never waits for the load. refused gets those refused.
    void takeHandedOverFilesOnceProfilesLoad(const QStringList& files, const QString& logPrefix,
                                            std::function<void(const QStringList&)> refused = {});

    // A second start's folder or files, taken as the system's file-open
    // events; the window comes to the front either way.
    void listenForSecondStarts();
    void takeSecondStart(const QStringList& paths);

    bool parseCommandLine();
    void createHostAdapter();
    // Installs the program's folder-scanning service: a working one in a
    // standalone launch with a window (without a reconciler under
    // -no-file-reconciler), a disabled one in every other launch.
    void installScanningService();
    void quitWithError(const QString& message, int exitCode);

    CommandLineOptions options_;
    bool useCatalogDatabase_ = false;
    IHostAdapter* hostAdapter_ = nullptr;
    // The host image reader's way to the plug-in's pixels, in server mode only.
    std::unique_ptr<RemoteHostImageSource> hostImageSource_;
    // The whole-edit filter service; null when it could not be made.
    std::unique_ptr<IGeneralFilter> generalFilter_;
    std::unique_ptr<CameraProfileManager> cameraProfileManager_;
    LensProfileManager* lensProfileManager_ = nullptr;
    bool okHandled_ = false;
    // The "Default" pool, made on the first accept of an external editor.
    MediaItemsPool* defaultPool_ = nullptr;
    int warmUpId_ = 0;
    QAction* backgroundActivityAction_ = nullptr;
    BackgroundActivityDialog* backgroundActivityDialog_ = nullptr;
    UserInterfaceSession* session_ = nullptr;
    TerminationSignalWatcher* terminationWatcher_ = nullptr;
    // A termination signal has asked the window to close.
    bool closingForSignal_ = false;
    QString crashSentinelKey_ = QStringLiteral("crashSentinel");
    QString startError_;

    // The batch of a "-bulk=" launch; null otherwise.
    BatchRun* batch_ = nullptr;
};
