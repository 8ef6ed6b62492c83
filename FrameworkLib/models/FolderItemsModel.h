#pragma once

#include "AbstractFolderItemsModel.h"
#include "FolderFileOperations.h"
#include "FolderOperation.h"
#include "FolderPrompts.h"
#include "FolderTreeNode.h"
#include "FolderStringSet.h"
#include "VirtualPath.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

class AbstractFolderScanner;
class CollectionManager;
class MediaItemsQuery;
class DBOp;
class QActionGroup;
class QMenu;

// The tree behind the folder panel: the mounted volumes, under each the root
// folders the user added with their subfolders, and beside the volumes the
// collections root with the user's collections. The tree never lists a
// folder itself: subfolders come from the catalog's folder list, from the
// folder scanner's answers, and from change notices, which queue fresh scans.
// Folder names follow the file system's case rule; collection names are
// compared without case. Main thread only.
class FolderItemsModel : public AbstractFolderItemsModel
{
    Q_OBJECT

public:
    enum Role { FolderPathRole = 257, FolderNodeKindRole = 258, FolderWritableRole = 259, FolderOnReadOnlyVolumeRole = 260 };
    enum LaunchFlag { ScanningOff = 2, CatalogInUse = 4 };
    enum FolderUpdate { Reveal = 0, Refresh = 1, RefreshParent = 2 };
    enum RootFolderMatch { MatchEqual = 1, MatchInside = 2 };

    // `launchFlags`: with CatalogInUse the catalog is asked for its folders;
    // unless ScanningOff, `scanner` (taken over, started when not running)
    // lists folders; without one the model makes the program's folder
    // scanner.
    explicit FolderItemsModel(QObject* parent = nullptr, int launchFlags = 0, AbstractFolderScanner* scanner = nullptr);
    ~FolderItemsModel() override;

    // Adds the collections root with the manager's collections and follows
    // the manager, and the exporter's new folders ("folderAdded(QString)").
    // Either may be null.
    void initialize(CollectionManager* collectionManager = nullptr, QObject* exporter = nullptr);

    void setPrompts(const FolderPrompts& prompts);
    void setFileOperations(const FolderFileOperations& operations);
    // How long a reveal waits for scans before it fails.
    void setPopulateRetryLimit(int attempts, int intervalMs);

    // The quick collection is drawn with its own icon and listed first.
    void setQuickCollection(const VirtualPath& path);
    VirtualPath quickCollection() const { return quickCollection_; }
    bool isQuickCollection(const VirtualPath& path) const;
    // The folder being monitored for new files; empty when none.
    void setMonitoredFolder(const QString& folder);

    bool isCatalogLoaded() const { return catalogLoaded_; }
    int launchFlags() const { return launchFlags_; }
    FolderTreeNode* nodeForIndex(const QModelIndex& index) const;
    QModelIndex indexForNode(const FolderTreeNode* node, int column = 0) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Lookups and the queue.
    QModelIndex indexForPath(const QString& path, int column) override;
    void queueFolderUpdate(const QString& path, FolderUpdate update);
    QVector<FolderOperation> pendingOperations() const { return operations_; }
    void refreshItem(const QModelIndex& index);

    // Volumes and root folders.
    QModelIndex insertVolume(int row, VolumeInfo* volume) override;
    void removeVolume(int row) override;
    void refreshVolume(int row) override;
    QModelIndex addRootFolder(const QModelIndex& volumeIndex, const QString& path, int flag = 0) override;
    QString removeRootFolder(const QModelIndex& index) override;
    bool isRootFolder(const QModelIndex& index) const override { return isRootFolderIndex(index); }
    bool isRootFolderIndex(const QModelIndex& index) const;
    QModelIndex volumeIndex(const QString& name) const override;
    // `folderPath` in the form of toFolderPath; `flags` of RootFolderMatch.
    QModelIndex findRootFolderIndex(const QString& folderPath, int flags) const;
    FolderStringSet foldersUnderRootFolders(const FolderStringSet& folders) const;

    // Collections.
    QModelIndex collectionsRootIndex() const;
    QModelIndex indexForCollection(const VirtualPath& path) const;
    void fillCollectionMenu(QMenu* menu, QActionGroup* group, const QSet<VirtualPath>& exclude,
                            const QModelIndex& parent = QModelIndex()) const;

    // Commands of the folder panel.
    bool renameItem(const QModelIndex& index, const QString& newName);
    bool moveItem(const QModelIndex& source, const QModelIndex& target);
    bool copyItem(const QModelIndex& source, const QModelIndex& target);
    bool deleteItem(const QModelIndex& index);
    bool createSubfolder(const QModelIndex& parent, const QString& name);
    bool createCollection(const QModelIndex& parent, const QString& name);
    bool createSmartCollection(const QModelIndex& parent, const MediaItemsQuery& query);
    bool duplicateCollection(const QModelIndex& index);
    bool canDrop(const FolderTreeNode* source, int action, const FolderTreeNode* target) const;
    bool isAncestorOrSelf(const QModelIndex& a, const QModelIndex& b) const;

