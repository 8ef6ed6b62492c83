/*
 * Keeps a tree of heap nodes under a hidden root and exposes it through model indexes whose
 * internal pointer is the node itself. Volume rows sit below the root and folder rows below them,
 * though a folder added without a parent becomes a top-level row. The methods that add or remove
 * rows change the child lists between the begin and end calls, so attached views stay in step. A
 * node owns its children but not its VolumeInfo, and an index must not be used once its node is
 * deleted.
 */
#include "FakeFolderItemsModel.h"

#include "VolumeInfo.h"

#include <algorithm>

FakeFolderItemsModel::FakeFolderItemsModel(QObject* parent)
    : AbstractFolderItemsModel(parent)
    , root_(std::make_unique<Node>())
{
}

FakeFolderItemsModel::~FakeFolderItemsModel() = default;

// An invalid index stands for the hidden root, which lets callers treat the top level like any
// other parent.
FakeFolderItemsModel::Node* FakeFolderItemsModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

// The row is looked up in the parent's child list, so a node must already be inserted there before
// it is passed in.
QModelIndex FakeFolderItemsModel::indexOf(Node* node) const
{
    if (!node || node == root_.get())
        return QModelIndex();
    return createIndex(node->parent->children.indexOf(node), 0, node);
}

QString FakeFolderItemsModel::nodePath(const Node* node) const
{
    return node->volume ? node->volume->rootPath() : node->path;
}

QModelIndex FakeFolderItemsModel::index(int row, int column, const QModelIndex& parent) const
{
    Node* node = nodeOf(parent);
    // Volume rows and folder rows share column 0; a position outside the child list gives an
    // invalid index.
    if (column != 0 || row < 0 || row >= node->children.size())
        return QModelIndex();
    return createIndex(row, 0, node->children[row]);
}

QModelIndex FakeFolderItemsModel::parent(const QModelIndex& child) const
{
    return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
}

int FakeFolderItemsModel::rowCount(const QModelIndex& parent) const
{
    return nodeOf(parent)->children.size();
}

int FakeFolderItemsModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FakeFolderItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return nodePath(nodeOf(index));
}

QModelIndex FakeFolderItemsModel::insertVolume(int row, VolumeInfo* volume)
{
    calls << QStringLiteral("insertVolume %1 %2").arg(row).arg(volume->name());
    auto* node = new Node;
    node->volume = volume;
    node->parent = root_.get();
    beginInsertRows(QModelIndex(), row, row);
    root_->children.insert(row, node);
    endInsertRows();
    return indexOf(node);
}

void FakeFolderItemsModel::removeVolume(int row)
{
    calls << QStringLiteral("removeVolume %1").arg(row);
    // value() gives null for a row out of range, so such a call is recorded but changes nothing.
    Node* node = root_->children.value(row);
    if (!node)
        return;
    // The paths are copied while the children still exist, since deleting the volume node deletes
    // them too.
    QStringList paths;
    for (const Node* child : node->children)
        paths << child->path;
    beginRemoveRows(QModelIndex(), row, row);
    root_->children.removeAt(row);
    endRemoveRows();
    // Sent after the row is gone, so a listener that queries the model no longer finds these
    // folders. A volume without folders sends nothing.
    if (!paths.isEmpty())
        emit rootFoldersRemoved(paths, QStringList());
    delete node;
}

void FakeFolderItemsModel::refreshVolume(int row)
{
    calls << QStringLiteral("refreshVolume %1").arg(row);
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
}

QModelIndex FakeFolderItemsModel::addRootFolder(const QModelIndex& parent, const QString& path, int flag)
{
    calls << QStringLiteral("addRootFolder %1 %2").arg(parent.isValid() ? nodePath(nodeOf(parent)) : QStringLiteral("-"), path);
    Q_UNUSED(flag)
    Node* parentNode = nodeOf(parent);
    // A path already present under this parent is refused with an invalid index, though the call
    // has been recorded by then. The same path under another volume is accepted.
    for (const Node* child : parentNode->children) {
        if (child->path == path)
            return QModelIndex();
    }
    // Finds the sorted place among the siblings: adding "/b" to "/a" and "/c" gives row 1.
    auto at = std::lower_bound(parentNode->children.begin(), parentNode->children.end(), path,
                               [](const Node* n, const QString& p) { return n->path < p; });
    const int row = int(at - parentNode->children.begin());
    auto* node = new Node;
    node->path = path;
    node->parent = parentNode;
    beginInsertRows(parent, row, row);
    parentNode->children.insert(row, node);
    endInsertRows();
    return indexOf(node);
}

bool FakeFolderItemsModel::isRootFolder(const QModelIndex& index) const
{
    // A row without a volume counts as a root folder, at the top level too.
    return index.isValid() && !nodeOf(index)->volume;
}

QString FakeFolderItemsModel::removeRootFolder(const QModelIndex& index)
{
    // A refused index returns before anything is recorded, unlike removeVolume, which records
    // first.
    if (!isRootFolder(index))
        return QString();
    Node* node = nodeOf(index);
    const QString path = node->path;
    calls << QStringLiteral("removeRootFolder %1").arg(path);
    beginRemoveRows(index.parent(), index.row(), index.row());
    node->parent->children.removeAt(index.row());
    endRemoveRows();
    delete node;
    emit rootFoldersRemoved(QStringList(path), QStringList());
    return path;
}

QModelIndex FakeFolderItemsModel::volumeIndex(const QString& path) const
{
    for (Node* node : root_->children) {
        // Matches a volume by its root path and a top-level folder by its own path.
        if (nodePath(node) == path)
            return indexOf(node);
    }
    return QModelIndex();
}

QModelIndex FakeFolderItemsModel::indexForPath(const QString& path, int)
{
    if (path.isEmpty())
        return QModelIndex();
    for (Node* volume : root_->children) {
        // Volume rows are passed over even when their root path matches; volumeIndex finds those.
        // Only exact folder paths match, not paths inside a folder.
        if (!volume->volume && volume->path == path)
            return indexOf(volume);
        for (Node* folder : volume->children) {
            if (folder->path == path)
                return indexOf(folder);
        }
    }
    return QModelIndex();
}

VolumeInfo* FakeFolderItemsModel::volumeAt(int row) const
{
    const Node* node = root_->children.value(row);
    // Null means either a row out of range or a top-level folder.
    return node ? node->volume : nullptr;
}

QStringList FakeFolderItemsModel::volumeNames() const
{
    QStringList names;
    for (const Node* node : root_->children)
        names << (node->volume ? node->volume->name() : node->path);
    return names;
}

QStringList FakeFolderItemsModel::rootFoldersAt(int row) const
{
    QStringList paths;
    if (const Node* node = root_->children.value(row)) {
        for (const Node* child : node->children)
            paths << child->path;
    }
    return paths;
}
