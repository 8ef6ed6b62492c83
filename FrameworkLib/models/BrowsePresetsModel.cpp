/*
 * Presents a manager's visible presets to Qt views as a two-level tree of categories and presets.
 * build() fills the tree in sorted order, and each model index carries a raw pointer to its node,
 * which is how the read and write methods get back to the data. Nodes copy the preset's texts, so
 * edits through setData() update both the node and the live preset found through the manager.
 * Changes made to presets elsewhere show up only after reload(), which replaces all nodes.
 */
#include "BrowsePresetsModel.h"

#include "Preset.h"
#include "PresetManager.h"

#include <QUuid>

namespace {
// The id breaks ties, so presets of the same name keep a fixed order whatever order the manager
// lists them in.
bool nodeLessThan(const BrowsePresetsModel::Node *a, const BrowsePresetsModel::Node *b)
{
    const int byName = a->name.compare(b->name, Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    return a->id.compare(b->id, Qt::CaseInsensitive) < 0;
}

// The parent takes ownership here, since a node deletes its children when it is destroyed.
void insertSorted(BrowsePresetsModel::Node *parent, BrowsePresetsModel::Node *child)
{
    auto position = std::upper_bound(parent->children.begin(), parent->children.end(), child, nodeLessThan);
    parent->children.insert(position, child);
    child->parent = parent;
}
} // namespace

BrowsePresetsModel::BrowsePresetsModel(PresetManager *manager, QObject *parent)
    : QAbstractItemModel(parent), m_manager(manager), m_root(new Node)
{
    build();
}

BrowsePresetsModel::~BrowsePresetsModel()
{
    delete m_root;
}

// Sends no model signals, so it may run only in the constructor or between the reset calls of
// reload().
void BrowsePresetsModel::build()
{
    if (!m_manager)
        return;
    for (Preset *preset : m_manager->presets()) {
        if (!preset || m_manager->isPresetHidden(preset))
            continue;
        const QString category = preset->presetCategory().isEmpty() ? tr("Missing Category") : preset->presetCategory();
        Node *categoryNode = nullptr;
        // The match is case-sensitive while the sorting is not, so "Portrait" and "portrait"
        // become two neighbouring categories.
        for (Node *child : qAsConst(m_root->children)) {
            if (child->name == category)
                categoryNode = child;
        }
        if (!categoryNode) {
            categoryNode = new Node;
            // A category has no uuid; its name doubles as its id.
            categoryNode->id = categoryNode->name = categoryNode->description = category;
            categoryNode->isCategory = true;
            insertSorted(m_root, categoryNode);
        }
        auto *node = new Node;
        node->id = preset->uuid().toString();
        node->name = preset->presetName();
        node->description = preset->presetDescription();
        node->preset = preset;
        insertSorted(categoryNode, node);
    }
}

void BrowsePresetsModel::reload()
{
    // The nodes must be deleted inside the reset, because existing indexes point straight at them.
    // Thumbnails and revealed flags live in the nodes and are lost with them.
    beginResetModel();
    qDeleteAll(m_root->children);
    m_root->children.clear();
    build();
    endResetModel();
}

// The invalid index stands for the hidden root, which lets index() and rowCount() treat top-level
// rows like any others.
BrowsePresetsModel::Node *BrowsePresetsModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root;
}

QModelIndex BrowsePresetsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const Node *node = nodeOf(parent);
    if (row >= node->children.size())
        return QModelIndex();
    return createIndex(row, column, node->children.at(row));
}

QModelIndex BrowsePresetsModel::parent(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    if (!index.isValid() || node->parent == m_root || !node->parent)
        return QModelIndex();
    // The tree is only two levels deep, so a valid parent is a category and its row is its
    // position under the root.
    return createIndex(m_root->children.indexOf(node->parent), 0, node->parent);
}

int BrowsePresetsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return nodeOf(parent)->children.size();
}

int BrowsePresetsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant BrowsePresetsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node *node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return node->name;
    case IdRole:
        return node->id;
    case DescriptionRole:
        return node->description;
    case PresetRole:
        // Yields a null pointer for a category, and also once the preset has been destroyed.
        return QVariant::fromValue(node->preset.data());
    case SearchTextRole:
        return node->isCategory ? node->name : node->name + QLatin1Char(' ') + node->description;
    case RevealedRole:
        return node->revealed;
    case PixmapRole:
        return node->pixmap;
    case PixmapSizeRole:
        return node->pixmapSize;
    default:
        return QVariant();
    }
}

// Looks the preset up again by uuid on each edit instead of using the pointer kept in the node.
Preset *BrowsePresetsModel::livePreset(const Node *node) const
{
    return m_manager ? m_manager->findPreset(QUuid(node->id)) : nullptr;
}

bool BrowsePresetsModel::rename(const QModelIndex &index, Node *node, const QString &name)
{
    Preset *preset = livePreset(node);
    if (!preset)
        return false;
    Node *parentNode = node->parent;
    const int oldRow = parentNode->children.indexOf(node);
    int newRow = 0;
    // Counts the rows whose names sort before the new one; this relies on the children already
    // being sorted by name.
    while (newRow < parentNode->children.size()
           && parentNode->children.at(newRow)->name.compare(name, Qt::CaseInsensitive) < 0)
        ++newRow;
    // The count included the row itself, which leaves its old place. Renaming A to "Ca" among A,
    // B, C, D counts 3 and ends at row 2: B, C, Ca, D.
    if (oldRow < newRow)
        --newRow;
    node->name = name;
    preset->setPresetName(name);
    // Sent before the move, while the index still names the row's old position.
    emit dataChanged(index, index, {NameRole, SearchTextRole});
    if (newRow != oldRow) {
        const QModelIndex parentIndex = parent(index);
        // Qt wants the destination as a position before the removal, so a move down passes one
        // more than the final row: 0 to 2 is announced as 3. A move onto the same place is not
        // allowed, hence the check above.
        beginMoveRows(parentIndex, oldRow, oldRow, parentIndex, newRow > oldRow ? newRow + 1 : newRow);
        parentNode->children.move(oldRow, newRow);
        endMoveRows();
    }
    return true;
}

// Categories accept only the revealed flag. For presets, name and description are written through
// to the preset, while the pixmap and its size stay in the node.
bool BrowsePresetsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    Node *node = nodeOf(index);
    if (node->isCategory) {
        if (role != RevealedRole)
            return false;
        node->revealed = value.toBool();
        emit dataChanged(index, index, {role});
        return true;
    }
    switch (role) {
    case NameRole:
        return rename(index, node, value.toString());
    case DescriptionRole: {
        Preset *preset = livePreset(node);
        if (!preset)
            return false;
        node->description = value.toString();
        preset->setPresetDescription(node->description);
        emit dataChanged(index, index, {DescriptionRole, SearchTextRole});
        return true;
    }
    case PixmapRole:
        node->pixmap = value.value<QPixmap>();
        break;
    case PixmapSizeRole:
        node->pixmapSize = value.toSize();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}
