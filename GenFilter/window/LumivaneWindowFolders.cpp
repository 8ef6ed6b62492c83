#include "LumivaneWindow.h"
#include "BaseGraphicsApplication.h"

#include "DockMaster.h"
#include "CollectionManager.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FolderItemsModel.h"
#include "FolderMonitor.h"
#include "FileNamingPresetManager.h"
#include "FolderOpener.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "IHostAdapter.h"
#include "IngestProgress.h"
#include "LogToConsole.h"
#include "ProcessLifecycle.h"
#include "KeywordManager.h"
#include "MediaItemsModel.h"
#include "MigrationCommand.h"
#include "MigrationReport.h"
#include "MetadataPresetManager.h"
#include "PanelMaster.h"
#include "ProgressNotification.h"
#include "Scanner.h"
#include "ScanningStatus.h"
#include "ShortcutManager.h"
#include "Undoer.h"
#include "WindowPresets.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {

constexpr int FoldersDockWidth = 260;

} // namespace

void LumivaneWindow::createFoldersPanel()
{
    // The catalog program browses folders; the plug-in launches edit one
    // image from their host.
    if (launchMode() != IHostAdapter::Standalone) {
        addUnavailableFoldersPanel();
        return;
    }
    MediaItemsModel* model = mediaItemsModel();
    if (!model || !m_panelMaster) {
        passOver(QStringLiteral("FoldersPanel"), model ? QStringLiteral("the panel docks") : QStringLiteral("the item model"));
        return;
    }

    const std::shared_ptr<Brackenfold::FileSystemWatcher> watcher = fileSystemWatcher();
    m_folderMonitor = new FolderMonitor(this);
    m_folderMonitor->setFileSystemWatcher(watcher);
    m_folderMonitor->setMediaModel(model);
    m_folderMonitor->setCollectionManager(m_collections);
    if (m_presets) {
        m_folderMonitor->setMetadataPresetManager(m_presets->managerOf<MetadataPresetManager>());
        m_folderMonitor->setFileNamingPresetManager(m_presets->managerOf<FileNamingPresetManager>());
        // New presets typed up in the monitor dialog are named by the
        // window's preset editor; the metadata panel leaves them to it.
        m_folderMonitor->setPresetEditor(m_presets->editor());
    }

    // "-no-folder-scanner" leaves the tree to what the catalog and the
    // change notices tell it; "-show-db-folders" has the tree list the
    // catalog's folders as well.
    FolderView::Services services;
    const BaseGraphicsApplication* application = BaseGraphicsApplication::app();
    const int options = application ? application->launchOptions() : 0;
    if (options & BaseGraphicsApplication::NoFolderScanner)
        services.folderModelLaunchFlags |= FolderItemsModel::ScanningOff;
    if (options & BaseGraphicsApplication::ShowDatabaseFolders)
        services.folderModelLaunchFlags |= FolderItemsModel::CatalogInUse;
    // A Shift start, or one after several unclean runs, starts the tree
    // afresh: the saved expansion and selection may be what failed.
    services.safeMode = application && application->isSafeModeRequested();
    m_foldersPanel = new FoldersPanel;
    m_foldersPanel->initialize(model, m_collections, m_keywords, m_notificationManager, m_copyPaster,
                               diskArrivalHelper(), m_folderMonitor, watcher, folderExporter(), std::move(services));
    logStartupTiming("FilterWindow::InitControls After initialize Folders Panel");
    FolderView* view = m_foldersPanel->folderView();
    connectRootFolderRemovals(view);
    // The tree's notices (a filter cleared for a new bookmark, a folder whose
    // sidecars cannot be written) are for the user, not the log.
    connect(view, &FolderView::notification, this, &LumivaneWindow::showUIActionNotification);
    view->setAuditionChecks([this] { return isAuditioningInPreview(); }, [this] { return confirmEndAuditioning(); });
    m_panelMaster->addPanel(m_foldersPanel, DockTopLeft);
    m_dockMaster->setDockVisible(DockSide::DockLeft, true);
    // The dock opens wide enough for the header's buttons and a few levels
    // of names, once the window is assembled; a wider dock the user chose
    // stays.
    QTimer::singleShot(0, m_foldersPanel, [this] {
        if (m_dockMaster->dockDimension(DockSide::DockLeft) < FoldersDockWidth)
            m_dockMaster->setDockDimension(DockSide::DockLeft, FoldersDockWidth);
    });

    // The tree's keys are the user's to change, like every other command's.
    if (ShortcutManager* shortcuts = ShortcutManager::instance()) {
        for (QAction* action : view->shortcutActions()) {
            if (shortcuts->addWindowAction(action->objectName(), action->text(), action->shortcuts(), action))
                shortcuts->setDefaultCategory(action->objectName(),
                                              { tr("Organizing"), tr("Files, Folders, and Collections") });
            else
                LogToConsole(QStringLiteral("FoldersPanel: the command identifier \"%1\" is taken").arg(action->objectName()));
        }
    }
    logStartupTiming("FilterWindow::InitControls After setup Folder View");

    // Changing folders is a step of the catalog's undo.
    if (Undoer* undo = undoer()) {
        undo->registerUndoable(view);
        connect(view, &FolderView::undoableChanged, undo, &Undoer::commit);
    }
    logStartupTiming("FilterWindow::InitControls After setup Undo");
    // Monitoring counts as a file operation of the window while it lasts,
    // and the tree's file commands wait for running operations.
    if (FileManager* files = fileManager()) {
        FileOperationMinder* minder = files->minder();
        connect(m_folderMonitor, &FolderMonitor::monitoringChanged, minder, [minder](bool monitoring) {
            if (monitoring)
                minder->operationBegan(QStringLiteral("monitoring"));
            else
                minder->operationEnded(QStringLiteral("monitoring"));
        });
        connect(minder, &FileOperationMinder::inProgressChanged, view,
                [view](bool inProgress) { view->setFileOperationInProgress(inProgress); });
    }
    // The batch's presets go into each new image, one undo step a setting.
    connect(m_folderMonitor, &FolderMonitor::presetsRequested, this,
            [this, model](const QSet<QString>& presets, const QUuid& id) {
                const QModelIndex index = model->indexForUuid(id);
                onSelectFolderMonitorSetting(index, presets);
            });
    // A copy from a card chose its destination: the tree goes there. The
    // copy ends any monitoring first, so its files are not taken for shots.
    if (m_ingestProgress) {
        connect(m_ingestProgress, &IngestProgress::DestinationWasSet, view, &FolderView::onIngestDestinationSet);
        connect(m_ingestProgress, &IngestProgress::ingestBegan, m_folderMonitor, &FolderMonitor::stopMonitoring);
    }

    // The notices: the first scan into a new catalog, and the reconciler's
    // initial fast pass (as stored for its start, then as it changes).
    if (ScanningStatus* status = scanningStatus()) {
        connect(status, &ScanningStatus::virginScanChanged, m_foldersPanel, &FoldersPanel::virginScanChanged);
        m_foldersPanel->virginScanChanged(status->virginScan());
    }
    // Connected before the stored state is read: the reconciler writes it
    // before it tells, so a change in between is not lost.
    if (FileReconcilerThread* reconciler = Scanner().reconciler())
        connect(reconciler, &FileReconcilerThread::initialOverdriveChanged, m_foldersPanel,
                &FoldersPanel::setInitialOverdrive, Qt::QueuedConnection);
    m_foldersPanel->setInitialOverdrive(
        QSettings().value(QStringLiteral("FileReconcilerThread/initialOverdrive"), false).toBool());

    // Cancelling all processing ends the monitoring first: with the scanner
    // and the file operations stopping, an arriving shot would be left
    // half taken over.
    prependBackgroundWork({ [monitor = QPointer<FolderMonitor>(m_folderMonitor)] {
                               if (monitor)
                                   monitor->stopMonitoring();
                           },
                            [monitor = QPointer<FolderMonitor>(m_folderMonitor)] {
                                return monitor && monitor->isMonitoring();
                            },
                            {}, QStringLiteral("folder monitoring") });

    // Closing keeps the tree's place for the next run.
    connect(this, &FilterWindow::mainWindowClosed, m_foldersPanel, &FoldersPanel::saveState);
}

