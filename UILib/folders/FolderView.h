#pragma once

#include "FolderDropRules.h"
#include "FolderPrompts.h"
#include "FolderStringSet.h"
#include "MediaList.h"
#include "Undoable.h"
#include "UndoStateFragmentData.h"
#include "VirtualPath.h"
#include "VolumeManager.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QStandardPaths>
#include <QTreeView>
#include <QUuid>

#include <functional>
#include <memory>

class AbstractFolderScanner;
class AutoScrollDetector;
class CollectionManager;
class ContextGrabber;
class CopyPaster;
class DiskArrivalHelper;
class ElidedLabel;
class FolderItemsModel;
class FolderItemsProxyModel;
class FolderMonitor;
class FolderTreeNode;
class IVolumeSource;
class KeywordManager;
class MediaItemsModel;
class MediaItemsPool;
class NotificationManager;
class QDrag;
class QDropEvent;
class QFileInfo;
class QMenu;
class QSettings;
class QTimer;
class QToolButton;
class ReconcileRequestWatcher;
namespace Brackenfold {
class FileSystemWatcher;
}

// The media selection last seen in a folder, by item id.
struct MediaSelectionMemory
{
    QUuid current;
    QSet<QUuid> selected;
};

// What the view asks of the desktop and the user; tests put their own in.
struct FolderViewServices
{
    // Lists the mounted volumes; null: the system's.
    IVolumeSource* volumeSource = nullptr;
    // Launch flags and folder scanner of the folder model (see FolderItemsModel).
    int folderModelLaunchFlags = 0;
    AbstractFolderScanner* folderScanner = nullptr;
    bool safeMode = false;
    // Chooses a folder to bookmark; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& start)> chooseFolder;
    // Asks for a name; false when cancelled.
    std::function<bool(const QString& title, const QString& label, QString& text)> askText;
    // Asks for a new collection's name and, when the flag is given, whether
    // the selected images go in; false when cancelled. The collection name
    // box when unset.
    std::function<bool(QWidget* parent, QString& name, bool* includeSelected)> askCollectionName;
    // A refusal or failure with an OK button.
    std::function<void(const QString& title, const QString& text)> warn;
    // Asks for the folder an exported command file goes to; empty when
    // cancelled.
    std::function<QString(QWidget* parent, const QString& start)> chooseExportFolder;
    // The folder model's questions; message boxes when unset.
    FolderPrompts prompts;
    std::function<void(const QStringList& paths)> showInShell;
    // Whether a folder's entries can be listed; the file system's answer
    // when unset.
    std::function<bool(const QString& folder)> canListFolder;
    std::function<bool()> confirmRemoveBookmark;
    // Starts the copy or move of dropped files into a folder.
    std::function<bool(const QStringList& files, const QString& folder, bool move)> copyFilesToFolder;
    // The widget a drop comes from; the event's drag source by default
    // (null for drags from other programs).
    std::function<QObject*(const QDropEvent* event)> dropSource;
    // Runs a drag out of the tree; QDrag::exec by default.
    std::function<Qt::DropAction(QDrag* drag, Qt::DropActions actions)> runDrag;
    // Whether presets are being auditioned in the preview, and the question
    // whether that may end (true to go on); unset: never auditioning.
    std::function<bool()> isAuditioning;
    std::function<bool()> confirmEndAuditioning;
};

// The folder tree of the Folders panel: the bookmarked folders under their
// volumes, their subfolders, and the collections. The current node is the
// browser's paths filter (one folder or one collection; subfolders come in
// through the separate "recursive" setting). The view keeps its expansion,
// selection and filter text across runs; the current folder takes part in
// the catalog's undo, but changing it is no step of its own. Main thread; it
// never touches files itself: listing, scanning and file work run in the
// folder model, the scanner and the file operations.
class FolderView : public QTreeView, public Undoable
{
    Q_OBJECT

public:
    enum SelectionReason { None = 0, RestoreState = 1, User = 2, IngestDestination = 4, PrepareImport = 5, UndoRedo = 6,
                           SelectPath = 7 };

    class FolderViewUndoStateFragmentData : public UndoStateFragmentData
    {
    public:
        QString debugText() const override;
        UndoStateFragmentData* clone() const override;
        void clear() override { path.clear(); }
        QString path;
    };

    using Services = FolderViewServices;

    FolderView(NotificationManager* notificationManager, CollectionManager* collectionManager,
               KeywordManager* keywordManager, QWidget* parent = nullptr, Services services = Services());
    ~FolderView() override;

