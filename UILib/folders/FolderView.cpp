/*
 * Shows the folders and collections as a tree and turns the current node into the path filter of
 * the media model. FolderItemsModel holds the nodes, a proxy sorts and filters them, and indexes
 * of both kinds pass through here, mapped by sourceIndex() and proxyIndex(). A new current row
 * runs onCurrentFolderChanged() and updatePathSelection(), which restart scanning and watching and
 * then emit pathSelectionChanged. Choices by path go through populateAndSelectFolder(), which may
 * have to wait for the model to load the node. selectionReason_ is set before a selection and
 * decides what follows from it. initialize() connects the collaborators after construction.
 */
#include "FolderView.h"

#include "LvMessageBox.h"

#include "WholeLocalPath.h"

#include "AutoScrollDetector.h"
#include "CollectionManager.h"
#include "CollectionNameDialog.h"
#include "ContextGrabber.h"
#include "LvInputDialog.h"
#include "CopyPaster.h"
#include "ElidedLabel.h"
#include "FilePathString.h"
#include "FileSystemWatcher.h"
#include "FilterSortSettings.h"
#include "FolderItemDelegate.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderMonitor.h"
#include "LogToConsole.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "MediaItemsPool.h"
#include "NativeSettings.h"
#include "ProxyStyle.h"
#include "ReconcileRequestWatcher.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "StringUtils.h"
#include "VolumeManager.h"

#include <QAction>
#include <QDir>
#include <QCursor>
#include <QFileDialog>
#include <QPointer>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

namespace {

// Whether this group exists also tells restoreState() if there is a saved tree at all.
// updatePathSelection() spells the name out in its own key, so a new name has to be changed there
// too.
const char* const SettingsGroup = "FolderView";

// Joins a letter and its combining accent into one character, so "e" plus U+0301 becomes "é". Used
// for the tooltip text; the paths that serve as keys keep the form they came in.
QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

QString FolderView::FolderViewUndoStateFragmentData::debugText() const
{
    return UndoStateFragmentData::debugText() + QStringLiteral("   [ Path: %1 ]").arg(path);
}

// Copies as the derived type, so the path comes along and the static_casts on fragment data in
// followCurrentFolderInUndo() and captureUndoState() stay valid.
UndoStateFragmentData* FolderView::FolderViewUndoStateFragmentData::clone() const
{
    return new FolderViewUndoStateFragmentData(*this);
}

// Gaps in the given services are filled first, because the folder model and the volume manager
// take theirs from services_ further down. A caller can thus replace the scanner, the volume
// source and the dialogs one by one.
FolderView::FolderView(NotificationManager* notificationManager, CollectionManager* collectionManager,
                       KeywordManager* keywordManager, QWidget* parent, Services services)
    : QTreeView(parent)
    , Undoable(new FolderViewUndoStateFragmentData)
    , services_(std::move(services))
    , notificationManager_(notificationManager)
    , collectionManager_(collectionManager)
    , keywordManager_(keywordManager)
{
    // The signals carry these by queued connections too.
    qRegisterMetaType<VirtualPathSet>("VirtualPathSet");
    qRegisterMetaType<FolderStringSet>("FolderStringSet");
    if (!services_.prompts.warn || !services_.prompts.confirmDelete) {
        const FolderPrompts boxes = FolderPrompts::messageBoxes();
        if (!services_.prompts.warn) {
            // Over the window the view sits in, not loose on the screen.
            const QPointer<FolderView> view(this);
            // The QPointer turns null when the view is destroyed, so a late call shows a box
            // without a parent instead of reaching into a dead view.
            services_.prompts.warn = [view](const QString& title, const QString& text) {
                LvMessageBox::warning(view ? view->window() : nullptr, title, text, QMessageBox::Ok,
                                      QMessageBox::NoButton);
            };
        }
        if (!services_.prompts.confirmDelete)
            services_.prompts.confirmDelete = boxes.confirmDelete;
    }
    // Has to follow the block above, which guarantees that prompts.warn is set by now.
    if (!services_.warn)
        services_.warn = services_.prompts.warn;
    // A cancelled directory dialog returns an empty string, and a replacement for this function
    // has to answer in the same way.
    if (!services_.chooseFolder) {
        services_.chooseFolder = [](QWidget* parent, const QString& start) {
            return QFileDialog::getExistingDirectory(parent, tr("Choose Folder to Bookmark"), start);
        };
    }
    if (!services_.chooseExportFolder) {
        services_.chooseExportFolder = [](QWidget* parent, const QString& start) {
            return QFileDialog::getExistingDirectory(parent, tr("Select Export Directory"), start);
        };
    }
    if (!services_.askCollectionName)
        services_.askCollectionName = &CollectionNameDialog::getCollectionName;
    if (!services_.askText) {
        // A small frameless box whose bottom edge sits at the pointer, kept
        // on its screen.
        services_.askText = [this](const QString& title, const QString& label, QString& text) {
            LvInputDialog dialog(this, Qt::Window | Qt::FramelessWindowHint);
            dialog.setWindowTitle(title);
            dialog.setLabelText(label);
            dialog.setTextValue(text);
            dialog.placeAbove(QCursor::pos());
            if (dialog.exec() != QDialog::Accepted)
                return false;
            // The text is both input and output: it fills the box at first and is overwritten on
            // acceptance alone, so after a cancel the caller still has its old value.
            text = dialog.textValue();
            return true;
        };
    }

    dragHoverTimer_ = new QTimer(this);
    autoScrollDetector_ = new AutoScrollDetector(this);
    folderModel_ = new FolderItemsModel(this, services_.folderModelLaunchFlags, services_.folderScanner);
    folderModel_->setPrompts(services_.prompts);
    deleteGrabber_ = new ContextGrabber(nullptr, QStringLiteral("Delete"), this);
    setObjectName(QStringLiteral("FolderView"));

    // No focus rectangle, and branches open on release, like the other trees.
    setStyle(ProxyStyle::shared());
    setItemDelegate(new FolderItemDelegate(this));
    // The view does not scroll by itself. recalculateHeight() makes the size hint tall enough for
    // all open rows, and bringing a row into sight is asked of the surroundings through
    // requestScrollIntoView.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHeaderHidden(true);
    setAcceptDrops(true);
    // Drops reach the tree through its viewport.
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);