void LumivaneWindow::handFoldersTheirServices()
{
    // The copy-paster and the keyword manager are made after the panel.
    if (!m_foldersPanel)
        return;
    FolderView* view = m_foldersPanel->folderView();
    if (m_copyPaster)
        view->setCopyPaster(m_copyPaster);
    else
        passOver(QStringLiteral("FoldersPanel copy and paste"), QStringLiteral("the window's copy-paster"));
    if (m_keywords) {
        view->setKeywordManager(m_keywords);
        m_folderMonitor->setKeywordManager(m_keywords);
    } else {
        passOver(QStringLiteral("FoldersPanel keywords"), QStringLiteral("the keyword manager"));
    }
}

VolumeManager* LumivaneWindow::volumeManager() const
{
    FolderView* view = m_foldersPanel ? m_foldersPanel->folderView() : nullptr;
    return view ? view->volumeManager() : nullptr;
}

FolderView* LumivaneWindow::importFolderView() const
{
    return m_foldersPanel ? m_foldersPanel->folderView() : nullptr;
}

void LumivaneWindow::openFolder()
{
    if (!m_folderOpener) {
        m_folderOpener = new FolderOpener(this);
        // The folder is looked at on a worker and then bookmarked or shown.
        connect(m_folderOpener, &FolderOpener::folderChosen, this,
                [this](const QString& folder) { importNamedFolder(folder); });
    }
    m_folderOpener->open();
}

