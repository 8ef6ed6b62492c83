/*
 * Presents volumes, root folders, subfolders and collections as a tree to Qt's views and keeps the
 * folders in step with disk and catalog. Folder nodes come from the catalog's list and from the
 * scanner, whose results arrive later in onFolderScanned. Change notices queue operations, which a
 * single-shot timer runs one at a time, newest first, leaving the event loop free for scan results
 * in between. Root folders are not added or removed here but asked for by signals. Node changes go
 * through insertNode and removeNode, which tell the views.
 */
#include "FolderItemsModel.h"

#include "AbstractFolderScanner.h"
#include "FolderScannerThread.h"
#include "AbstractMediaItemsPoolPrivate.h"
#include "DBOpGetFolders.h"
#include "LogToConsole.h"
#include "FilePathString.h"
#include "StringUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// With selected set, the same picture is registered for the Selected mode, since QIcon otherwise
// derives a tinted one from the style. An empty active path leaves the Active mode to QIcon as
// well.
QIcon makeIcon(const QString& normal, bool selected, const QString& active = QString())
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    if (selected)
        icon.addFile(normal, QSize(), QIcon::Selected, QIcon::Off);
    if (!active.isEmpty())
        icon.addFile(active, QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

QStringList pathParts(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// How long a folder move waits for the pool's writes.
constexpr int kFlushLimitMs = 5000;

} // namespace

// Takes ownership of a scanner handed in, whatever the flags say. Signals are connected before the
// catalog operation and the scanner are started here, so no early result is lost.
FolderItemsModel::FolderItemsModel(QObject* parent, int launchFlags, AbstractFolderScanner* scanner)
    : AbstractFolderItemsModel(parent)
    , folderIcon_(makeIcon(QStringLiteral("res:folder.png"), true))
    , collectionIcon_(makeIcon(QStringLiteral("res:collection.png"), true))
    , quickCollectionIcon_(makeIcon(QStringLiteral("res:quick_collection.png"), true))
    , smartCollectionIcon_(makeIcon(QStringLiteral("res:smart_collection.png"), true))
    , monitoringIcon_(makeIcon(QStringLiteral("res:monitoring_folder.png"), false, QStringLiteral("res:monitoring_folder_active.png")))
    , prompts_(FolderPrompts::messageBoxes())
    , fileOperations_(FolderFileOperations::standard())
{
    launchFlags_ = launchFlags;
    qRegisterMetaType<VirtualPath>("VirtualPath");
    root_.setFetchable(false);
    operationTimer_.setSingleShot(true);
    connect(&operationTimer_, &QTimer::timeout, this, &FolderItemsModel::processOperations);
    connect(this, &FolderItemsModel::flushChangesForFolder, this, &FolderItemsModel::flushPoolChanges);

    if (launchFlags & CatalogInUse) {
        // Cleared before the listing starts: until it is set again, populateToPath treats a
        // missing folder as not yet loaded and retries instead of failing.
        catalogLoaded_ = false;
        auto* op = new DBOpGetFolders(this);
        connect(op, &DBOpGetFolders::foldersRetrieved, this, &FolderItemsModel::onFoldersRetrieved);
        connect(op, &DBOp::done, this, &FolderItemsModel::onDBOpDone);
        // A cancelled listing ends the wait for the catalog as well.
        connect(op, &DBOp::canceled, this, [this, op] {
            LogToConsole(QStringLiteral("FolderItemsModel: the catalog's folder list was cancelled"));
            onDBOpDone(op);
        });
        op->start();
    }

    if (!(launchFlags & ScanningOff)) {
        if (!scanner)
            scanner = new FolderScannerThread(this);
        scanner_ = scanner;
        scanner->setParent(this);
        connect(scanner, &AbstractFolderScanner::scanned, this, &FolderItemsModel::onFolderScanned);
        if (!scanner->isRunning())
            scanner->start(QThread::InheritPriority);
    } else if (scanner) {
        // With scanning off the scanner is not kept, but it still belongs to the model, so it is
        // deleted here.
        delete scanner;
    }
}

FolderItemsModel::~FolderItemsModel()
{
    if (scanner_) {
        scanner_->stop();
        // A scanner stuck on an unreachable mount must not hang the quit.
        if (!scanner_->wait(3000)) {
            LogToConsole(QStringLiteral("FolderItemsModel: the folder scanner did not stop within 3 s; left running"));
            // Without a parent the thread object outlives the model. As a child it would be
            // destroyed while running, which Qt answers by ending the program.
            scanner_->setParent(nullptr);
        }
    }
}

void FolderItemsModel::setPrompts(const FolderPrompts& prompts)
{
    prompts_ = prompts;
}

void FolderItemsModel::setFileOperations(const FolderFileOperations& operations)
{
    fileOperations_ = operations;
}

void FolderItemsModel::setPopulateRetryLimit(int attempts, int intervalMs)
{
    // At least one retry and no negative interval; an interval of 0 retries on the next pass of
    // the event loop.
    populateRetryLimit_ = std::max(1, attempts);
    populateRetryIntervalMs_ = std::max(0, intervalMs);
}

void FolderItemsModel::setQuickCollection(const VirtualPath& path)
{
    if (path == quickCollection_)
        return;
    // Copied before the assignment, because both the old and the new collection must be redrawn,
    // and data() must already see the new value when the views ask again.
    const VirtualPath old = quickCollection_;
    quickCollection_ = path;
    for (const VirtualPath& p : { old, path }) {
        const QModelIndex i = indexForCollection(p);
        if (i.isValid() && !p.fragments().isEmpty())
            emit dataChanged(i, i, { Qt::DecorationRole });
    }
    emit quickCollectionChanged(path);
}

bool FolderItemsModel::isQuickCollection(const VirtualPath& path) const
{
    // Compares the text forms. A null quick collection matches nothing, not even another null
    // path.
    return !quickCollection_.isNull() && path.toString() == quickCollection_.toString();
}

void FolderItemsModel::setMonitoredFolder(const QString& folder)
{
    if (folder == monitoredFolder_)
        return;
    const QString old = monitoredFolder_;
    monitoredFolder_ = folder;
    for (const QString& f : { old, folder }) {
        // An empty path must be skipped: nodesForPath answers it with the invisible root, not with
        // an empty list.
        if (f.isEmpty())
            continue;
        for (FolderTreeNode* node : nodesForPath(f))
            refreshItem(indexForNode(node));
    }
}

// ---- nodes and indexes ----

FolderTreeNode* FolderItemsModel::nodeForIndex(const QModelIndex& index) const
{
    // By Qt's convention an invalid index stands for the invisible root. An index of another model
    // gives null instead, because its internal pointer is not one of our nodes; callers check for
    // that.
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return const_cast<FolderTreeNode*>(&root_);
    if (index.model() != this)
        return nullptr;
    return static_cast<FolderTreeNode*>(index.internalPointer());
}

QModelIndex FolderItemsModel::indexForNode(const FolderTreeNode* node, int column) const
{
    // The root has no parent and maps to the invalid index, the reverse of nodeForIndex. That lets
    // insertNode and removeNode pass top-level parents straight to the begin calls.
    if (!node || !node->parent())
        return QModelIndex();
    return createIndex(node->row(), column, const_cast<FolderTreeNode*>(node));
}

QModelIndex FolderItemsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent))
        return QModelIndex();
    const FolderTreeNode* node = nodeForIndex(parent);
    if (!node)
        return QModelIndex();
    return createIndex(row, column, node->child(row));
}