    // Fires once, a second after it is started; onDragHoverTimeout() then opens the node kept in
    // dragHoverIndex_.
    dragHoverTimer_->setSingleShot(true);
    dragHoverTimer_->setInterval(1000);
    connect(dragHoverTimer_, &QTimer::timeout, this, &FolderView::onDragHoverTimeout);

    buildActions();

    connect(folderModel_, &FolderItemsModel::populateToPathFinished, this, &FolderView::onPopulateToPathFinished);
    connect(folderModel_, &FolderItemsModel::populateToPathFailed, this, &FolderView::onPopulateToPathFailed);
    connect(folderModel_, &FolderItemsModel::populateToPathAborted, this, &FolderView::onPopulateToPathAborted);

    proxyModel_ = new FolderItemsProxyModel(folderModel_);
    // QTreeView makes a new selection model here, so connections to selectionModel() have to come
    // after this line or they would hang on the old one.
    setModel(proxyModel_);

    connect(deleteGrabber_, &ContextGrabber::actionRequested, this, &FolderView::onDeleteContextTriggered);
    volumeManager_ = new VolumeManager(this, services_.volumeSource);
    if (services_.confirmRemoveBookmark)
        volumeManager_->setRemovalConfirmation(services_.confirmRemoveBookmark);
    connect(volumeManager_, &VolumeManager::hasRootFoldersChanged, this, &FolderView::hasRootFoldersChanged);
    // The entry to all that follows a change of node, whether it came from a click, a restored
    // state or undo.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &FolderView::onCurrentFolderChanged);
    // Taken from the folder model and not from the proxy, so onDataChanged() gets source indexes
    // and has to map them.
    connect(folderModel_, &QAbstractItemModel::dataChanged, this, &FolderView::onDataChanged);
    connect(folderModel_, &FolderItemsModel::collectionAdded, this, &FolderView::onCollectionAdded);
    // Opening, closing, adding, removing and sorting rows can all move the last visible row, which
    // is what the preferred height is measured by.
    connect(this, &QTreeView::expanded, this, &FolderView::recalculateHeight);
    connect(this, &QTreeView::collapsed, this, &FolderView::recalculateHeight);
    connect(this, &QTreeView::expanded, this, &FolderView::translateExpanded);
    connect(this, &QTreeView::collapsed, this, &FolderView::translateExpanded);
    connect(proxyModel_, &QAbstractItemModel::rowsInserted, this, &FolderView::recalculateHeight);
    connect(proxyModel_, &QAbstractItemModel::rowsRemoved, this, &FolderView::recalculateHeight);
    connect(proxyModel_, &QAbstractItemModel::layoutChanged, this, &FolderView::recalculateHeight);
    connect(proxyModel_, &QAbstractItemModel::modelReset, this, &FolderView::recalculateHeight);

    updateRemoveAction();
    // Runs at the next turn of the event loop. A caller that calls initialize() right after
    // construction thus has its connections in place before the restored filter and selection send
    // signals.
    QTimer::singleShot(0, this, &FolderView::restoreState);
}

FolderView::~FolderView()
{
    // Deleted by hand while the view's members still exist. Left to QObject's cleanup of children,
    // it would go after the FolderView part of the object has been destroyed.
    delete volumeManager_;
    volumeManager_ = nullptr;
}

// The media model, paster, monitor, watcher and collection manager may each be null, and their
// connections are then left out. Meant to be called once: a second call with the same media model
// would connect the subfolder action twice, and one click would switch the setting on and off
// again.
void FolderView::initialize(MediaItemsModel* mediaModel, CopyPaster* copyPaster, DiskArrivalHelper* diskArrivalHelper,
                            FolderMonitor* folderMonitor,
                            std::shared_ptr<Brackenfold::FileSystemWatcher> fileSystemWatcher, QObject* exporter)
{
    mediaModel_ = mediaModel;
    setCopyPaster(copyPaster);
    folderMonitor_ = folderMonitor;
    fileOperationInProgress_ = false;
    if (folderMonitor_) {
        connect(folderMonitor_, &FolderMonitor::monitoringChanged, this, [this](bool monitoring) {
            folderMonitorButton_->setVisible(monitoring);
            folderMonitorButton_->setToolTip(
                monitoring ? tr("A folder is being monitored: %1").arg(QDir::toNativeSeparators(folderMonitor_->monitoredFolder()))
                           : QString());
            folderModel_->setMonitoredFolder(monitoring ? folderMonitor_->monitoredFolder() : QString());
            // monitorDialogWanted_ is a request for one showing. It is dropped before the dialog
            // opens, so a later start of monitoring does not bring the dialog up by itself.
            if (monitoring && monitorDialogWanted_) {
                monitorDialogWanted_ = false;
                showMonitorDialog();
            }
        });
        connect(folderMonitor_, &FolderMonitor::startFailed, this, [this](const QString& problem) {
            // The request is taken back before the warning, which may run an event loop of its
            // own. A failed start that was not asked for with the dialog stays silent.
            const bool asked = monitorDialogWanted_;
            monitorDialogWanted_ = false;
            if (asked && !problem.isEmpty())
                warn(tr("Monitor Folder"), problem);
        });
        connect(folderMonitorButton_, &QToolButton::clicked, folderMonitor_, &FolderMonitor::raiseDialog);
    }
    if (mediaModel_) {
        FilterSortSettings* settings = mediaModel_->filterSortSettings();
        // setChecked() does not emit triggered, so neither this line nor onRecursiveChanged()
        // sends the value back into the settings. Connected to toggled instead, the two would call
        // each other.
        includeSubfoldersAction_->setChecked(settings->recursive());
        connect(includeSubfoldersAction_, &QAction::triggered, settings,
                [settings] { settings->setRecursive(!settings->recursive()); });
        connect(settings, &FilterSortSettings::recursiveChanged, this, &FolderView::onRecursiveChanged);
        connect(this, &FolderView::pathSelectionChanged, settings, &FilterSortSettings::setPathsFilter);
    }
    volumeManager_->init(diskArrivalHelper, folderModel_, services_.safeMode);
    if (fileSystemWatcher) {
        // The connections own nothing and the shared pointer is not kept, so the caller has to
        // keep the watcher alive. Qt removes the connections when it is destroyed. Changes on disk
        // flow into the folder model; expansion and the current folders flow back to the watcher.
        Brackenfold::FileSystemWatcher* watcher = fileSystemWatcher.get();
        connect(watcher, &Brackenfold::FileSystemWatcher::folderAdded, folderModel_, &FolderItemsModel::updateAddedFolder);
        connect(watcher, &Brackenfold::FileSystemWatcher::folderChanged, folderModel_,
                &FolderItemsModel::updateChangedFolder);
        connect(watcher, &Brackenfold::FileSystemWatcher::folderDeleted, folderModel_,
                &FolderItemsModel::updateDeletedFolder);
        connect(watcher, &Brackenfold::FileSystemWatcher::folderRenamed, folderModel_,
                &FolderItemsModel::updateMovedFolder);
        connect(watcher, &Brackenfold::FileSystemWatcher::unknownPathChange, folderModel_,
                &FolderItemsModel::onUnknownPathChange);
        connect(this, &FolderView::folderExpansionChanged, watcher,
                &Brackenfold::FileSystemWatcher::folderDidChangeExpansionInUI);
        connect(this, &FolderView::currentWatchedPathsChanged, watcher,
                &Brackenfold::FileSystemWatcher::setCurrentPaths);
    }
    folderModel_->initialize(collectionManager_, exporter);
    if (collectionManager_)
        connect(collectionManager_, &CollectionManager::quickCollectionChanged, this,
                &FolderView::onQuickCollectionChanged);
    if (folderMonitor_)
        folderMonitor_->setFolderItemsModel(folderModel_);
}