    void initialize(MediaItemsModel* mediaModel, CopyPaster* copyPaster, DiskArrivalHelper* diskArrivalHelper,
                    FolderMonitor* folderMonitor, std::shared_ptr<Brackenfold::FileSystemWatcher> fileSystemWatcher,
                    QObject* exporter);
    // The window makes these after the panel; either may come late or be null.
    void setCopyPaster(CopyPaster* copyPaster);
    CopyPaster* copyPaster() const { return copyPaster_; }
    void setKeywordManager(KeywordManager* keywordManager) { keywordManager_ = keywordManager; }
    // The window's auditioning, asked before the current node changes.
    void setAuditionChecks(std::function<bool()> isAuditioning, std::function<bool()> confirmEnd);
    KeywordManager* keywordManager() const { return keywordManager_; }

    FolderItemsModel* folderModel() const { return folderModel_; }
    FolderItemsProxyModel* proxyModel() const { return proxyModel_; }
    VolumeManager* volumeManager() const { return volumeManager_; }
    MediaItemsModel* mediaModel() const { return mediaModel_; }
    QWidget* headerBar() const { return headerBar_; }
    QToolButton* folderMonitorButton() const { return folderMonitorButton_; }
    ElidedLabel* currentNameLabel() const { return currentNameLabel_; }
    SelectionReason selectionReason() const { return selectionReason_; }
    bool isReadable() const { return readable_; }
    FolderStringSet currentWatchedFolders() const { return currentWatchedFolders_; }
    QPersistentModelIndex contextIndex() const { return contextIndex_; }
    // Tells the panel around the tree to scroll while a drag rests near an edge.
    AutoScrollDetector* autoScrollDetector() const { return autoScrollDetector_; }
    QList<QAction*> shortcutActions() const;
    QAction* includeSubfoldersAction() const { return includeSubfoldersAction_; }
    QAction* addBookmarkAction() const { return addBookmarkAction_; }

    // The folder model's node behind a tree index; null for none.
    FolderTreeNode* sourceItem(const QModelIndex& proxyIndex) const;
    // The folder model's node kind and role-257 path of a proxy index.
    int kindOf(const QModelIndex& index) const;
    QString pathOf(const QModelIndex& index) const;
    // The paths filter a node gives; empty for volumes, the collections root
    // and smart collections without a query.
    static VirtualPath filterPathFor(int kind, const QString& path);

    void selectPath(const QString& path);
    void selectCollection(const VirtualPath& collection);
    void setFilterText(const QString& text);
    QString filterText() const;
    bool hasRootFolders() const;
    void addBookmarkActions(QWidget* menu);
    void saveState();
    QSize sizeHint() const override;
    // The context menu of a node, as the user gets it (null for no node).
    QMenu* contextMenuFor(const QModelIndex& index);

    // Writes a smart collection as a command file the program opens again;
    // atomically, false with nothing changed when it cannot be written.
    static bool writeSmartCollectionCommand(const QString& file, const VirtualPath& smartCollection);

    // Undoable
    void applyUndoState() override;
    void captureUndoState() override;
    // The current folder becomes the state the next recorded step starts
    // from, without a step of its own.
    void followCurrentFolderInUndo();

signals:
    void pathSelectionChanged(VirtualPathSet paths);
    void currentWatchedPathsChanged(FolderStringSet folders);
    void requestScrollIntoView(QRect rect, int margin);
    void hasRootFoldersChanged(bool hasRootFolders);
    void folderExpansionChanged(QString path, bool expanded);
    void pathPreparedForImport();
    void filterChanged(QString filter);
    void autoSelected();
    void readabilityChanged(bool readability);
    void startedScanning();
    void doneScanning();
    void undoableChanged(QUuid id);
    // A new bookmark was hidden by the filter, which was emptied.
    void notification(QString text, int milliseconds);
    // A folder given to addRootPath has its answer: the bookmark's folder
    // model index, invalid when it was refused or stays hidden.
    void rootPathAnswered(const QString& path, const QModelIndex& source);

public slots:
    void selectFolder(const QModelIndex& index, bool expandFolder = false);
    void scrollIntoView(const QModelIndex& index);
    void populateAndSelectFolder(const QString& path, bool expandFolder = false);
    void findOrCreateRootFolder(const QString& path);
    void preparePathForImport(const QString& path);
    void setFileOperationInProgress(bool inProgress);
    void onExpandedChanged(bool expanded);
    // A copy from a card chose its destination: bookmarked when outside the
    // bookmarks, then loaded and selected.
    void onIngestDestinationSet(const QFileInfo& destination);
    void addStandardRootFolder(QStandardPaths::StandardLocation location);
    // Bookmarks a folder once the disk has answered (below).
    void addRootPath(const QString& path) { addRootPath(path, {}); }
    void addRootFolder();
    void restoreState();

