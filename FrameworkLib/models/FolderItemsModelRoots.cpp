// Volumes, root folders and the collections branch of the folder tree.

#include "FolderItemsModel.h"

#include "CollectionManager.h"
#include "LogToConsole.h"
#include "MenuText.h"
#include "Scanner.h"
#include "VolumeInfo.h"
#include "FilePathString.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <algorithm>

// Puts the volume among the top-level rows and answers its index, or an invalid one for a null
// volume. The root's children are not sorted, so the caller's row decides the place. The node is
// named by the volume's root path, which is the text volumeIndex() searches for.
QModelIndex FolderItemsModel::insertVolume(int row, VolumeInfo* volume)
{
    if (!volume)
        return QModelIndex();
    // With three top-level rows, a row of 9 becomes 3 and appends, and -1 becomes 0.
    // beginInsertRows needs a row within these bounds.
    row = qBound(0, row, root_.childCount());
    auto* node = new FolderTreeNode(volume->rootPath());
    node->setVolume(volume);
    // The children of a volume are added by addRootFolder(), not found by a scan, so needsFetch()
    // must answer false for it.
    node->setFetchable(false);
    beginInsertRows(QModelIndex(), row, row);
    root_.insertChildAt(row, node);
    endInsertRows();
    return indexForNode(node);
}

// Empties the branch from the deepest level up, so that views hear of each removal while the
// parent index is still valid. The node of `index` itself stays.
void FolderItemsModel::removeAllDescendants(const QModelIndex& index)
{
    FolderTreeNode* node = nodeForIndex(index);
    if (!node || node->childCount() == 0)
        return;
    // The recursion removes only what lies below each child, never the child, so the row count
    // does not change during this loop.
    for (int row = 0; row < node->childCount(); ++row)
        removeAllDescendants(this->index(row, 0, index));
    beginRemoveRows(index, 0, node->childCount() - 1);
    QList<FolderTreeNode*> children;
    while (node->childCount() > 0)
        children << node->takeChild(node->childCount() - 1);
    endRemoveRows();
    // Deleted only after endRemoveRows: until then views and persistent indexes may still refer to
    // these nodes. Each node is childless by now.
    qDeleteAll(children);
}

// Removes a volume with everything below it and reports its root folders as removed. A row that
// holds no volume, such as the collections root, is left alone.
void FolderItemsModel::removeVolume(int row)
{
    FolderTreeNode* volume = root_.child(row);
    if (!volume || volume->kind() != Volume)
        return;
    // Read before anything is taken out: the root folder nodes are gone after the next step, and
    // fullPath() depends on the parent links.
    QStringList paths;
    for (const FolderTreeNode* rootFolder : volume->children())
        paths << rootFolder->fullPath();
    removeAllDescendants(indexForNode(volume));
    beginRemoveRows(QModelIndex(), row, row);
    root_.takeChild(row);
    endRemoveRows();
    // Sent when the tree no longer holds the volume, so a receiver that looks at the model sees
    // the new state. Nothing is excluded here, unlike in removeRootFolder(). Deleting the node
    // afterwards does not delete its VolumeInfo.
    if (!paths.isEmpty())
        emit rootFoldersRemoved(paths, QStringList());
    delete volume;
}

// Qt lets one dataChanged cover only siblings under one parent, so the signal is sent row by row
// down the branch. The empty role list means that every role may have changed.
void FolderItemsModel::emitDataChangedBelow(const QModelIndex& index)
{
    emit dataChanged(index, index, {});
    for (int row = 0; row < rowCount(index); ++row)
        emitDataChangedBelow(this->index(row, 0, index));
}

// Repaints the whole branch first, then asks for a new scan of each root folder. The scan requests
// start at the root folders because the volume node itself is not fetchable.
void FolderItemsModel::refreshVolume(int row)
{
    FolderTreeNode* volume = root_.child(row);
    if (!volume || volume->kind() != Volume)
        return;
    emitDataChangedBelow(indexForNode(volume));
    for (FolderTreeNode* rootFolder : volume->children())
        requestScan(rootFolder);
}