QModelIndex FolderItemsModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    const FolderTreeNode* node = nodeForIndex(index);
    // The invisible root must not show up as an index, so top-level nodes report an invalid
    // parent.
    if (!node || !node->parent() || node->parent() == &root_)
        return QModelIndex();
    return indexForNode(node->parent());
}

int FolderItemsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const FolderTreeNode* node = nodeForIndex(parent);
    return node ? node->childCount() : 0;
}

int FolderItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.column() < 1 ? 1 : 0;
}

bool FolderItemsModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() >= 1)
        return false;
    const FolderTreeNode* node = nodeForIndex(parent);
    // Counts loaded nodes only, so a folder that has not been scanned and has no child nodes yet
    // answers false.
    return node && node->childCount() > 0;
}

QVariant FolderItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const FolderTreeNode* node = nodeForIndex(index);
    if (!node)
        return QVariant();
    const FolderNodeKind kind = node->kind();
    // Both sides go through toFolderPath, so that two spellings of the same folder which differ
    // only in that form still match.
    const bool monitored = !monitoredFolder_.isEmpty() && (kind == RootFolder || kind == Subfolder)
        && toFolderPath(monitoredFolder_) == toFolderPath(node->fullPath());

    switch (role) {
    case Qt::DisplayRole: {
        const QString text = kind == RootFolder ? folderDisplayPath(node->name(), true) : node->name();
        return toNfc(QDir::toNativeSeparators(text));
    }
    case Qt::DecorationRole:
        if (kind == RootFolder)
            return monitored ? monitoringIcon_ : folderIcon_;
        if (kind == Subfolder)
            return monitored ? QVariant(monitoringIcon_) : QVariant();
        if (kind == Collection)
            // Every collection has its picture, so that plain ones line up
            // with the quick and smart ones beside them.
            return isQuickCollection(node->virtualPath()) ? quickCollectionIcon_ : collectionIcon_;
        if (kind == SmartCollection)
            return smartCollectionIcon_;
        return QVariant();
    case Qt::EditRole:
        // A root folder's name holds a path, but only its last part can be edited: for
        // /mnt/photos/2024 the editor shows 2024.
        return kind == RootFolder ? QFileInfo(node->name()).fileName() : node->name();
    case Qt::ToolTipRole:
        if (kind == Collection || kind == SmartCollection)
            return node->virtualPath().fragments().join(QLatin1Char('/'));
        if (kind == RootFolder || kind == Subfolder)
            return toNfc(QDir::toNativeSeparators(node->fullPath()));
        return QVariant();
    case FolderPathRole:
        return node->fullPath();
    case FolderNodeKindRole:
        return int(kind);
    case FolderWritableRole:
        return node->isWritable();
    case FolderOnReadOnlyVolumeRole:
        return node->isOnReadOnlyVolume();
    default:
        return QVariant();
    }
}