    // Commands on a node (proxy index); each refuses with a warning.
    bool createSubfolder(const QModelIndex& index, const QString& name);
    bool renameNode(const QModelIndex& index, const QString& name);
    bool moveNodeToTrash(const QModelIndex& index);
    void showNodeInShell(const QModelIndex& index);
    bool removeBookmark(const QModelIndex& index);
    // Asks for a folder (none given: the chooser) and writes the command
    // file there, named after the collection.
    bool exportSmartCollection(const QModelIndex& index, const QString& folder);
    void monitorFolder(const QModelIndex& index);
    void editSmartCollection(const QModelIndex& index);
    // Runs the smart collection editor for a new one under a collection (the
    // collections root among them); true when it was created.
    bool createSmartCollectionIn(const QModelIndex& index);
    // Asks for a name (again after a refusal) and creates the collection
    // under the collection at that source index, with the selected images
    // when asked to; true when it was created.
    bool createCollectionIn(const QModelIndex& sourceParent);
    // As above without the question about the selected images: these go
    // in (those still there once named).
    bool createCollectionWith(const QPersistentModelIndex& sourceParent, const QList<QPersistentModelIndex>& images);
    // Copies or moves the images selected in the grid into the folder.
    bool putSelectedFilesIn(const QModelIndex& index, bool move);
    void unmonitorFolder();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

public:
    using BookmarkAnswer = std::function<void(const QModelIndex& source)>;
    // Bookmarks a folder once the disk has answered off this thread, then
    // selects it; "/" and folders the volume manager refuses are refused
    // with a warning. `then` gets the folder model index, invalid when
    // refused; it does not run once the view is gone.
    void addRootPath(const QString& path, BookmarkAnswer then);
    // As the slot, and `then` gets the bookmark's index once the disk
    // answered: the existing one of that very folder, else a new one (a
    // folder inside another bookmark gets its own); invalid when refused,
    // or when the panel still hides it.
    void findOrCreateRootFolder(const QString& path, BookmarkAnswer then);

private slots:
    void onCurrentFolderChanged(const QModelIndex& current, const QModelIndex& previous);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    // The folder model has a new collection: the one just made with the
    // selected images gets them, and is then selected.
    void onCollectionAdded(const VirtualPath& collection);
    void onRecursiveChanged(bool recursive);
    void onRemoveRootFolderClicked();
    void selectIndex(const QModelIndex& sourceIndex);
    void onPopulateToPathFinished(const QString& path);
    void onPopulateToPathFailed(const QString& path);
    // A new quick collection sorts first; it is brought into view.
    void onQuickCollectionChanged(const VirtualPath& quickCollection);
    void onPopulateToPathAborted(const QString& path);
    void recalculateHeight();
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void translateExpanded(const QModelIndex& index);
    void onRequestDone();
    void onDragHoverTimeout();
    void onDeleteContextTriggered();
    void onVirtualPathFoldersLoaded(const VirtualPath& path);
    // The "Collections" node's commands: a collection, a smart collection,
    // or a smart collection from a list of file names, made at its top.
    void newCollection();
    void newSmartCollection();
    void newSmartCollectionFromFileList();
    void selectQuickCollection();
    // Selects the quick collection and edits its name in the tree.
    void renameQuickCollection();
    void deleteQuickCollection();
    // Debugging checks of the pool for the context menu's folder: findings
    // go to the debug output, nothing changes.
    void contextDebugCheckPoolConsistency();
    void contextDebugCheckPoolVsFS();
    void contextDebugCheckPoolVsFSVsDB();

private:
    void showMonitorDialog();
    // Whether the model hands copies and moves to a file manager; logs
    // the refusal when it does not.
    bool modelCopiesFiles() const;
    using ProbeAnswer = std::function<void(const VolumeManager::RootFolderProbe& probe)>;
    // Asks the disk about a folder behind the volume manager's own asks, so
    // that answers keep their order; returns the probe's request.
    quint64 probeFolder(const QString& folder, ProbeAnswer answer);
    // Whether the folder's bookmark was removed after that request.
    bool isOvertaken(const QString& folder, quint64 request) const;
    QModelIndex addProbedRootPath(const VolumeManager::RootFolderProbe& probe, SelectionReason reason);
    // Selects a bookmark's node; a panel filter that hides it is emptied
    // first, and the user told so. False when it stays hidden.
    bool selectBookmark(const QModelIndex& source, SelectionReason reason);
    // Selects a node of the tree with its parents opened; a node that cannot
    // be selected (none, a volume, the collections header) clears the
    // selection instead.
    void selectNode(const QModelIndex& sourceIndex, bool expandFolder);
    void buildActions();
    void debugCheckPool(const QModelIndex& node, bool (MediaItemsPool::*check)(const QString&));
    void updatePathSelection(const QModelIndex& index);
    void updateRemoveAction();
    void watchPath(const VirtualPath& path);
    void trackScanPath(const VirtualPath& path, const FolderStringSet& folders, bool startTracking);
    void updateWatchedFolders(const FolderStringSet& folders);
    void stopScanTracking(bool discardWatcher);
    void rememberMediaSelection(const QString& path);
    void restoreMediaSelection(const QString& path);
    QRect scrollRect(const QModelIndex& index) const;
    bool canList(const QString& folder) const;
    void warn(const QString& title, const QString& text) const;
    MediaList selectedMediaItems() const;
    // Whether the folder lies in (or is) a bookmarked folder.
    bool isInsideRootFolders(const QString& path) const;
    // True when nothing is auditioned or the user lets the auditioning end.
    bool mayEndAuditioning();
    // The collection's path once created; empty when the user gave up.
    VirtualPath askAndCreateCollection(const QPersistentModelIndex& parent, bool* includeSelected);
    // Source model indexes; a move into the folder itself or below it is
    // refused with a warning.
    bool moveFolderNode(const QModelIndex& source, const QModelIndex& target);
    // A folder marked with Copy Item or Cut Item, pasted into a folder.
    bool pasteFolder(const QString& folder, const QString& into, bool cut);
    void startDragOfCurrent();
    FolderDropRules::Target dropTarget(const QModelIndex& index, const FolderDragPayload& payload) const;
    bool dropAllowed(const QModelIndex& index, const FolderDragPayload& payload) const;
    bool handleDrop(const QModelIndex& index, const FolderDragPayload& payload, Qt::DropAction action);
    QModelIndex sourceIndex(const QModelIndex& proxyIndex) const;
    QModelIndex proxyIndex(const QModelIndex& sourceIndex) const;
    QObject* dropSourceOf(const QDropEvent* event) const;