void FolderView::setCopyPaster(CopyPaster* copyPaster)
{
    copyPaster_ = copyPaster;
    // A paster that comes after the user picked a folder pastes there too.
    if (!copyPaster_)
        return;
    const QModelIndex current = currentIndex();
    copyPaster_->setCurrentTarget(current.isValid() ? filterPathFor(kindOf(current), pathOf(current)) : VirtualPath());
    QPointer<FolderView> view(this);
    // The paster can outlive the view, in which case the callback does nothing. The result of
    // pasteFolder() is dropped here, so the paster does not learn of a refusal.
    copyPaster_->setFolderPaster([view](const QString& folder, const QString& into, bool cut) {
        if (view)
            view->pasteFolder(folder, into, cut);
    });
}

// Both ends must be nodes the tree has already. indexForPath() can stop at a nearer folder, so the
// paths are compared as well; without that, a paste could land in a parent of the folder that was
// meant. A folder pasted onto itself is refused without a message.
bool FolderView::pasteFolder(const QString& folder, const QString& into, bool cut)
{
    const QModelIndex source = folderModel_->indexForPath(folder, 0);
    const QModelIndex target = folderModel_->indexForPath(into, 0);
    if (!source.isValid() || !target.isValid() || pathOf(source) != folder || pathOf(target) != into
        || source == target)
        return false;
    return cut ? moveFolderNode(source, target) : folderModel_->copyItem(source, target);
}

bool FolderView::moveFolderNode(const QModelIndex& source, const QModelIndex& target)
{
    // Covers the folder itself and what lies below it: moving /a into /a/b would put the folder
    // inside itself.
    if (folderModel_->isAncestorOrSelf(source, target)) {
        warn(tr("Invalid Move Command"), tr("Cannot move a folder into its own subfolder"));
        return false;
    }
    // Both selections are emptied before files move, so neither still names rows of the moved
    // folder. clearSelection() leaves the current index alone; onRowsAboutToBeRemoved() drops that
    // if its row goes.
    selectionModel()->clearSelection();
    if (mediaModel_ && mediaModel_->selectionModel())
        mediaModel_->selectionModel()->clearSelection();
    return folderModel_->moveItem(source, target);
}

// Accepts an index of either model, and one that is already a source index, or invalid, comes back
// unchanged. Callers therefore need not know which kind they hold.
QModelIndex FolderView::sourceIndex(const QModelIndex& proxyIndex) const
{
    return proxyIndex.model() == proxyModel_ ? proxyModel_->mapToSource(proxyIndex) : proxyIndex;
}

// A node hidden by the filter has no place in the proxy and comes back invalid, so callers have to
// test the result even when the source index was valid.
QModelIndex FolderView::proxyIndex(const QModelIndex& sourceIndex) const
{
    return sourceIndex.model() == folderModel_ ? proxyModel_->mapFromSource(sourceIndex) : sourceIndex;
}

FolderTreeNode* FolderView::sourceItem(const QModelIndex& proxyIndex) const
{
    const QModelIndex source = sourceIndex(proxyIndex);
    return source.isValid() ? folderModel_->nodeForIndex(source) : nullptr;
}

// Gives 0 for an invalid index. The code here treats kinds 2 and 3 as folders on disk, with a path
// to parse and a listing to check, and 4 and 5 as nodes whose path is already the text of a
// VirtualPath. Works on indexes of both models, since the proxy passes roles through.
int FolderView::kindOf(const QModelIndex& index) const
{
    return index.isValid() ? index.data(FolderItemsModel::FolderNodeKindRole).toInt() : 0;
}

QString FolderView::pathOf(const QModelIndex& index) const
{
    return index.isValid() ? index.data(FolderItemsModel::FolderPathRole).toString() : QString();
}