Qt::ItemFlags FolderItemsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const FolderTreeNode* node = nodeForIndex(index);
    if (!node)
        return Qt::NoItemFlags;
    switch (node->kind()) {
    case Root:
        return node->isWritable() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    case Volume:
        return Qt::ItemIsEnabled;
    case RootFolder:
    case Subfolder:
        // Being editable is what lets a view start a rename, so it is tied to the folder being
        // writable.
        if (node->isWritable())
            return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
        // A folder that cannot be written is still browsed where its volume
        // is there: photographs are looked at on locked cards and read-only
        // shares. It only cannot be renamed.
        return node->isOnReadyVolume() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    case Collection:
    case SmartCollection:
        // A node without fragments heads its group and is no collection itself: it can be opened,
        // but not selected or renamed.
        if (node->virtualPath().fragments().isEmpty())
            return Qt::ItemIsEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    }
    return Qt::NoItemFlags;
}

bool FolderItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const FolderTreeNode* node = nodeForIndex(index);
    // Relies on the order of the kinds: those that sort before RootFolder cannot be renamed.
    if (!node || node->kind() < RootFolder)
        return false;
    const QString name = value.toString();
    // Closing the editor without a change also lands here; comparing with the edit text keeps that
    // from starting a rename.
    if (name.isEmpty() || name == data(index, Qt::EditRole).toString())
        return false;
    return renameItem(index, name);
}

QVariant FolderItemsModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

bool FolderItemsModel::canFetchMore(const QModelIndex& parent) const
{
    const FolderTreeNode* node = nodeForIndex(parent);
    return scanner_ && node && node->needsFetch(1);
}