// The name is the volume's root path. Should the match be a top-level node of another kind, the
// answer is an invalid index.
QModelIndex FolderItemsModel::volumeIndex(const QString& name) const
{
    const FolderTreeNode* node = root_.findChild(name, FolderTreeNode::folderCaseSensitivity());
    return node && node->kind() == Volume ? indexForNode(node) : QModelIndex();
}

// Adds a folder directly below a volume, which is what makes its kind RootFolder. An invalid index
// comes back when the parent is no volume, the path is empty or the volume already has a child of
// that name under the system's case rule. The last argument is not used.
QModelIndex FolderItemsModel::addRootFolder(const QModelIndex& volumeIndex, const QString& path, int)
{
    FolderTreeNode* volume = nodeForIndex(volumeIndex);
    if (!volume || volume->kind() != Volume || path.isEmpty()
        || volume->findChild(path, FolderTreeNode::folderCaseSensitivity()))
        return QModelIndex();
    auto* node = new FolderTreeNode(path);
    insertNode(volume, node);
    // Catalog folders outside every root folder are passed over.
    addCatalogFolders(catalogFolders_);
    requestScan(node);
    // The catalog's background scan visits the new root from now on.
    Scanner().addPath(path);
    return indexForNode(node);
}

// Takes a root folder and its whole subtree out and answers its path, or an empty string when the
// index is no root folder. Other root folders that overlap it are reported along with it, so that
// receivers can tell which folders are still in use.
QString FolderItemsModel::removeRootFolder(const QModelIndex& index)
{
    if (!isRootFolderIndex(index))
        return QString();
    FolderTreeNode* node = nodeForIndex(index);
    FolderTreeNode* volume = node->parent();
    // Path, parent and row must be read now. Once takeChild() clears the parent link the node
    // counts as Root, and fullPath() would be empty.
    const QString path = node->fullPath();
    const int row = node->row();
    beginRemoveRows(indexForNode(volume), row, row);
    volume->takeChild(row);
    endRemoveRows();

    const Qt::CaseSensitivity cs = FolderTreeNode::folderCaseSensitivity();
    const QString removed = toFolderPath(path);
    QStringList exclude;
    // Collects the remaining root folders of this volume that lie inside the removed one or
    // contain it. Removing /a/b while /a, /a/b/c and /a/x remain excludes /a and /a/b/c, but not
    // /a/x. The removed node is no longer among the children, so it cannot match itself.
    for (const FolderTreeNode* other : volume->children()) {
        const QString otherPath = toFolderPath(other->fullPath());
        if ((otherPath.size() > removed.size() && otherPath.startsWith(removed, cs))
            || (otherPath.size() < removed.size() && removed.startsWith(otherPath, cs)))
            exclude << other->fullPath();
    }
    delete node;
    emit rootFoldersRemoved({ path }, exclude);
    return path;
}

bool FolderItemsModel::isRootFolderIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const FolderTreeNode* node = nodeForIndex(index);
    return node && node->kind() == RootFolder;
}

// Tests one root folder against a folder path. MatchInside means that the root folder lies below
// `folderPath`: root /a/b matches folder /a, but root /a does not match folder /a/b. Only the root
// folder's side goes through toFolderPath() here, so callers must pass `folderPath` in that form
// already.
bool FolderItemsModel::rootFolderMatches(const FolderTreeNode* rootFolder, const QString& folderPath, int flags) const
{
    const Qt::CaseSensitivity cs = FolderTreeNode::folderCaseSensitivity();
    const QString path = toFolderPath(rootFolder->fullPath());
    if ((flags & MatchEqual) && QString::compare(path, folderPath, cs) == 0)
        return true;
    return (flags & MatchInside) && path.size() > folderPath.size() && path.startsWith(folderPath, cs);
}

// Answers persistent indexes, which Qt keeps up to date, so a caller can remove or move rows while
// working through the list.
QList<QPersistentModelIndex> FolderItemsModel::rootFolderIndexes(const QString& folderPath, int flags) const
{
    QList<QPersistentModelIndex> result;
    for (const FolderTreeNode* rootFolder : rootFolderNodes()) {
        if (rootFolderMatches(rootFolder, folderPath, flags))
            result << QPersistentModelIndex(indexForNode(rootFolder));
    }
    return result;
}