// A null VirtualPath means that the node filters nothing: updatePathSelection() then emits an
// empty set and the paster gets no target. Other kinds than 2 to 5 end up there too, as vp is
// never filled for them.
VirtualPath FolderView::filterPathFor(int kind, const QString& path)
{
    VirtualPath vp;
    if (kind == 2 || kind == 3)
        vp = VirtualPath::parseFolder(toFolderPath(path));
    else if (kind == 4 || kind == 5)
        vp = VirtualPath(path);
    if (!vp.isValid() || vp.fragments().isEmpty())
        return VirtualPath();
    // A dynamic path without a value has nothing to choose images by yet, so it counts as no
    // filter.
    if (vp.isDynamic() && vp.data().value().isEmpty())
        return VirtualPath();
    return vp;
}

// ---- current node ----

void FolderView::onCurrentFolderChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Must come before updatePathSelection(): that emits pathSelectionChanged, the media model
    // changes its filter, and the selection to be remembered would be gone.
    if (previous.isValid())
        rememberMediaSelection(pathOf(previous));
    updatePathSelection(current);
    // The remembered images come back when the user or undo goes to a folder. Other reasons, such
    // as a restored start or an import, leave the media selection alone.
    if (current.isValid() && (selectionReason_ == User || selectionReason_ == UndoRedo)) {
        const QString path = pathOf(current);
        if (mediaSelectionMemory_.contains(path))
            QTimer::singleShot(0, this, [this, path] { restoreMediaSelection(path); });
    }
}

// Keeps ids and not indexes, because indexes do not survive the change of filter. The memory is
// keyed by the node's path, so leaving the same folder again replaces what was stored.
void FolderView::rememberMediaSelection(const QString& path)
{
    if (!mediaModel_ || !mediaModel_->selectionModel() || path.isEmpty())
        return;
    QItemSelectionModel* selection = mediaModel_->selectionModel();
    MediaSelectionMemory memory;
    const auto idOf = [](const QModelIndex& index) {
        const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        return item ? item->id() : QUuid();
    };
    memory.current = idOf(selection->currentIndex());
    for (const QModelIndex& index : selection->selectedIndexes())
        memory.selected.insert(idOf(index));
    // Indexes without a media item gave the null id. The set holds it at most once, so a single
    // removal after the loop is enough.
    memory.selected.remove(QUuid());
    mediaSelectionMemory_.insert(path, memory);
}

void FolderView::restoreMediaSelection(const QString& path)
{
    if (!mediaModel_ || !mediaModel_->selectionModel() || !mediaSelectionMemory_.contains(path))
        return;
    const MediaSelectionMemory memory = mediaSelectionMemory_.value(path);
    const QModelIndex current = mediaModel_->indexForUuid(memory.current);
    // Without the remembered current image nothing is restored, not even the rest of the
    // selection. Other images that are gone are merely skipped below.
    if (!current.isValid())
        return;
    QItemSelection selection;
    for (const QUuid& id : memory.selected) {
        const QModelIndex index = mediaModel_->indexForUuid(id);
        if (index.isValid())
            selection.select(index, index);
    }
    QItemSelectionModel* model = mediaModel_->selectionModel();
    // The order and the flags matter: the whole set is selected first, then the current index is
    // added with Select. ClearAndSelect in the second call would cut a selection of five images
    // down to one.
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    model->setCurrentIndex(current, QItemSelectionModel::Select);
    emit autoSelected();
}

// Brings all that depends on the current node in line with the given index, which may be invalid
// for no node. Also called by onDataChanged() when the current node's path changes, so it must not
// assume that the row is a new one.
void FolderView::updatePathSelection(const QModelIndex& index)
{
    // Comes first, so that doneScanning for the old node is sent before watchPath() below can send
    // startedScanning for the new one. Later in the method it would stop the new scan.
    stopScanTracking(true);
    VirtualPathSet paths;
    if (!index.isValid()) {
        currentNameLabel_->setText(QString());
        currentNameLabel_->setToolTip(QString());
        // No node counts as readable, so a notice about an unreadable folder does not outlive the
        // selection. The signal is sent on a change alone.
        if (!readable_) {
            readable_ = true;
            emit readabilityChanged(true);
        }
    } else {
        const QString path = pathOf(index);
        const int kind = kindOf(index);
        // One settings object for the view's life: Qt writes it out when the
        // event loop is idle, not at every click.
        // A safe-mode run leaves the normal run's selection as it was.
        if (!services_.safeMode) {
            if (!settings_)
                settings_ = std::make_unique<QSettings>();
            settings_->setValue(QStringLiteral("FolderView/FolderTreeSelection"), path);
        }
        // The short name: a bookmark's folder name, not its whole path.
        currentNameLabel_->setText(index.data(Qt::EditRole).toString());
        if (kind == 2 || kind == 3)
            currentNameLabel_->setToolTip(nfc(QDir::toNativeSeparators(folderDisplayPath(path, false))));
        else if (kind == 4 || kind == 5)
            currentNameLabel_->setToolTip(index.data(Qt::ToolTipRole).toString());
        const VirtualPath vp = filterPathFor(kind, path);
        if (!vp.isNull() && vp.isValid()) {
            // The set holds this one path or stays empty; the paster's target further down relies
            // on that when it takes the first element.
            paths.insert(vp);
            watchPath(vp);
        }
        emit requestScrollIntoView(scrollRect(index), 20);
        // The listing check is one directory open; the folder's entries are
        // read by the scanner, never here.
        const bool nowReadable = (kind == 2 || kind == 3) ? canList(path) : true;
        if (nowReadable != readable_) {
            readable_ = nowReadable;
            emit readabilityChanged(readable_);
        }
    }
    updateRemoveAction();
    if (copyPaster_)
        copyPaster_->setCurrentTarget(paths.isEmpty() ? VirtualPath() : *paths.begin());
    // Monitoring belongs to the folder it was started on, so it ends as soon as the current node
    // or its path changes.
    if (folderMonitor_ && folderMonitor_->isMonitoring())
        folderMonitor_->stopMonitoring();
    // Sent last, and also with an empty set, so that listeners find the watched folders, the
    // readability and the paste target already set for the new node.
    emit pathSelectionChanged(paths);
}