void FolderItemsModel::fetchMore(const QModelIndex& parent)
{
    FolderTreeNode* node = nodeForIndex(parent);
    // Only asks for the scan and returns at once. The rows appear later, when onFolderScanned
    // inserts them.
    if (node && node->needsFetch(1))
        requestScan(node);
}

void FolderItemsModel::refreshItem(const QModelIndex& index)
{
    if (index.isValid())
        emit dataChanged(index, index, { Qt::DisplayRole });
}

// ---- scans and path lookups ----

void FolderItemsModel::requestScan(FolderTreeNode* node)
{
    if (!scanner_ || !node)
        return;
    const FolderNodeKind kind = node->kind();
    // The root has no folder of its own, so each root folder is scanned in its place. Collections
    // match neither branch and are never scanned.
    if (kind == Root) {
        for (FolderTreeNode* rootFolder : rootFolderNodes())
            scanner_->scanFolder(rootFolder->fullPath(), 0);
    } else if (kind == Volume || kind == RootFolder || kind == Subfolder) {
        scanner_->scanFolder(node->fullPath(), 1);
    }
}

QList<FolderTreeNode*> FolderItemsModel::rootFolderNodes() const
{
    QList<FolderTreeNode*> result;
    for (FolderTreeNode* top : root_.children()) {
        // The top level also holds nodes that are not volumes, such as the collections; only the
        // children of volumes are root folders.
        if (top->kind() == Volume)
            result += top->children();
    }
    return result;
}

namespace {

// Whether `path` lies in (or is) `prefix`, both in the form of toFolderPath;
// an empty prefix matches only an empty path.
bool folderContains(const QString& prefix, const QString& path)
{
    if (prefix.isEmpty())
        return path.isEmpty();
    return path.startsWith(prefix, FolderTreeNode::folderCaseSensitivity());
}

// Picks the node with the longest matching path. With /photos and /photos/2024 as candidates,
// /photos/2024/trip goes to the second. Of equally long matches the first one stays; without a
// match the result is null.
FolderTreeNode* innermost(const QList<FolderTreeNode*>& nodes, const QString& path)
{
    const QString folder = toFolderPath(path);
    FolderTreeNode* best = nullptr;
    int bestLength = -1;
    for (FolderTreeNode* node : nodes) {
        const QString prefix = toFolderPath(node->fullPath());
        if (prefix.size() > bestLength && folderContains(prefix, folder)) {
            best = node;
            bestLength = prefix.size();
        }
    }
    return best;
}

} // namespace

FolderTreeNode* FolderItemsModel::rootFolderNodeFor(const QString& path) const
{
    return innermost(rootFolderNodes(), path);
}

FolderTreeNode* FolderItemsModel::volumeNodeFor(const QString& path) const
{
    QList<FolderTreeNode*> volumes;
    for (FolderTreeNode* top : root_.children()) {
        if (top->kind() == Volume)
            volumes << top;
    }
    return innermost(volumes, path);
}

// Finds the folder under every root folder that contains it, since root folders may nest. With
// root folders /photos and /photos/2024, the path /photos/2024/trip can have two nodes, one below
// each. Only loaded nodes are found. An empty path gives the invisible root.
QList<FolderTreeNode*> FolderItemsModel::nodesForPath(const QString& path) const
{
    if (path.isEmpty())
        return { const_cast<FolderTreeNode*>(&root_) };
    const QString folder = toFolderPath(path);
    QList<FolderTreeNode*> result;
    for (FolderTreeNode* rootFolder : rootFolderNodes()) {
        const QString prefix = toFolderPath(rootFolder->fullPath());
        if (!folderContains(prefix, folder))
            continue;
        FolderTreeNode* node = rootFolder->findDescendant(pathParts(folder.mid(prefix.size())), FolderTreeNode::folderCaseSensitivity());
        if (node && !result.contains(node))
            result << node;
    }
    return result;
}