// Like rootFolderIndexes() but stops at the first match, so with several matches the order of
// rootFolderNodes() decides. The result is a plain index and must not be kept across changes of
// the model.
QModelIndex FolderItemsModel::findRootFolderIndex(const QString& folderPath, int flags) const
{
    for (const FolderTreeNode* rootFolder : rootFolderNodes()) {
        if (rootFolderMatches(rootFolder, folderPath, flags))
            return indexForNode(rootFolder);
    }
    return QModelIndex();
}

// Filters the set down to folders that are a root folder or lie below one. The comparison uses the
// toFolderPath() form, while the result keeps each folder as it was spelled in the input.
FolderStringSet FolderItemsModel::foldersUnderRootFolders(const FolderStringSet& folders) const
{
    const Qt::CaseSensitivity cs = FolderTreeNode::folderCaseSensitivity();
    QStringList prefixes;
    for (const FolderTreeNode* rootFolder : rootFolderNodes())
        prefixes << toFolderPath(rootFolder->name());
    FolderStringSet result;
    for (const QString& folder : folders) {
        const QString path = toFolderPath(folder);
        for (const QString& prefix : prefixes) {
            // Every string starts with an empty prefix, so without this case an empty root folder
            // path would let all folders through.
            if (prefix.isEmpty() ? path.isEmpty() : path.startsWith(prefix, cs)) {
                result.insert(folder);
                break;
            }
        }
    }
    return result;
}

// ---- collections ----

FolderTreeNode* FolderItemsModel::collectionsRoot() const
{
    for (FolderTreeNode* top : root_.children()) {
        if (top->kind() == Collection)
            return top;
    }
    return nullptr;
}

QModelIndex FolderItemsModel::collectionsRootIndex() const
{
    return indexForNode(collectionsRoot());
}

// Builds the collections branch and ties the model to the manager and the exporter. The branch is
// made once, and a manager that is already set is not loaded or connected again, so a repeated
// call makes no double nodes. Either argument may be null.
void FolderItemsModel::initialize(CollectionManager* collectionManager, QObject* exporter)
{
    // The branch must exist before the manager's collections are loaded, because
    // onCollectionAdded() drops them without it. Its path has no fragments, and it is appended
    // after the present top-level rows.
    if (!collectionsRoot()) {
        auto* node = new FolderTreeNode(tr("Collections"));
        node->setVirtualPath(VirtualPath(VirtualPath::CollectionScheme, QStringList()));
        node->setFetchable(false);
        const int row = root_.childCount();
        beginInsertRows(QModelIndex(), row, row);
        root_.insertChildAt(row, node);
        endInsertRows();
    }
    if (collectionManager && collectionManager != collectionManager_) {
        collectionManager_ = collectionManager;
        // What the manager already holds is loaded by hand through the same slot that later serves
        // its signal, so collectionAdded is emitted for these too. Plain collections come before
        // the smart ones.
        for (const VirtualPath& collection : collectionManager->collections())
            onCollectionAdded(collection);
        for (const VirtualPath& collection : collectionManager->smartCollections())
            onCollectionAdded(collection);
        setQuickCollection(collectionManager->quickCollection());
        connect(collectionManager, &CollectionManager::collectionAdded, this, &FolderItemsModel::onCollectionAdded);
        connect(collectionManager, &CollectionManager::collectionRemoved, this, &FolderItemsModel::onCollectionRemoved);
        connect(collectionManager, &CollectionManager::collectionMoved, this, &FolderItemsModel::onCollectionMoved);
        connect(collectionManager, &CollectionManager::quickCollectionChanged, this, &FolderItemsModel::setQuickCollection);
        // Commands travel the other way: the model emits a request, the manager carries it out,
        // and the tree follows through the manager's signals connected above.
        connect(this, &FolderItemsModel::requestAddCollection, collectionManager, &CollectionManager::addCollection);
        connect(this, &FolderItemsModel::requestMoveCollection, collectionManager, &CollectionManager::moveCollection);
        connect(this, &FolderItemsModel::requestCopyCollection, collectionManager, &CollectionManager::copyCollection);
        connect(this, &FolderItemsModel::requestDeleteCollection, collectionManager, &CollectionManager::deleteCollection);
    }
    // The file monitor of the folder panel is not part of the program yet:
    // the monitored folder's icon follows setMonitoredFolder alone.
    LogToConsole(QStringLiteral("[Warning] - FolderItemsModel::initialize: no folder monitor; the monitored folder is "
                                "shown only when set on the model"));
    if (exporter) {
        // The exporter is known only as a QObject, so the signal is looked up by name at run time.
        // This avoids a connect that would fail, and it is why updateAddedFolder must remain a
        // slot with exactly this signature.
        if (exporter->metaObject()->indexOfSignal("folderAdded(QString)") >= 0)
            connect(exporter, SIGNAL(folderAdded(QString)), this, SLOT(updateAddedFolder(QString)));
        else
            LogToConsole(QStringLiteral("FolderItemsModel::initialize: the exporter has no folderAdded signal; exported folders show after a rescan"));
    }
}

