/*
 * Runs a bare main window with the product name and a status line, plus file operations, copying
 * from cards, notifications and a note of the first scan. The constructor makes only the widgets;
 * Init then builds the services in an order their dependencies require. Several of the steps test
 * the member they set, so running them again changes nothing. An accepted close ends the
 * notifications and the watch for drives before it is announced, and the destructor takes back the
 * hooks that were installed for the whole process.
 */
#include "PlainMainWindow.h"

#include "DiskArrivalHelper.h"
#include "ExportProgress.h"
#include "Exporter.h"
#include "BulkRename.h"
#include "FileBatchController.h"
#include "DestinationPresetManager.h"
#include "FileConflictDispositionCallback.h"
#include "FileConflictDispositionView.h"
#include "FileCopyDialog.h"
#include "FileNamingPresetManager.h"
#include "IngestProgress.h"
#include "FileManager.h"
#include "FileNamingPrompt.h"
#include "NotificationManager.h"
#include "ProgressNotificationProxy.h"
#include "WindowConfiguration.h"
#include "WorkspacePresetManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "BaseGraphicsApplication.h"
#include "LogToConsole.h"
#include "Scanner.h"
#include "ScanningStatus.h"
#include "SettingsManager.h"

PlainMainWindow::PlainMainWindow(const QString& productName, const QStringList& missingServices, QWidget* parent,
                                 Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setObjectName(QStringLiteral("PlainMainWindow"));
    setWindowTitle(productName);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    titleLabel_ = new QLabel(productName, central);
    titleLabel_->setObjectName(QStringLiteral("productLabel"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    // Set on the label itself so that the application's style sheet keeps it large.
    titleLabel_->setStyleSheet(QStringLiteral("font-size: 28pt; font-weight: bold;"));
    layout->addWidget(titleLabel_);
    setCentralWidget(central);

    // With "Scanner" and "Exporter" missing, the line reads "Not available in this build: Scanner,
    // Exporter".
    statusText_ = missingServices.isEmpty()
                      ? tr("Ready")
                      : tr("Not available in this build: %1").arg(missingServices.join(QStringLiteral(", ")));
    // A status bar message is temporary and can be replaced by others, so the text is also kept in
    // statusText_, which statusText() returns.
    statusBar()->showMessage(statusText_);
    resize(960, 600);
}

// The hooks are removed here, while the members they use still exist; the child objects go later,
// in the base class destructors. The settings library is cleared only if it is still this window's
// own, so one installed since by someone else stays.
PlainMainWindow::~PlainMainWindow()
{
    removeBrowserServices();
    // A set fileManager_ shows that createFileOperations ran and installed the dialogs; a window
    // that was never initialized leaves them alone.
    if (fileManager_)
        FileBatchController::setDialogs({});
    removeExportServices();
    // Lookups from elsewhere go back to the empty library before this one goes.
    if (settingsLibrary_ && SettingsManager::instance() == settingsLibrary_)
        SettingsManager::setInstance(nullptr);
}

QString PlainMainWindow::statusText() const
{
    return statusText_;
}

// The order matters. createNotifications uses fileManager_ without a null check and passes on
// windowConfiguration_ as it stands at that moment, so it follows the first two steps.
void PlainMainWindow::Init()
{
    LogToConsole(QStringLiteral("PlainMainWindow: %1").arg(statusText_));
    createFileOperations();
    initControls();
    createNotifications();
    installBrowserServices();
    initScanningStatus();
}

void PlainMainWindow::createFileOperations()
{
    if (fileManager_)
        return;
    fileManager_ = new FileManager(FileOpAllKinds, nullptr, this);
    diskArrival_ = new DiskArrivalHelper(this);
    fileManager_->setDiskArrivalHelper(diskArrival_);

    // The questions of the file commands are asked over this window.
    FileBatchController::Dialogs dialogs;
    // The view lives on the stack, so the question is asked and answered before the callback
    // returns.
    dialogs.resolveConflict = [](const QFileInfo& incoming, const QFileInfo& existing, bool moves) {
        FileConflictDispositionView view(incoming, existing, moves);
        return view.askDisposition();
    };
    dialogs.promptNaming = [](const ImageMediaItem& sample, bool rename, FileNamingSettings* naming,
                              DestinationSettings* destination, QWidget* parent) {
        return FileNamingPrompt::prompt(sample, rename, naming, destination, 0, parent);
    };
    // Only an accepted dialog gives true; cancelling or closing it counts as a refusal.
    dialogs.bulkRename = [](FileBatch* batch, FileNamingPresetManager* naming, DestinationPresetManager* destination) {
        BulkRename dialog(batch, naming, destination, nullptr);
        return dialog.exec() == QDialog::Accepted;
    };
    // The dialogs are set for the whole process. None of the three callbacks captures the window,
    // so they hold no pointer to it.
    FileBatchController::setDialogs(dialogs);

    copyPhotosFromCardAction_ = new QAction(tr("Copy Photos From Card..."), this);
    copyPhotosFromCardAction_->setObjectName(QStringLiteral("copyPhotosFromCardAction"));
    addAction(copyPhotosFromCardAction_);
    connect(copyPhotosFromCardAction_, &QAction::triggered, this, [this] { copyPhotosFromCard(QStringList()); });
    // A card that arrives with camera folders opens the copy dialog for them,
    // after the arrival's own handling.
    connect(diskArrival_, &DiskArrivalHelper::DrivesAdded, this, [this](const QFileInfoList& drives) {
        // Drives reported together share one list: two cards with one and two camera folders open
        // a single dialog for three folders.
        QStringList folders;
        for (const QFileInfo& drive : drives)
            folders << FileCopyDialog::findCameraFolders(drive);
        // Queued, so the dialog opens from the event loop after every handler of DrivesAdded has
        // returned. The folders are captured by copy, and with this window as the context the call
        // is dropped if the window goes first.
        if (!folders.isEmpty())
            QMetaObject::invokeMethod(this, [this, folders] { copyPhotosFromCard(folders); }, Qt::QueuedConnection);
    });
}

void PlainMainWindow::copyPhotosFromCard(const QStringList& folders)
{
    // Either manager is null when the window has none for that store name or it is of another
    // type.
    auto* destinations = qobject_cast<DestinationPresetManager*>(presetManager(QStringLiteral("DestinationPreset")));
    auto* naming = qobject_cast<FileNamingPresetManager*>(presetManager(QStringLiteral("FileNamingPreset")));
    // The plain window keeps no collections: nothing gathers the copies.
    FileCopyDialog::copyFromCard(folders, destinations, naming, workspaces_, nullptr, diskArrival_, ingestProgress_,
                                 this);
}

void PlainMainWindow::createNotifications()
{
    if (notifications_)
        return;
    notifications_ = new NotificationManager(windowConfiguration_, this);
    ingestProgress_ = new IngestProgress(notifications_, this);
    registerTips();
    // Called later for an operation, when it reads notifications_ afresh through the window.
    fileManager_->setProgressNotifier([this](FileOp* operation) {
        return ProgressNotificationProxy::followOperation(notifications_, operation);
    });
    installExportServices();
}

void PlainMainWindow::initScanningStatus()
{
    // Only a run that scans folders into its catalog has a first scan.
    if (scanningStatus_ || !Scanner().reconciler())
        return;
    // The label comes before the status object because onVirginScanChanged writes to it.
    scanningLabel_ = new QLabel(this);
    scanningLabel_->setObjectName(QStringLiteral("scanningLabel"));
    statusBar()->addPermanentWidget(scanningLabel_);
    scanningStatus_ = new ScanningStatus(this);
    scanningStatus_->setTimeout(30);
    connect(scanningStatus_, &ScanningStatus::virginScanChanged, this, &PlainMainWindow::onVirginScanChanged);
    if (scanningStatus_->virginScan())
        Scanner().startInitialOverdrive();
    // The signal tells only of changes, so the present state is applied once by hand. If no first
    // scan is running, the label is still empty, and the call neither logs nor shows anything.
    onVirginScanChanged(scanningStatus_->virginScan());
}

void PlainMainWindow::onVirginScanChanged(bool virginScan)
{
    // The label's old text serves as the memory of a running first scan, so this test must precede
    // setText. True logs "begins"; a later false finds the text and logs "has ended"; a further
    // false finds it empty and logs nothing.
    if (virginScan || !scanningText().isEmpty())
        LogToConsole(QStringLiteral("PlainMainWindow: the first scan into the new catalog %1")
                         .arg(virginScan ? QStringLiteral("begins") : QStringLiteral("has ended")));
    if (scanningLabel_)
        scanningLabel_->setText(virginScan ? tr("Reading your folders into the new catalog") : QString());
}

QString PlainMainWindow::scanningText() const
{
    return scanningLabel_ ? scanningLabel_->text() : QString();
}

bool PlainMainWindow::isProcessing() const
{
    return Scanner::isRunning();
}

void PlainMainWindow::reject()
{
    // Set before close(), which emits mainWindowClosed before it returns: a listener that asks
    // wasRejected() then gets the right answer.
    rejected_ = true;
    close();
}

void PlainMainWindow::cancelAllProcessingNoWait()
{
    // Logged before the stop, so the text gives the state the scanner was in.
    LogToConsole(QStringLiteral("PlainMainWindow: stopping background scanning (%1)").arg(Scanner::stateText()));
    Scanner::stop();
}

void PlainMainWindow::closeEvent(QCloseEvent* event)
{
    // The base class settles first whether the close is accepted; a refused close leaves the
    // notifications and the drive watch running.
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        if (notifications_)
            notifications_->closeAll();
        if (diskArrival_) {
            diskArrival_->stopped = true;
            diskArrival_->stopListening();
        }
        // Emitted last, so listeners find the notifications closed and the listening ended.
        emit mainWindowClosed();
    }
}

// The window may have moved to a screen of another pixel ratio.
void PlainMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
        app->updateDevicePixelRatio();
}

void PlainMainWindow::resizeEvent(QResizeEvent* event)
{
    // The size can change without a move, so the pixel ratio is brought up to date here too.
    QMainWindow::resizeEvent(event);
    if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
        app->updateDevicePixelRatio();
}