// Looks below the innermost root folder only. A path outside every root folder yields the
// invisible root, not null, so callers that create nodes test rootFolderNodeFor first. Null means
// that a part is missing and create is false.
FolderTreeNode* FolderItemsModel::nodeForPath(const QString& path, bool create)
{
    FolderTreeNode* node = path.isEmpty() ? nullptr : rootFolderNodeFor(path);
    if (!node)
        return &root_;
    const QString folder = toFolderPath(path);
    for (const QString& part : pathParts(folder.mid(toFolderPath(node->fullPath()).size()))) {
        FolderTreeNode* next = node->findChild(part, FolderTreeNode::folderCaseSensitivity());
        if (!next) {
            if (!create)
                return nullptr;
            // Missing levels are made one by one, each with its own scan, so a catalog folder can
            // appear before the disk has been read. A later listing of the parent that lacks the
            // name removes the node again.
            next = new FolderTreeNode(part);
            insertNode(node, next);
            requestScan(next);
        }
        node = next;
    }
    return node;
}

void FolderItemsModel::insertNode(FolderTreeNode* parent, FolderTreeNode* node)
{
    // The row is worked out before beginInsertRows, which needs it, and the child goes in only
    // between the begin and end calls, as Qt demands.
    const int row = parent->insertPosition(node->name());
    beginInsertRows(indexForNode(parent), row, row);
    parent->insertChildAt(row, node);
    endInsertRows();
}

void FolderItemsModel::removeNode(FolderTreeNode* node)
{
    FolderTreeNode* parent = node->parent();
    const int row = node->row();
    beginRemoveRows(indexForNode(parent), row, row);
    parent->takeChild(row);
    endRemoveRows();
    // Deleted only after endRemoveRows, when the views and persistent indexes have let go of the
    // row.
    delete node;
}

// Gives the deepest loaded node on the way to the path, so a valid index does not prove that the
// path itself is loaded. If /photos/2024 is loaded but its subfolder trip is not,
// /photos/2024/trip yields the index of 2024. Outside all root folders the enclosing volume is the
// answer, if there is one.
QModelIndex FolderItemsModel::indexForPath(const QString& path, int column)
{
    if (path.isEmpty())
        return QModelIndex();
    const QString collectionPrefix = VirtualPath::schemeString(VirtualPath::CollectionScheme) + QLatin1Char(':');
    const FolderTreeNode* node = nullptr;
    if (path.startsWith(collectionPrefix, Qt::CaseSensitive)) {
        node = collectionsRoot();
        if (!node)
            return QModelIndex();
        // Collection names are matched without regard to case. An unknown fragment ends the walk,
        // at worst on the collections' own top node.
        for (const QString& fragment : VirtualPath(path).fragments()) {
            const FolderTreeNode* next = node->findChild(fragment, Qt::CaseInsensitive);
            if (!next)
                break;
            node = next;
        }
    } else if (FolderTreeNode* rootFolder = rootFolderNodeFor(path)) {
        node = rootFolder;
        const QString rest = toFolderPath(path).mid(toFolderPath(rootFolder->fullPath()).size());
        for (const QString& part : pathParts(rest)) {
            const FolderTreeNode* next = node->findChild(part, FolderTreeNode::folderCaseSensitivity());
            if (!next)
                break;
            node = next;
        }
    } else {
        node = volumeNodeFor(path);
    }
    return indexForNode(node, column);
}

void FolderItemsModel::onFoldersRetrieved(const QStringList& folders)
{
    catalogFolders_ += folders;
    addCatalogFolders(folders);
}

void FolderItemsModel::addCatalogFolders(const QStringList& folders)
{
    // A folder outside every root folder is passed over; the rest still
    // count.
    for (const QString& folder : folders) {
        // Without this test nodeForPath would return the invisible root for an outside folder.
        if (rootFolderNodeFor(folder))
            nodeForPath(folder, true);
    }
}

