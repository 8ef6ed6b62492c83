/*
 * Presents a manager's presets to item views as a tree of PresetItemNode objects, whose addresses
 * travel in the model indexes. Signals of the manager and its presets reach slots that find the
 * node, work out its rows and wrap the change of the tree in the matching begin and end calls,
 * which views need to keep their indexes right. Edits and drops run the other way: they only call
 * setters on presets, and the tree follows when the resulting signals come back.
 */
#include "PresetItemModel.h"

#include "Preset.h"
#include "PresetItemNode.h"
#include "PresetManager.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

PresetItemModel::PresetItemModel(PresetManager *manager, QObject *parent)
    : QAbstractItemModel(parent), m_manager(manager), m_root(new PresetItemNode)
{
    // No view can be attached yet, so the nodes go in unannounced. The default preset gets no
    // node, but the position still counts it, which keeps node positions equal to those in the
    // manager's list.
    const QList<Preset *> &presets = manager->presets();
    for (int i = 0; i < presets.size(); ++i) {
        if (presets.at(i) != manager->defaultPreset())
            addPresetNode(presets.at(i), i, false);
    }
    connect(manager, &PresetManager::presetAdded, this, &PresetItemModel::onPresetAdded);
    connect(manager, &PresetManager::presetRemoved, this, [this](int index) { onPresetRemoved(index); });
    // Swapping moves presets in the list, and nodes know them by position too.
    connect(manager, &PresetManager::presetsSwapped, this, &PresetItemModel::updatePresetIndexes);
}

PresetItemModel::~PresetItemModel()
{
    delete m_root;
}

QString PresetItemModel::mimeType()
{
    return QStringLiteral("application/x-lumivane-preset-indexes");
}

// An invalid index stands for the root, as Qt's models have it, so callers can pass a parent index
// without testing it first.
PresetItemNode *PresetItemModel::nodeForIndex(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<PresetItemNode *>(index.internalPointer()) : m_root;
}

QModelIndex PresetItemModel::indexForNode(const PresetItemNode *node) const
{
    if (!node || node->isRoot())
        return QModelIndex();
    // The row is looked up on each call instead of being stored in the node, so it stays right
    // when siblings are inserted, moved or removed.
    const int row = node->parentNode()->children().indexOf(const_cast<PresetItemNode *>(node));
    return createIndex(row, 0, const_cast<PresetItemNode *>(node));
}

QModelIndex PresetItemModel::indexForPreset(const Preset *preset) const
{
    return indexForNode(m_root->findByPreset(preset));
}

int PresetItemModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const PresetItemNode *node = nodeForIndex(parent);
    return node->isPreset() ? 0 : node->children().size();
}

int PresetItemModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QModelIndex PresetItemModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), which keeps the at(row) below within
    // the list.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, nodeForIndex(parent)->children().at(row));
}

QModelIndex PresetItemModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    // For a node at the top level the parent is the root, which indexForNode() turns into the
    // invalid index.
    return indexForNode(nodeForIndex(index)->parentNode());
}

QVariant PresetItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const PresetItemNode *node = nodeForIndex(index);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (node->isCategory())
            return node->category();
        // A node holds its preset weakly; between the preset's end and the node's removal there is
        // no text to show.
        return node->preset() ? node->preset()->presetName() : QVariant();
    }
    if (role == Qt::ToolTipRole && node->preset())
        return node->preset()->presetDescription();
    return QVariant();
}

QVariant PresetItemModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags PresetItemModel::flags(const QModelIndex &index) const
{
    // The root takes drops only (item views and the model tester expect no more).
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Preset rows accept drops as well, because dropMimeData() passes such a drop on to the
    // category the preset is in.
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    const PresetItemNode *node = nodeForIndex(index);
    if (node->isCategory())
        return base | Qt::ItemIsEditable;
    // Factory presets can be neither renamed nor dragged.
    if (node->preset() && node->preset()->isFactory())
        return base;
    return base | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

bool PresetItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    PresetItemNode *node = nodeForIndex(index);
    if (node->isCategory())
        return renameCategory(node, value.toString());
    if (!node->preset())
        return false;
    // No dataChanged is sent from here: the setter emits presetNameChanged for a new name, and
    // onNameChanged() then tells the views and re-sorts the row.
    node->preset()->setPresetName(value.toString());
    return true;
}

// Gives the node for a category, creating it when missing; an empty category means the root.
// `announce` is false only while the constructor builds the tree.
PresetItemNode *PresetItemModel::categoryNodeFor(const QString &category, bool announce)
{
    if (category.isEmpty())
        return m_root;
    // The match is exact, so "Film" and "film" get a node each although they sort as equals.
    if (PresetItemNode *found = m_root->findCategory(category))
        return found;
    auto *node = new PresetItemNode(category);
    const int row = m_root->insertionRow(node);
    if (announce)
        beginInsertRows(QModelIndex(), row, row);
    m_root->insertChild(node);
    if (announce)
        endInsertRows();
    return node;
}