    Services services_;
    NotificationManager* notificationManager_ = nullptr;
    CollectionManager* collectionManager_ = nullptr;
    KeywordManager* keywordManager_ = nullptr;
    QWidget* headerBar_ = nullptr;
    QToolButton* folderMonitorButton_ = nullptr;
    QPointer<QToolButton> includeSubfoldersButton_;
    QPointer<QToolButton> removeFolderButton_;
    QPointer<QToolButton> addButton_;
    QWidget* headerSpacer_ = nullptr;
    ElidedLabel* currentNameLabel_ = nullptr;
    int restoreSelectionOnStart_ = 1;
    QString pendingPopulatePath_;
    bool pendingExpand_ = false;
    bool pendingImportPreparation_ = false;
    // The collection just made with the images selected then; they go in
    // once the folder model announces it.
    VirtualPath pendingNewCollection_;
    QList<QPersistentModelIndex> pendingNewCollectionItems_;
    QSize preferredSize_ { 0, 0 };
    QAction* includeSubfoldersAction_ = nullptr;
    QAction* addBookmarkAction_ = nullptr;
    QAction* newCollectionAction_ = nullptr;
    QAction* newSmartCollectionAction_ = nullptr;
    QAction* newSmartCollectionFromFileListAction_ = nullptr;
    QAction* removeBookmarkAction_ = nullptr;
    QAction* selectQuickCollectionAction_ = nullptr;
    QAction* renameQuickCollectionAction_ = nullptr;
    QAction* deleteQuickCollectionAction_ = nullptr;
    QPersistentModelIndex contextIndex_;
    // Counts the context menus opened, so that each lets go only its own target.
    quint64 contextMenuSerial_ = 0;
    QTimer* dragHoverTimer_ = nullptr;
    AutoScrollDetector* autoScrollDetector_ = nullptr;
    QModelIndex dragHoverIndex_;
    ReconcileRequestWatcher* scanWatcher_ = nullptr;
    FolderStringSet currentWatchedFolders_;
    FolderStringSet scanFolders_;
    VirtualPath scanPath_;
    FolderItemsModel* folderModel_ = nullptr;
    FolderItemsProxyModel* proxyModel_ = nullptr;
    MediaItemsModel* mediaModel_ = nullptr;
    FolderMonitor* folderMonitor_ = nullptr;
    CopyPaster* copyPaster_ = nullptr;
    VolumeManager* volumeManager_ = nullptr;
    ContextGrabber* deleteGrabber_ = nullptr;
    MediaItemsPool* mediaItemsPool_ = nullptr;
    bool fileOperationInProgress_ = false;
    // The user asked to monitor a folder whose start is under way.
    bool monitorDialogWanted_ = false;
    bool readable_ = true;
    SelectionReason selectionReason_ = None;
    SelectionReason pendingReason_ = None;
    QHash<QString, MediaSelectionMemory> mediaSelectionMemory_;
    std::unique_ptr<QSettings> settings_;
    QPoint pressPosition_;
    bool doubleClicked_ = false;
    // The asks for a folder waiting on one probe, and that probe's request.
    struct PendingAdd
    {
        quint64 request = 0;
        std::shared_ptr<QList<BookmarkAnswer>> answers;
    };
    QHash<QString, PendingAdd> addingRootPaths_;
};