void FolderItemsModel::onDBOpDone(DBOp*)
{
    // Set before the signal, so that a receiver which asks for a reveal finds the catalog counted
    // as loaded.
    catalogLoaded_ = true;
    emit loaded();
}

// Brings every loaded node of the folder in line with the listing. New children are not scanned
// here; they are read when a view or a reveal needs them.
void FolderItemsModel::onFolderScanned(const QString& path, const QStringList& subfolders)
{
    if (!rootFolderNodeFor(path))
        return;
    const Qt::CaseSensitivity cs = FolderTreeNode::folderCaseSensitivity();
    const QSet<QString> listed(subfolders.begin(), subfolders.end());
    for (FolderTreeNode* node : nodesForPath(path)) {
        if (node == &root_)
            continue;
        // Collected first and removed below, because removing a node changes the child list this
        // loop walks.
        QList<FolderTreeNode*> gone;
        for (FolderTreeNode* child : node->children()) {
            if (!listed.contains(child->name()))
                gone << child;
        }
        QStringList added;
        QSet<QString> seen;
        for (const QString& name : subfolders) {
            // Skips empty names, children that exist already and names the listing holds twice.
            if (!name.isEmpty() && !node->findChild(name, cs) && !seen.contains(name)) {
                added << name;
                seen.insert(name);
            }
        }
        for (FolderTreeNode* child : gone)
            removeNode(child);
        for (const QString& name : added)
            insertNode(node, new FolderTreeNode(name));
        node->setLastScanned(QDateTime::currentDateTime());
    }
    // A reveal that waits for this folder can go on at once.
    if (!operations_.isEmpty())
        startOperationTimer(0);
}

// ---- the queue ----

void FolderItemsModel::appendOperation(const FolderOperation& operation)
{
    // An equal operation already waiting is dropped, so it runs once. The new one goes to the end,
    // which is where processOperations takes from.
    operations_.removeAll(operation);
    operations_.append(operation);
}

void FolderItemsModel::startOperationTimer(int intervalMs)
{
    operationTimer_.start(intervalMs);
}

void FolderItemsModel::queueFolderUpdate(const QString& path, FolderUpdate update)
{
    // The reveal is queued first so that it runs last: operations are taken from the end, so the
    // refresh appended below starts its scan before the reveal looks for the folder.
    appendOperation(FolderOperation(FolderOperation::PopulateToPath, path));
    // A new request gets the full number of retries, whatever an earlier one for this path used
    // up.
    populateAttempts_.remove(path);
    switch (update) {
    case Reveal:
        appendOperation(FolderOperation(FolderOperation::RefreshRootFolder, path));
        break;
    case Refresh:
        appendOperation(FolderOperation(FolderOperation::RefreshFolder, path));
        break;
    case RefreshParent:
        appendOperation(FolderOperation(FolderOperation::RefreshParent, path));
        break;
    }
    // A timer already running is left alone, so a pending retry interval is not cut short by new
    // requests.
    if (!operationTimer_.isActive())
        startOperationTimer(0);
}

void FolderItemsModel::refreshNode(FolderTreeNode* node)
{
    if (node && node->isFolder()) {
        node->markStale();
        requestScan(node);
    }
}

void FolderItemsModel::processOperations()
{
    if (operations_.isEmpty())
        return;
    const FolderOperation operation = operations_.takeLast();
    const QString path = operation.path();
    switch (operation.type) {
    case FolderOperation::RefreshRootFolder:
        if (FolderTreeNode* rootFolder = rootFolderNodeFor(path)) {
            rootFolder->markStale();
            requestScan(rootFolder);
        }
        break;
    case FolderOperation::RefreshFolder: {
        const QModelIndex i = indexForPath(path, 0);
        // The index may be that of a loaded ancestor. This is how a new folder is found: its
        // nearest loaded ancestor is scanned again.
        if (i.isValid())
            refreshNode(nodeForIndex(i));
        break;
    }
    case FolderOperation::RefreshParent: {
        const QModelIndex i = indexForPath(path, 0);
        // A top-level item has no parent index and is refreshed itself.
        if (i.isValid())
            refreshNode(nodeForIndex(i.parent().isValid() ? i.parent() : i));
        break;
    }
    case FolderOperation::PopulateToPath:
        populateToPath(path);
        break;
    }
    // The reveal may just have started the timer with the retry interval; restarting it with 0
    // would turn that wait into a busy loop.
    if (!operations_.isEmpty() && !operationTimer_.isActive())
        startOperationTimer(0);
}