void PresetItemModel::addPresetNode(Preset *preset, int index, bool announce)
{
    if (!preset)
        return;
    // A new category announces its own row here, before the preset's row is worked out and
    // announced; the two inserts must not overlap.
    PresetItemNode *parentNode = categoryNodeFor(preset->presetCategory(), announce);
    auto *node = new PresetItemNode(preset, index);
    const int row = parentNode->insertionRow(node);
    if (announce)
        beginInsertRows(indexForNode(parentNode), row, row);
    parentNode->insertChild(node);
    if (announce)
        endInsertRows();
    connect(preset, &Preset::presetNameChanged, this, &PresetItemModel::onNameChanged);
    connect(preset, &Preset::presetCategoryChanged, this, &PresetItemModel::onCategoryChanged);
    connect(preset, &Preset::presetDescriptionChanged, this, &PresetItemModel::onDescriptionChanged);
}

void PresetItemModel::onPresetAdded(int index, Preset *preset)
{
    // The manager announces a preset as soon as it is created, before a store reader has filled it
    // in. The node therefore starts at the top level without a name and moves as the name and
    // category signals arrive.
    addPresetNode(preset, index, true);
}

void PresetItemModel::updatePresetIndexes()
{
    if (!m_manager)
        return;
    QList<PresetItemNode *> pending{m_root};
    while (!pending.isEmpty()) {
        PresetItemNode *node = pending.takeLast();
        for (PresetItemNode *child : node->children()) {
            if (child->isCategory())
                pending.append(child);
            else
                child->setPresetIndex(m_manager->indexOf(child->preset()));
        }
    }
}

void PresetItemModel::removeIfEmptyCategory(PresetItemNode *node)
{
    if (!node || !node->isCategory() || !node->children().isEmpty())
        return;
    // Categories sit directly below the root, so the row is looked up there. The root is not a
    // category and is therefore not removed when it is empty.
    const int row = m_root->children().indexOf(node);
    beginRemoveRows(QModelIndex(), row, row);
    delete m_root->takeChild(row);
    endRemoveRows();
}

void PresetItemModel::onPresetRemoved(int index)
{
    // The removed preset is the one node whose preset has left the manager's
    // list (or is gone); its position alone may be stale.
    PresetItemNode *node = nullptr;
    QList<PresetItemNode *> pending{m_root};
    while (!pending.isEmpty() && !node) {
        PresetItemNode *current = pending.takeLast();
        for (PresetItemNode *child : current->children()) {
            if (child->isCategory())
                pending.append(child);
            else if (!child->preset() || (m_manager && m_manager->indexOf(child->preset()) < 0))
                node = child;
        }
    }
    if (!node)
        node = m_root->findByPresetIndex(index);
    if (!node)
        return;
    // The manager deletes a removed preset later, not at once, so it could still send signals for
    // which there is no node any more.
    if (Preset *preset = node->preset())
        disconnect(preset, nullptr, this, nullptr);
    PresetItemNode *parentNode = node->parentNode();
    const int row = parentNode->children().indexOf(node);
    beginRemoveRows(indexForNode(parentNode), row, row);
    delete parentNode->takeChild(row);
    // Positions are renewed before endRemoveRows() lets the views look again: with the preset at 2
    // gone, the one at 3 is now at 2.
    updatePresetIndexes();
    endRemoveRows();
    // Removing the emptied category is a second row removal, so it waits until the first has
    // ended.
    removeIfEmptyCategory(parentNode);
}

void PresetItemModel::onNameChanged(const QString &, const QString &)
{
    PresetItemNode *node = m_root->findByPreset(qobject_cast<Preset *>(sender()));
    if (!node)
        return;
    const QModelIndex index = indexForNode(node);
    // Sent while the node is still at its old row, which is the row the views know.
    emit dataChanged(index, index, {Qt::DisplayRole});
    PresetItemNode *parentNode = node->parentNode();
    int current = 0, sorted = 0;
    if (!parentNode->resortChild(node, current, sorted))
        return;
    const QModelIndex parentIndex = indexForNode(parentNode);
    // Qt counts the destination in rows as they were before the move, so a move down needs one
    // more. In A, B, C, D with B renamed to E, the node goes from row 1 to row 3 and the
    // destination given is 4; for a move up the sorted row serves as it is.
    beginMoveRows(parentIndex, current, current, parentIndex, sorted > current ? sorted + 1 : sorted);
    parentNode->takeChild(current);
    parentNode->insertChild(node);
    endMoveRows();
}