// Follows the fragments down from the collections root and creates the missing levels. With only A
// present, A/B/C creates B with the path A/B and then C with the given path. Existing nodes are
// reused whatever their case and keep their path.
void FolderItemsModel::addCollectionNode(const VirtualPath& collection)
{
    FolderTreeNode* node = collectionsRoot();
    if (!node)
        return;
    const QStringList fragments = collection.fragments();
    for (int j = 0; j < fragments.size(); ++j) {
        FolderTreeNode* next = node->findChild(fragments[j], Qt::CaseInsensitive);
        if (!next) {
            next = new FolderTreeNode(fragments[j]);
            next->setFetchable(false);
            // Only the last level gets the given path with its data, which may make it a smart
            // collection; levels created on the way are plain. The path is set before insertion,
            // so the kind is right as soon as the node has a parent.
            next->setVirtualPath(j + 1 == fragments.size() ? collection
                                                            : VirtualPath(VirtualPath::CollectionScheme, fragments.mid(0, j + 1)));
            insertNode(node, next);
        }
        node = next;
    }
}

// Paths of another scheme are ignored. The signal goes out even when the node was already there,
// since addCollectionNode() does not tell the difference.
void FolderItemsModel::onCollectionAdded(const VirtualPath& collection)
{
    if (collection.schemeType() != VirtualPath::CollectionScheme)
        return;
    if (!collectionsRoot())
        return;
    addCollectionNode(collection);
    emit collectionAdded(collection);
}

void FolderItemsModel::onCollectionRemoved(const VirtualPath& collection)
{
    // The check for empty fragments matters: findDescendant() answers its starting node for an
    // empty list, and the whole collections branch would be removed.
    if (collection.schemeType() != VirtualPath::CollectionScheme || collection.fragments().isEmpty())
        return;
    FolderTreeNode* top = collectionsRoot();
    FolderTreeNode* node = top ? top->findDescendant(collection.fragments(), Qt::CaseInsensitive) : nullptr;
    if (node)
        removeNode(node);
}