void FolderView::setAuditionChecks(std::function<bool()> isAuditioning, std::function<bool()> confirmEnd)
{
    services_.isAuditioning = std::move(isAuditioning);
    services_.confirmEndAuditioning = std::move(confirmEnd);
}

// Nothing is asked while no auditioning goes on. If it does go on and there is no function to
// confirm with, the answer is no, and the selection stays where it is.
bool FolderView::mayEndAuditioning()
{
    if (!services_.isAuditioning || !services_.isAuditioning())
        return true;
    return services_.confirmEndAuditioning && services_.confirmEndAuditioning();
}

// The common end of the ways to choose a node; takes an index of either model. Callers set
// selectionReason_ beforehand, and an invalid or filtered-out index clears the selection instead.
void FolderView::selectFolder(const QModelIndex& index, bool expandFolder)
{
    if (!selectionModel())
        return;
    const QModelIndex view = proxyIndex(index);
    if (!view.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    // Choosing another node ends the auditioning of presets, if the user
    // lets it.
    if (view != currentIndex() && !mayEndAuditioning()) {
        // The user kept the auditioning, so the current node stays. The reason is dropped lest it
        // be taken for that of the next change.
        selectionReason_ = None;
        return;
    }
    // A choice of the user's replaces a selection still on its way.
    if (selectionReason_ == User)
        pendingPopulatePath_.clear();
    // Runs onCurrentFolderChanged() before it returns, and that reads selectionReason_. The reason
    // may therefore be reset below but not above this line.
    selectionModel()->setCurrentIndex(view, QItemSelectionModel::ClearAndSelect);
    if (expandFolder)
        expand(view);

    // The listed reasons stay set and have the folder recorded in the undo state. For others,
    // UndoRedo among them, nothing is recorded: there the path came out of the committed state in
    // the first place.
    switch (selectionReason_) {
    case RestoreState:
    case User:
    case IngestDestination:
    case PrepareImport:
    case SelectPath:
        break;
    default:
        selectionReason_ = None;
        return;
    }
    followCurrentFolderInUndo();
}

void FolderView::followCurrentFolderInUndo()
{
    // A change of folder is no edit, so no step of its own: Undo takes back
    // the last change of photographs or files, never the folder. The steps
    // that follow start from this folder, so undoing one of them stays here.
    UndoStateFragment saved = committedFragment();
    // Detached before writing, so that the new path goes into this copy and not into a state that
    // earlier undo steps may share.
    detachFragment(saved);
    static_cast<FolderViewUndoStateFragmentData*>(saved.data())->path = pathOf(currentIndex());
    // Committed and current state get the same fragment. A difference between the two would make
    // the change of folder look like an edit.
    setCommittedFragment(saved);
    setCurrentFragment(saved);
}

// Opens the ancestors first, since selectFolder() does not, and then scrolls. Leaves
// selectionReason_ as the caller set it.
void FolderView::selectIndex(const QModelIndex& sourceIndex)
{
    const QModelIndex view = proxyIndex(sourceIndex);
    if (!view.isValid())
        return;
    for (QModelIndex parent = view.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    selectFolder(view);
    // Rows can move or vanish in the 50 ms before the scroll. The persistent index follows the row
    // and turns invalid if it is removed, where a plain one would point at something else.
    const QPersistentModelIndex kept(view);
    QTimer::singleShot(50, this, [this, kept] {
        if (kept.isValid())
            emit requestScrollIntoView(scrollRect(kept), 20);
    });
}

// Scrolls to the new quick collection without selecting it, so the current folder and its filter
// stay.
void FolderView::onQuickCollectionChanged(const VirtualPath& quickCollection)
{
    const QPersistentModelIndex kept(proxyIndex(folderModel_->indexForCollection(quickCollection)));
    if (!kept.isValid())
        return;
    // After the proxy has sorted it to its new place.
    QTimer::singleShot(50, this, [this, kept] {
        if (kept.isValid())
            emit requestScrollIntoView(scrollRect(kept), 20);
    });
}

// Works with what the model has loaded and does not queue a population as
// populateAndSelectFolder() does; a path without a node changes nothing.
void FolderView::selectPath(const QString& path)
{
    QModelIndex source = folderModel_->indexForPath(path, 0);
    if (!source.isValid())
        return;
    // The node exists but the name filter hides it. An explicit choice wins over the filter, which
    // is emptied and announced, and the index is then looked up afresh.
    if (!proxyIndex(source).isValid() && !filterText().isEmpty()) {
        proxyModel_->setFilterText(QString());
        emit filterChanged(QString());
        source = folderModel_->indexForPath(path, 0);
    }
    const QModelIndex view = proxyIndex(source);
    if (!view.isValid())
        return;
    selectionReason_ = SelectPath;
    selectFolder(view);
    emit requestScrollIntoView(scrollRect(view), 20);
}

void FolderView::selectCollection(const VirtualPath& collection)
{
    const QModelIndex source = folderModel_->indexForPath(collection.toString(), 0);
    if (source.isValid())
        selectIndex(source);
}

// Equal text returns early, so a filter field that is connected both ways does not set off an
// endless exchange of signals.
void FolderView::setFilterText(const QString& text)
{
    if (text == proxyModel_->filterText())
        return;
    proxyModel_->setFilterText(text);
    emit filterChanged(text);
}

QString FolderView::filterText() const
{
    return proxyModel_->filterText();
}

bool FolderView::hasRootFolders() const
{
    return volumeManager_->hasRootFolders();
}

void FolderView::scrollIntoView(const QModelIndex& index)
{
    emit requestScrollIntoView(scrollRect(proxyIndex(index)), 20);
}

// Moves the row's rectangle into the parent's coordinates and raises its top by the header's
// height, so the header does not cover the row after scrolling. For a row at 100 to 119, y() of
// -40 and a header of 30, the result is 30 to 79.
QRect FolderView::scrollRect(const QModelIndex& index) const
{
    QRect rect = visualRect(index);
    const int header = headerBar_ && headerBar_->isVisible() ? headerBar_->height() : 0;
    rect.setTop(rect.top() + y() - header);
    rect.setBottom(rect.bottom() + y());
    return rect;
}

// A renamed folder keeps its row, so the selection model reports no change. The new path has to be
// picked up here, or the filter would go on with the old one.
void FolderView::onDataChanged(const QModelIndex& topLeft, const QModelIndex&, const QVector<int>& roles)
{
    const QModelIndex view = proxyIndex(topLeft);
    if (!view.isValid() || view != currentIndex())
        return;
    // A folder that can no longer be listed once the model took its change
    // is let go: no filter points at what cannot be read.
    const int kind = kindOf(view);
    if ((kind == 2 || kind == 3) && !canList(pathOf(view))) {
        // clearSelection() keeps the current index, so a second call unsets it. That one triggers
        // onCurrentFolderChanged() with an invalid index, which empties the filter.
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    if (roles.contains(FolderItemsModel::FolderPathRole))
        updatePathSelection(view);
}

bool FolderView::canList(const QString& folder) const
{
    if (services_.canListFolder)
        return services_.canListFolder(folder);
    // One directory open at most; the entries are the scanner's to read.
    const QFileInfo info(folder);
    // On Unix a directory needs the read permission for its names to be listed and the execute
    // permission for its entries to be reached. A missing folder fails both tests.
    return info.isReadable() && info.isExecutable();
}

void FolderView::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Before the item view picks a neighbour as the new current node.
    onRowsAboutToBeRemoved(parent, first, last);
    QTreeView::rowsAboutToBeRemoved(parent, first, last);
}

// Walks from the current node up to the root, because removing an ancestor takes the current node
// with it. With /a/b/c current and the row of /a/b going, the second step of the walk finds the
// match. Nodes outside the removed range keep the selection.
void FolderView::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    for (QModelIndex chain = currentIndex(); chain.isValid(); chain = chain.parent()) {
        if (chain.parent() == parent && chain.row() >= first && chain.row() <= last) {
            selectionModel()->clearSelection();
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
            return;
        }
    }
}

// Serves both expanded and collapsed; isExpanded() tells which of the two it was. Nodes of kind 1
// are not reported to the watcher.
void FolderView::translateExpanded(const QModelIndex& index)
{
    if (kindOf(index) != 1)
        emit folderExpansionChanged(pathOf(index), isExpanded(index));
}

// The content ends at the last visible row, found by going from the last top-level node to its
// last child as long as nodes are open. visualRect() is relative to the scrolled viewport, so the
// scroll value is added back: a bottom of 363, scrolled by 40, gives 363 + 40 + 17 = 420. An empty
// tree gets 17.
void FolderView::recalculateHeight()
{
    QModelIndex node;
    if (proxyModel_->rowCount() > 0) {
        node = proxyModel_->index(proxyModel_->rowCount() - 1, 0);
        while (proxyModel_->rowCount(node) > 0 && isExpanded(node))
            node = proxyModel_->index(proxyModel_->rowCount(node) - 1, 0, node);
    }
    const int height = node.isValid() ? visualRect(node).bottom() + verticalScrollBar()->value() + 17 : 17;
    // updateGeometry() makes the layout ask for the size again, so it is called on a real change
    // alone and not at each signal that leads here.
    if (height != preferredSize_.height()) {
        preferredSize_.setHeight(height);
        updateGeometry();
    }
}

QSize FolderView::sizeHint() const
{
    return preferredSize_;
}

void FolderView::onDragHoverTimeout()
{
    if (dragHoverIndex_.isValid() && !isExpanded(dragHoverIndex_) && proxyModel_->hasChildren(dragHoverIndex_)) {
        expand(dragHoverIndex_);
        // Forgotten once opened, so a further timeout does nothing until another node is put here.
        dragHoverIndex_ = QModelIndex();
    }
}

// ---- population ----

void FolderView::populateAndSelectFolder(const QString& path, bool expandFolder)
{
    // There are three ways on: an empty path means the default folder or no selection, a loaded
    // node is selected at once, and other paths are kept as pending until the folder model reports
    // back.
    if (path.isEmpty()) {
        // The user's Pictures folder, when there is one on the disk.
        const QString pictures = QDir::cleanPath(
            QStandardPaths::locate(QStandardPaths::PicturesLocation, QString(), QStandardPaths::LocateDirectory));
        const QModelIndex source = pictures.isEmpty() ? QModelIndex() : folderModel_->indexForPath(pictures, 0);
        if (source.isValid() && pathOf(source) == pictures)
            selectFolder(source, expandFolder);
        else
            selectionModel()->clearSelection();
        return;
    }
    // A node the tree has already is selected at once, and replaces a
    // population still on its way.
    const QModelIndex loaded = folderModel_->indexForPath(path, 0);
    // A valid index is not enough: with /a/b loaded and /a/b/c asked for, indexForPath() may give
    // /a/b. Comparing the paths sends that case on to the population below.
    if (loaded.isValid() && pathOf(loaded) == path) {
        pendingPopulatePath_.clear();
        selectNode(loaded, expandFolder);
        return;
    }
    // There is room for one request. A newer path overwrites the older, whose report then no
    // longer matches and is ignored.
    pendingPopulatePath_ = path;
    pendingExpand_ = expandFolder;
    // The reason travels with the request: the user may click elsewhere
    // before the folder model gets there.
    pendingReason_ = selectionReason_;
    const QString collectionPrefix = VirtualPath::schemeString(VirtualPath::CollectionScheme) + QLatin1Char(':');
    // A collection is no folder on disk, so there is nothing to populate and the finish is called
    // directly. This has to follow the pending fields above, as the finish compares the path with
    // them and reads them.
    if (path.startsWith(collectionPrefix)) {
        onPopulateToPathFinished(path);
        return;
    }
    // The answer comes by one of the signals populateToPathFinished, populateToPathFailed or
    // populateToPathAborted.
    folderModel_->queueFolderUpdate(path, FolderItemsModel::Reveal);
}

void FolderView::onPopulateToPathFinished(const QString& path)
{
    // Reports also come for paths that have been replaced or given up since; acting on them would
    // pull the user away from a newer choice.
    if (path != pendingPopulatePath_)
        return;
    pendingPopulatePath_.clear();
    selectionReason_ = pendingReason_;
    // Where the model stops short of the path as written (a trailing
    // separator, a collection gone), its nearest node is chosen; an import
    // waiting on the path goes on either way.
    selectNode(folderModel_->indexForPath(path, 0), pendingExpand_);
    if (pendingImportPreparation_) {
        // Cleared before the signal, so that a slot which starts the next preparation does not
        // have its flag wiped afterwards.
        pendingImportPreparation_ = false;
        emit pathPreparedForImport();
    }
}

// Unlike selectIndex(), this clears the selection when the node is filtered out or cannot be
// selected, so the old folder does not pass for the requested one.
void FolderView::selectNode(const QModelIndex& sourceIndex, bool expandFolder)
{
    const QModelIndex view = proxyIndex(sourceIndex);
    if (!view.isValid() || !(proxyModel_->flags(view) & Qt::ItemIsSelectable)) {
        selectFolder(QModelIndex());
        return;
    }
    for (QModelIndex parent = view.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    selectFolder(view, expandFolder);
}

void FolderView::onPopulateToPathFailed(const QString& path)
{
    if (path != pendingPopulatePath_)
        return;
    // The selection stays as it was, and a waiting import is dropped without
    // pathPreparedForImport.
    pendingPopulatePath_.clear();
    pendingImportPreparation_ = false;
}

void FolderView::onPopulateToPathAborted(const QString& path)
{
    onPopulateToPathFailed(path);
}

// ---- saved state and undo ----

void FolderView::restoreState()
{
    if (services_.safeMode)
        return;
    QSettings settings;
    // No saved group means a first start: the top-level nodes are opened so that the tree does not
    // come up closed.
    if (!settings.childGroups().contains(QLatin1String(SettingsGroup))) {
        for (int row = 0; row < proxyModel_->rowCount(); ++row)
            expand(proxyModel_->index(row, 0));
    }
    settings.beginGroup(QLatin1String(SettingsGroup));
    // saveState() lists parents before their children, so a nested folder comes up after the one
    // that holds it has been opened.
    for (const QString& path : settings.value(QStringLiteral("ExpandedPaths")).toStringList()) {
        const QModelIndex source = folderModel_->indexForPath(path, 0);
        // A folder that is gone, or that the model reaches only part of the
        // way, is skipped.
        if (source.isValid() && pathOf(source) == path)
            expand(proxyIndex(source));
    }
    const QString selected = settings.value(QStringLiteral("FolderTreeSelection")).toString();
    const QString filter = settings.value(QStringLiteral("filter")).toString();
    settings.endGroup();
    if (restoreSelectionOnStart_) {
        // Saved settings are outside input: only a whole path from "/" to a
        // folder that is still there, or a collection, is restored; anything
        // else counts as no saved choice.
        const QString collectionPrefix = VirtualPath::schemeString(VirtualPath::CollectionScheme) + QLatin1Char(':');
        const bool usable = selected.startsWith(collectionPrefix)
            || (isWholeLocalPath(selected.toUtf8().toStdString()) && QFileInfo(selected).isDir());
        // An empty path leads populateAndSelectFolder() to the Pictures folder, the same as on a
        // start without a saved choice.
        const QString restored = usable ? selected : QString();
        QTimer::singleShot(0, this, [this, restored] {
            // A choice made since the start wins over the saved one.
            if (!restoreSelectionOnStart_ || currentIndex().isValid() || !pendingPopulatePath_.isEmpty())
                return;
            // With this reason the folder is recorded in the undo state, but no media selection is
            // looked up for it.
            selectionReason_ = RestoreState;
            populateAndSelectFolder(restored, false);
        });
    }
    // Set after the expansion, because nodes hidden by the filter have no proxy index and could
    // not be opened above.
    setFilterText(filter);
}

// Writes the open nodes and the filter. The selected folder is not written here, since
// updatePathSelection() stores it with each change.
void FolderView::saveState()
{
    // Safe mode read none of the saved tree, so it writes none back.
    if (services_.safeMode)
        return;
    QStringList expandedPaths;
    // Goes down into open nodes alone: with /a and /a/b open and /a/c closed it stores /a and
    // /a/b. A node that is open below a closed parent is left out, and so are rows the filter
    // hides. A std::function, because the lambda has to call itself.
    std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
        for (int row = 0; row < proxyModel_->rowCount(parent); ++row) {
            const QModelIndex child = proxyModel_->index(row, 0, parent);
            if (isExpanded(child)) {
                expandedPaths << pathOf(child);
                visit(child);
            }
        }
    };
    visit(QModelIndex());
    // Held with the quit's other settings when it is one.
    NativeSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    if (expandedPaths.isEmpty())
        settings.remove(QStringLiteral("ExpandedPaths"));
    else
        settings.setValue(QStringLiteral("ExpandedPaths"), expandedPaths);
    settings.setValue(QStringLiteral("filter"), filterText());
    settings.endGroup();
}

void FolderView::captureUndoState()
{
    UndoStateFragment fragment = currentFragment();
    detachFragment(fragment);
    auto* data = static_cast<FolderViewUndoStateFragmentData*>(fragment.data());
    data->path = pathOf(currentIndex());
    // The description is set when the folder really differs from the committed one, so an
    // unchanged folder does not rename the step.
    if (data->path != committed<FolderViewUndoStateFragmentData>()->path)
        data->info = tr("Current folder change");
    setCurrentFragment(fragment);
}

void FolderView::applyUndoState()
{
    const QString path = committed<FolderViewUndoStateFragmentData>()->path;
    // Already there: selecting again would restart the scan and stop a running folder monitor for
    // nothing.
    if (path == pathOf(currentIndex()))
        return;
    // No folder was selected in that state. This cannot be left to populateAndSelectFolder(),
    // which takes an empty path for the Pictures folder.
    if (path.isEmpty()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    selectionReason_ = UndoRedo;
    populateAndSelectFolder(path, false);
}

// ---- scanning and watched folders ----

void FolderView::watchPath(const VirtualPath& path)
{
    // The reset comes before the new path, because trackScanPath() returns early when path and
    // folders are unchanged. Without it, choosing the same folder again would not scan it anew.
    trackScanPath(VirtualPath(), FolderStringSet(), true);
    updateWatchedFolders(FolderStringSet());
    if (path.schemeType() == VirtualPath::FolderScheme) {
        const FolderStringSet folders { path.toFolder() };
        trackScanPath(path, folders, true);
        updateWatchedFolders(folders);
        return;
    }
    // A collection: the folders that hold its images, once the pool knows
    // them. The client is made at the first collection, after the catalog.
    if (!mediaItemsPool_) {
        mediaItemsPool_ = new MediaItemsPool(QStringLiteral("FolderView_MediaItems_Pool"), 0, this);
        connect(mediaItemsPool_, &MediaItemsPool::virtualPathFoldersLoaded, this, &FolderView::onVirtualPathFoldersLoaded);
    }
    // Tried at once, in case the folders are known. If not, the call returns without effect and
    // the pool's signal brings it here again.
    onVirtualPathFoldersLoaded(path);
}

void FolderView::onVirtualPathFoldersLoaded(const VirtualPath& path)
{
    if (!mediaItemsPool_)
        return;
    bool notLoaded = false;
    // notLoaded tells folders that are not known yet from a collection that has none. The first
    // case waits for the signal; the second goes on with an empty set.
    const QSet<QString> folders = mediaItemsPool_->virtualPathFolders(path, false, &notLoaded);
    if (notLoaded)
        return;
    FolderStringSet set;
    for (const QString& folder : folders)
        set.insert(toFolderPath(folder));
    trackScanPath(path, set, false);
    updateWatchedFolders(set);
}

// Remembers the path being scanned and starts its scan. With startTracking the old watcher is
// deleted and a new one kept, which reports the end; without it a scan is asked for while
// scanWatcher_ stays as it is.
void FolderView::trackScanPath(const VirtualPath& path, const FolderStringSet& folders, bool startTracking)
{
    if (startTracking) {
        delete scanWatcher_;
        scanWatcher_ = nullptr;
    }
    // Folders outside the root folders are dropped before the comparison, so a change among those
    // alone starts no scan.
    const FolderStringSet inRoots = folderModel_->foldersUnderRootFolders(folders);
    if (path.toString() == scanPath_.toString() && inRoots == scanFolders_)
        return;
    scanPath_ = path;
    scanFolders_ = inRoots;
    if (path.schemeType() == VirtualPath::FolderScheme) {
        auto service = std::dynamic_pointer_cast<ScanningService>(Scanner::installedService());
        ReconcileRequestWatcher* watcher = service ? service->scanFolderWithWatcher(path.toFolder()) : nullptr;
        if (!watcher)
            return;
        // The watcher handed back is this method's to dispose of: it is either deleted here or
        // given the view as its parent below.
        if (!startTracking) {
            delete watcher;
            return;
        }
        scanWatcher_ = watcher;
        scanWatcher_->setParent(this);
        scanWatcher_->setRecursive(includeSubfoldersAction_->isChecked());
        // onRecursiveChanged() makes the same connection again. UniqueConnection keeps it single,
        // so onRequestDone() runs once for each allDone.
        connect(scanWatcher_, &ReconcileRequestWatcher::allDone, this, &FolderView::onRequestDone, Qt::UniqueConnection);
        emit startedScanning();
    } else {
        // There is no watcher on this way, so startedScanning is not sent. The resets with an
        // empty path and an empty set end here too and scan nothing.
        Scanner scanner;
        for (const QString& folder : inRoots)
            scanner.onFolderAdded(folder, false);
    }
}

// Passes on the folders below the root folders, and does so when that set changes, so choosing the
// same folders again leaves the watcher undisturbed.
void FolderView::updateWatchedFolders(const FolderStringSet& folders)
{
    const FolderStringSet inRoots = folderModel_->foldersUnderRootFolders(folders);
    if (inRoots == currentWatchedFolders_)
        return;
    currentWatchedFolders_ = inRoots;
    emit currentWatchedPathsChanged(currentWatchedFolders_);
}

// Forgets the scanned path and announces the end, also when no scan was running. With
// discardWatcher false the watcher is merely disconnected and kept, for onRecursiveChanged() to
// take up again.
void FolderView::stopScanTracking(bool discardWatcher)
{
    trackScanPath(VirtualPath(), FolderStringSet(), discardWatcher);
    if (scanWatcher_)
        disconnect(scanWatcher_, nullptr, this, nullptr);
    emit doneScanning();
}

void FolderView::onRequestDone()
{
    // The watcher is the sender of the signal being handled, so it must not be deleted here; false
    // keeps it.
    stopScanTracking(false);
}

void FolderView::onRecursiveChanged(bool recursive)
{
    includeSubfoldersAction_->setChecked(recursive);
    if (scanWatcher_) {
        // onRequestDone() cut this connection when the first scan ended, so it is made again. Both
        // it and startedScanning come before setRecursive(), so that an allDone sent from within
        // that call is caught and follows the start.
        connect(scanWatcher_, &ReconcileRequestWatcher::allDone, this, &FolderView::onRequestDone, Qt::UniqueConnection);
        if (recursive && scanWatcher_->doneCount() != scanWatcher_->expectedCount())
            emit startedScanning();
        scanWatcher_->setRecursive(recursive);
    }
    // The empty set differs from the one watchPath() stored for a folder under a root, so
    // trackScanPath() gets past its check for no change and asks for the scan again. Passing false
    // leaves the watcher from above in place.
    const int kind = kindOf(currentIndex());
    if (recursive && (kind == 2 || kind == 3))
        trackScanPath(VirtualPath::parseFolder(toFolderPath(pathOf(currentIndex()))), FolderStringSet(), false);
}

void FolderView::warn(const QString& title, const QString& text) const
{
    if (services_.warn)
        services_.warn(title, text);
}