void PresetItemModel::onCategoryChanged(const QString &, const QString &)
{
    auto *preset = qobject_cast<Preset *>(sender());
    PresetItemNode *node = m_root->findByPreset(preset);
    if (!node || !node->parentNode())
        return;
    PresetItemNode *oldParent = node->parentNode();
    // A missing category is created and announced first, so that both parents exist and have
    // settled rows before the move is announced.
    PresetItemNode *target = categoryNodeFor(preset->presetCategory(), true);
    if (target == oldParent)
        return;
    const int oldRow = oldParent->children().indexOf(node);
    // Unlike a move within one parent, this row needs no correction, since the node does not yet
    // count among the target's children.
    const int newRow = target->insertionRow(node);
    beginMoveRows(indexForNode(oldParent), oldRow, oldRow, indexForNode(target), newRow);
    oldParent->takeChild(oldRow);
    target->insertChild(node);
    endMoveRows();
    removeIfEmptyCategory(oldParent);
}

void PresetItemModel::onDescriptionChanged(const QString &, const QString &)
{
    const QModelIndex index = indexForPreset(qobject_cast<Preset *>(sender()));
    if (index.isValid())
        emit dataChanged(index, index, {Qt::ToolTipRole});
}

// Renames by moving the user presets one by one; a new name that already exists merges the two,
// and an empty one moves the presets to the top level. The result is false when nothing moved, as
// in a category of factory presets alone.
bool PresetItemModel::renameCategory(PresetItemNode *node, const QString &category)
{
    if (category == node->category())
        return false;
    emit renamingCategory(indexForNode(node));
    int moved = 0, kept = 0;
    // A copy of the list is needed: each setter below takes a node out of this category, and the
    // last one to leave deletes `node` itself, so `node` must not be used after the loop.
    const QList<PresetItemNode *> children = node->children();
    // Holds back the manager's saves, so that the store is written once for the whole rename.
    if (m_manager)
        m_manager->beginUpdate();
    for (PresetItemNode *child : children) {
        Preset *preset = child->preset();
        if (!preset)
            continue;
        if (preset->isFactory()) {
            ++kept;
            continue;
        }
        preset->setPresetCategory(category);
        ++moved;
    }
    if (m_manager)
        m_manager->endUpdate();
    emit categoryRenamed(moved > 0, category, kept > 0);
    return moved > 0;
}

QStringList PresetItemModel::mimeTypes() const
{
    return {mimeType()};
}

// The bytes hold the manager's name, a 32-bit count and one 32-bit position for each preset;
// dropMimeData() reads them in the same order. Categories in the selection are skipped.
QMimeData *PresetItemModel::mimeData(const QModelIndexList &indexes) const
{
    QList<qint32> presetIndexes;
    for (const QModelIndex &index : indexes) {
        const PresetItemNode *node = nodeForIndex(index);
        if (index.isValid() && !node->isCategory() && node->preset())
            presetIndexes.append(node->presetIndex());
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << (m_manager ? m_manager->name() : QString()) << qint32(presetIndexes.size());
    for (qint32 index : qAsConst(presetIndexes))
        stream << index;
    auto *data = new QMimeData;
    data->setData(mimeType(), bytes);
    return data;
}

Qt::DropActions PresetItemModel::supportedDropActions() const
{
    // The model does not override removeRows(), so the view's own removal of the dragged rows
    // after a move has no effect; the category signals do the moving.
    return Qt::MoveAction;
}

// The row and column of the drop are ignored, because sorting decides where a preset lands.
bool PresetItemModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                   const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (action != Qt::MoveAction || !data || !data->hasFormat(mimeType()) || !m_manager)
        return false;
    const QByteArray bytes = data->data(mimeType());
    QDataStream stream(bytes);
    QString managerName;
    qint32 count = 0;
    // With the name and count read, four bytes must remain for each position: a count of 3 needs
    // 12.
    stream >> managerName >> count;
    // Only this manager's presets, and no more positions than the bytes hold.
    if (stream.status() != QDataStream::Ok || managerName != m_manager->name() || count <= 0
        || count > (bytes.size() - stream.device()->pos()) / 4)
        return false;
    QList<Preset *> collected;
    PresetItemNode *target = nodeForIndex(parent);
    // A drop on a preset counts as a drop on its category, or on the top level for a preset
    // without one.
    if (!target->isCategory() && !target->isRoot())
        target = target->parentNode();
    // Taken as a string before anything moves, since the moves below can delete category nodes.
    const QString category = target->category();
    for (qint32 i = 0; i < count; ++i) {
        qint32 presetIndex = -1;
        stream >> presetIndex;
        const PresetItemNode *node = m_root->findByPresetIndex(presetIndex);
        Preset *preset = node ? node->preset() : nullptr;
        // Presets already in the category and positions given twice are left out; if none remain,
        // the drop is refused and no batch is opened.
        if (preset && preset->presetCategory() != category && !collected.contains(preset))
            collected.append(preset);
    }
    if (collected.isEmpty())
        return false;
    m_manager->beginUpdate();
    for (Preset *preset : qAsConst(collected))
        preset->setPresetCategory(category);
    m_manager->endUpdate();
    return true;
}