    // The name a duplicate of a collection called `name` gets, the first of
    // "name copy", "name copy 2" ... for which `taken` is false.
    static QString duplicateName(const QString& name, const std::function<bool(const QString&)>& taken);
    // Why a new folder name cannot be used; empty when it can.
    static QString folderNameProblem(const QString& name);
    // Whether a collection name holds a character the encoded path reserves.
    static bool isBadCollectionName(const QString& name);

signals:
    void loaded();
    void populateToPathFinished(const QString& path);
    void populateToPathFailed(const QString& path);
    void populateToPathAborted(const QString& path);
    void collectionAdded(const VirtualPath& collection);
    void flushChangesForFolder(const QString& path);
    void quickCollectionChanged(const VirtualPath& quickCollection);
    // Asks the collection manager for a change (connected by initialize);
    // the tree follows its collectionAdded, collectionRemoved and collectionMoved.
    void requestAddCollection(const VirtualPath& collection);
    void requestMoveCollection(const VirtualPath& from, const VirtualPath& to);
    void requestCopyCollection(const VirtualPath& from, const VirtualPath& to);
    void requestDeleteCollection(const VirtualPath& collection);

public slots:
    void updateAddedFolder(const QString& newFolderPath);
    void updateChangedFolder(const QString& newFolderPath);
    void updateDeletedFolder(const QString& oldFolderPath);
    void updateMovedFolder(const QString& oldFolderPath, const QString& newFolderPath);
    void updateRenamedFolder(const QString& oldFolderPath, const QString& newFolderPath);
    void onUnknownPathChange(const QString& path);
    // Catalog answers, also for callers that list the catalog themselves.
    void onFoldersRetrieved(const QStringList& folders);
    void onCollectionAdded(const VirtualPath& collection);
    void onCollectionRemoved(const VirtualPath& collection);
    void onCollectionMoved(const VirtualPath& from, const VirtualPath& to);

private slots:
    void onFolderScanned(const QString& path, const QStringList& subfolders);
    void onDBOpDone(DBOp* dbOp);
    void processOperations();
    // Before a folder is moved or copied the pool writes what it holds back
    // for the catalog, so that nothing is written under the old paths later.
    // True once the pool has written what it held back (or there is no pool);
    // the answer is also kept for the command that asked.
    bool flushPoolChanges(const QString& path);

private:
    bool writePoolChanges(const QString& path) const;
    void requestScan(FolderTreeNode* node);
    QList<FolderTreeNode*> rootFolderNodes() const;
    FolderTreeNode* rootFolderNodeFor(const QString& path) const;
    FolderTreeNode* volumeNodeFor(const QString& path) const;
    QList<FolderTreeNode*> nodesForPath(const QString& path) const;
    FolderTreeNode* nodeForPath(const QString& path, bool create);
    FolderTreeNode* collectionsRoot() const;
    QList<QPersistentModelIndex> rootFolderIndexes(const QString& folderPath, int flags) const;
    bool rootFolderMatches(const FolderTreeNode* rootFolder, const QString& folderPath, int flags) const;
    void addCatalogFolders(const QStringList& folders);
    void insertNode(FolderTreeNode* parent, FolderTreeNode* node);
    void removeNode(FolderTreeNode* node);
    void removeAllDescendants(const QModelIndex& index);
    void appendOperation(const FolderOperation& operation);
    void startOperationTimer(int intervalMs);
    void populateToPath(const QString& path);
    void retryPopulate(const QString& path);
    void refreshNode(FolderTreeNode* node);
    void emitDataChangedBelow(const QModelIndex& index);
    void addCollectionNode(const VirtualPath& collection);
    bool refuseOwnSubfolder(const QModelIndex& source, const QModelIndex& target, const QString& title,
                            const QString& text);
    bool transferItem(const QModelIndex& source, const QModelIndex& target, bool move);
    QString deleteQuestionText(const FolderTreeNode* node) const;
    void onTrashDone(const QString& path, bool moved);
    void warn(const QString& title, const QString& text) const;

    QIcon folderIcon_;
    QIcon collectionIcon_;
    QIcon quickCollectionIcon_;
    QIcon smartCollectionIcon_;
    QIcon monitoringIcon_;
    FolderTreeNode root_;
    QPointer<AbstractFolderScanner> scanner_;
    int launchFlags_ = 0;
    bool catalogLoaded_ = true;
    QStringList catalogFolders_;
    QVector<FolderOperation> operations_;
    QTimer operationTimer_;
    QHash<QString, int> populateAttempts_;
    int populateRetryLimit_ = 200;
    int populateRetryIntervalMs_ = 25;
    VirtualPath quickCollection_;
    QString monitoredFolder_;
    QPointer<CollectionManager> collectionManager_;
    FolderPrompts prompts_;
    FolderFileOperations fileOperations_;
    bool poolChangesWritten_ = true;
};