// Handles both a rename in place and a move to another parent, keeping the node object and its
// children. Paths without fragments are ignored, as they would name the collections root.
void FolderItemsModel::onCollectionMoved(const VirtualPath& from, const VirtualPath& to)
{
    const QStringList fromFragments = from.fragments();
    const QStringList toFragments = to.fragments();
    if (fromFragments.isEmpty() || toFragments.isEmpty())
        return;
    FolderTreeNode* top = collectionsRoot();
    FolderTreeNode* base = top ? top : &root_;
    FolderTreeNode* node = base->findDescendant(fromFragments, Qt::CaseInsensitive);
    if (!node)
        return;
    const QString newName = toFragments.last();
    FolderTreeNode* oldParent = node->parent();

    // Same parent, so this is a rename that may change the sorted position. The node is taken out
    // briefly to find its new place among its siblings only, then put back at its old row, so
    // views see no change until the signals below.
    if (fromFragments.mid(0, fromFragments.size() - 1) == toFragments.mid(0, toFragments.size() - 1)) {
        const QModelIndex parentIndex = indexForNode(oldParent);
        const int g = node->row();
        oldParent->takeChild(g);
        const int target = oldParent->insertPosition(newName);
        // Renaming the first of A, B, C, D to C2 gives g = 0 and target = 2 among B, C, D. The
        // destination becomes 3, and the result is B, C, C2, D.
        oldParent->insertChildAt(g, node);
        node->setVirtualPath(to);
        node->setName(newName);
        const QModelIndex i = indexForNode(node);
        emit dataChanged(i, i, { Qt::DisplayRole, FolderPathRole });
        // `target` counts without the node itself; the move destination of
        // beginMoveRows counts with it.
        const int destination = target >= g ? target + 1 : target;
        // Destinations g and g + 1 both mean that the row stays where it is. beginMoveRows refuses
        // these, and endMoveRows must not be called after a refusal.
        if (destination != g && destination != g + 1) {
            beginMoveRows(parentIndex, g, g, parentIndex, destination);
            oldParent->takeChild(g);
            oldParent->insertChildAt(target, node);
            endMoveRows();
        }
        // Hands the new path on to the sub-collections, whose stored paths still contain the old
        // name.
        node->updateCollectionPath(to.parent());
        return;
    }

    // Compared before setName() below overwrites the old name. DisplayRole is announced only when
    // the name really changes.
    const bool renamed = node->name() != newName;
    node->setVirtualPath(to);
    node->setName(newName);
    const QModelIndex i = indexForNode(node);
    QVector<int> roles { FolderPathRole };
    if (renamed)
        roles << Qt::DisplayRole;
    emit dataChanged(i, i, roles);

    // When the new parent is not in the tree, the node keeps its place and only its name and path
    // change.
    FolderTreeNode* newParent = base->findDescendant(toFragments.mid(0, toFragments.size() - 1), Qt::CaseInsensitive);
    if (newParent && newParent != oldParent) {
        const int l = node->row();
        // The new parent does not hold the node yet, so the position needs no correction like the
        // one in the rename case.
        const int p = newParent->insertPosition(newName);
        beginMoveRows(indexForNode(oldParent), l, l, indexForNode(newParent), p);
        oldParent->takeChild(l);
        newParent->insertChildAt(p, node);
        endMoveRows();
    }
    // Sub-collections take the new path also when the node stays where it was.
    node->updateCollectionPath(to.parent());
}

// A path without fragments gives the index of the collections root itself.
QModelIndex FolderItemsModel::indexForCollection(const VirtualPath& path) const
{
    const FolderTreeNode* top = collectionsRoot();
    if (!top)
        return QModelIndex();
    return indexForNode(top->findDescendant(path.fragments(), Qt::CaseInsensitive));
}

// Fills the menu with the plain collections below `parent`, or below the collections root when it
// is invalid. The parent gets no entry of its own. Smart collections are left out together with
// anything below them.
void FolderItemsModel::fillCollectionMenu(QMenu* menu, QActionGroup* group, const QSet<VirtualPath>& exclude,
                                          const QModelIndex& parent) const
{
    const QModelIndex from = parent.isValid() ? parent : collectionsRootIndex();
    const FolderTreeNode* node = from.isValid() ? nodeForIndex(from) : nullptr;
    if (!node || !menu)
        return;
    // Paths are compared by their encoded text, the same text that each action carries as its
    // data.
    QSet<QString> excluded;
    for (const VirtualPath& p : exclude)
        excluded.insert(p.toString());
    for (int row = 0; row < node->childCount(); ++row) {
        const FolderTreeNode* child = node->child(row);
        if (child->kind() == SmartCollection)
            continue;
        // Exclusion hides only the collection's own entry. Its submenu is still built below, so
        // its sub-collections can be chosen.
        if (!excluded.contains(child->virtualPath().toString())) {
            const QString text = MenuText::literal(child->name());
            // The group owns the action when there is one, otherwise the menu does. An action in a
            // group outlives a menu that is deleted before the group.
            QAction* action = group ? group->addAction(text) : new QAction(text, menu);
            action->setData(child->virtualPath().toString());
            menu->addAction(action);
        }
        // A collection with plain children appears twice, as an entry to choose and as a submenu
        // of the same name. This check prevents empty submenus where all children are smart
        // collections.
        const bool hasPlain = std::any_of(child->children().begin(), child->children().end(),
                                          [](const FolderTreeNode* c) { return c->kind() != SmartCollection; });
        if (hasPlain)
            fillCollectionMenu(menu->addMenu(MenuText::literal(child->name())), group, exclude, indexForNode(child));
    }
}