void LumivaneWindow::runMigrateCommand(const QString& file, const MigrationCommand* taken)
{
    FolderView* view = importFolderView();
    if (!view || !taken) {
        FilterWindow::runMigrateCommand(file, taken);
        return;
    }
    const MigrationCommand& command = *taken;
    if (command.folders.isEmpty()) {
        // Kept for when its folders are back; the user hears why nothing came.
        LogToConsole(QStringLiteral("FilterWindow: the migrate command %1 names no existing folder").arg(file));
        showUIActionNotification(
            tr("%1 was not run: none of its folders exists").arg(QFileInfo(file).fileName()), 6000);
        return;
    }
    // Handed over again while its bookmarks still wait for the disk, the
    // file is still there: it is asked and imported once.
    const QString inFlight = QFileInfo(file).absoluteFilePath();
    if (m_migrationsInFlight.contains(inFlight)) {
        LogToConsole(QStringLiteral("FilterWindow: the migrate command %1 is already being carried out").arg(file));
        return;
    }
    activateWindow();
    raise();
    const bool accepted = m_migrationConfirmer
                              ? m_migrationConfirmer(command.folders, command.collections)
                              : MigrationReport(command.folders, command.collections).exec() == QDialog::Accepted;
    if (!accepted)
        return;
    // The command file goes only once every step took, the bookmarks' too
    // (they answer once the disk has): a refused or failed migration can be
    // run again.
    struct Outcome {
        int folderAnswersDue = 0;
        bool otherStepsDone = false;
        bool succeeded = true;
    };
    const auto outcome = std::make_shared<Outcome>();
    m_migrationsInFlight.insert(inFlight);
    const auto removeOnceAllTook = [this, outcome, file, inFlight] {
        if (outcome->folderAnswersDue > 0 || !outcome->otherStepsDone)
            return;
        m_migrationsInFlight.remove(inFlight);
        if (!outcome->succeeded)
            return;
        if (!QFile::remove(file))
            LogToConsole(QStringLiteral("FilterWindow: the migrate command %1 could not be removed").arg(file));
    };
    outcome->folderAnswersDue = command.folders.size();
    for (const QString& folder : command.folders) {
        view->findOrCreateRootFolder(folder, [outcome, folder, removeOnceAllTook](const QModelIndex& bookmark) {
            if (!bookmark.isValid()) {
                LogToConsole(QStringLiteral("FilterWindow: the migrated folder %1 was not bookmarked").arg(folder));
                outcome->succeeded = false;
            }
            --outcome->folderAnswersDue;
            removeOnceAllTook();
        });
    }
    bool succeeded = true;
    if (m_collections) {
        for (const VirtualPath& collection : command.collections)
            if (!m_collections->containsCollection(collection))
                m_collections->addCollection(collection);
    } else if (!command.collections.isEmpty()) {
        passOver(QStringLiteral("migrated collections"), QStringLiteral("the collection manager"));
        succeeded = false;
    }
    // The keyword list is the user's own file: read, never deleted.
    if (!command.keywordFile.isEmpty()) {
        QString error;
        if (!m_keywords) {
            passOver(QStringLiteral("migrated keywords"), QStringLiteral("the keyword manager"));
            succeeded = false;
        } else if (!m_keywords->importKeywordSetText(tr("Migrated Keywords"), command.keywordLines, &error)) {
            LogToConsole(QStringLiteral("FilterWindow: the migrated keywords were not imported: %1").arg(error));
            succeeded = false;
        }
    }
    outcome->succeeded = outcome->succeeded && succeeded;
    outcome->otherStepsDone = true;
    removeOnceAllTook();
}