void FolderItemsModel::retryPopulate(const QString& path)
{
    const int attempts = populateAttempts_.value(path) + 1;
    // With a limit of 3, the first three calls queue another try and the fourth gives up,
    // reporting 3 tries. The count is dropped then, so a later request starts afresh.
    if (attempts > populateRetryLimit_) {
        populateAttempts_.remove(path);
        LogToConsole(QStringLiteral("FolderItemsModel: gave up revealing '%1' after %2 tries").arg(path).arg(attempts - 1));
        emit populateToPathFailed(path);
        return;
    }
    populateAttempts_.insert(path, attempts);
    appendOperation(FolderOperation(FolderOperation::PopulateToPath, path));
    // Waiting is paced, not spun: the next try comes after an interval or
    // at once when a scan result arrives.
    startOperationTimer(populateRetryIntervalMs_);
}

// Walks from the innermost root folder towards the path, one part at a time. It ends in one of
// three ways: finished, failed, or queued again through retryPopulate. For a root folder itself
// there are no parts, so it finishes at once.
void FolderItemsModel::populateToPath(const QString& path)
{
    FolderTreeNode* node = rootFolderNodeFor(path);
    if (!node) {
        populateAttempts_.remove(path);
        emit populateToPathFailed(path);
        return;
    }
    const QStringList parts = pathParts(toFolderPath(path).mid(toFolderPath(node->fullPath()).size()));
    for (const QString& part : parts) {
        // A folder whose listing is due cannot prove that a child is missing, so its scan is
        // requested and the whole walk starts over later.
        if (scanner_ && node->needsFetch(0)) {
            requestScan(node);
            retryPopulate(path);
            return;
        }
        FolderTreeNode* next = node->findChild(part, Qt::CaseSensitive);
        if (!next) {
            // The listing is settled here, so only a catalog list still under way can bring the
            // missing folder.
            if (catalogLoaded_ && !(scanner_ && node->needsFetch(0))) {
                populateAttempts_.remove(path);
                emit populateToPathFailed(path);
            } else {
                retryPopulate(path);
            }
            return;
        }
        node = next;
    }
    populateAttempts_.remove(path);
    emit populateToPathFinished(path);
}

// ---- change notices ----

void FolderItemsModel::updateAddedFolder(const QString& newFolderPath)
{
    // The new folder has no node as a rule, so the refresh falls to its nearest loaded ancestor,
    // whose listing brings it in.
    queueFolderUpdate(newFolderPath, Refresh);
}

// A change that neither adds, removes nor renames a folder leaves the tree as it is.
void FolderItemsModel::updateChangedFolder(const QString&)
{
}

void FolderItemsModel::updateRenamedFolder(const QString&, const QString& newFolderPath)
{
    queueFolderUpdate(newFolderPath, Refresh);
}

void FolderItemsModel::onUnknownPathChange(const QString& path)
{
    // The path may be new or gone; scanning one level up shows which.
    queueFolderUpdate(path, RefreshParent);
}

void FolderItemsModel::updateDeletedFolder(const QString& oldFolderPath)
{
    // The root folders are collected first, so that the loop ends whatever
    // the receiver of the request does.
    for (const QPersistentModelIndex& index : rootFolderIndexes(toFolderPath(oldFolderPath), MatchEqual | MatchInside)) {
        if (index.isValid())
            emit requestRemoveRootFolder(index);
    }
    queueFolderUpdate(oldFolderPath, RefreshParent);
}

namespace {

// Swaps the leading folder of a path: /a/old/sub with /a/old replaced by /b/new becomes
// /b/new/sub. A path outside the old folder comes back unchanged. The closing slash is cut, except
// from the bare root.
QString replacePrefix(const QString& path, const QString& oldPrefix, const QString& newPrefix)
{
    const QString from = toFolderPath(oldPrefix);
    const QString folder = toFolderPath(path);
    if (!folder.startsWith(from, FolderTreeNode::folderCaseSensitivity()))
        return path;
    QString result = toFolderPath(newPrefix) + folder.mid(from.size());
    if (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

} // namespace

// Handles three groups: root folders inside the moved folder, the moved folder as a root folder,
// and its new place in the tree. If /photos/a moves to /archive/a, a root folder /photos/a/x is
// asked to leave and to come back as /archive/a/x.
void FolderItemsModel::updateMovedFolder(const QString& oldFolderPath, const QString& newFolderPath)
{
    const QString oldFolder = toFolderPath(oldFolderPath);
    QStringList futurePaths;
    for (const QPersistentModelIndex& index : rootFolderIndexes(oldFolder, MatchInside)) {
        if (!index.isValid())
            continue;
        // The new path is worked out before the removal request, since the receiver may delete the
        // node at once.
        futurePaths << replacePrefix(nodeForIndex(index)->fullPath(), oldFolderPath, newFolderPath);
        emit requestRemoveRootFolder(index);
    }
    const QString newParent = QFileInfo(newFolderPath).absolutePath();
    bool renamedInPlace = false;
    const QList<QPersistentModelIndex> equal = rootFolderIndexes(oldFolder, MatchEqual);
    if (!equal.isEmpty()) {
        for (const QPersistentModelIndex& index : equal) {
            if (index.isValid())
                emit requestRemoveRootFolder(index);
        }
        // An unchanged parent means a rename: the root folder stays a root folder under its new
        // name.
        if (QString::compare(QFileInfo(oldFolderPath).absolutePath(), newParent, FolderTreeNode::folderCaseSensitivity()) == 0) {
            emit requestAddRootFolder(newFolderPath);
            renamedInPlace = true;
        }
    }
    if (!renamedInPlace) {
        // Directly below a volume the folder can only be shown as a root folder. Elsewhere its new
        // parent gets a node if a root folder covers it, so that the refresh below reaches it. If
        // neither holds, nothing is added.
        const FolderTreeNode* volume = root_.findChild(newParent, FolderTreeNode::folderCaseSensitivity());
        if (volume && volume->kind() == Volume)
            emit requestAddRootFolder(newFolderPath);
        else if (rootFolderNodeFor(newParent))
            nodeForPath(newParent, true);
    }
    for (const QString& path : futurePaths)
        emit requestAddRootFolder(path);
    // Newest first again: the new parent is scanned before the old place.
    queueFolderUpdate(oldFolderPath, RefreshParent);
    queueFolderUpdate(newParent, Refresh);
}

bool FolderItemsModel::flushPoolChanges(const QString& path)
{
    // Connected to flushChangesForFolder. Emitted in the model's own thread, that signal runs this
    // slot before emit returns, so the outcome can be read from the member right after.
    poolChangesWritten_ = writePoolChanges(path);
    return poolChangesWritten_;
}

bool FolderItemsModel::writePoolChanges(const QString& path) const
{
    const AbstractMediaItemsPoolPrivate::Ptr pool = AbstractMediaItemsPoolPrivate::instance();
    if (!pool) {
        LogToConsole(QStringLiteral("[Warning] - FolderItemsModel: no media items pool to write its changes before "
                                    "%1 changes place")
                         .arg(path));
        // Without a pool there is nothing to wait for, so this counts as written.
        return true;
    }
    // Holds up the calling thread until the writes are done or the limit has passed; only the
    // second case answers false.
    if (pool->waitForFlush(kFlushLimitMs))
        return true;
    LogToConsole(QStringLiteral("[Warning] - FolderItemsModel: the pool's changes were not all written before "
                                "%1 changes place")
                     .arg(path));
    return false;
}
