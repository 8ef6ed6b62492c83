/*
 * Keeps a flat list of items with their edits and notifies as a real model would, while logging
 * what the edit models do to it. Writes come in through setData(), display parameters through
 * setDisplayParam() and undo steps through setRenderParamsAt(). Tests fill the rows with
 * addImage() or addItem(), choose among them with select(), and then read the public counters and
 * lists.
 */
#include "RecordingMediaItemsModel.h"

#include "ImageMediaItem.h"

#include <QUuid>

// The second argument makes this model the QObject parent, which deletes the selection model.
RecordingMediaItemsModel::RecordingMediaItemsModel(QObject *parent)
    : MediaItemsModel(parent)
    , m_selection(new QItemSelectionModel(this, this))
{
}

QModelIndex RecordingMediaItemsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex RecordingMediaItemsModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int RecordingMediaItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int RecordingMediaItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RecordingMediaItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const Item &item = m_items.at(index.row());
    switch (role) {
    case MediaItemRole:
        return QVariant::fromValue(item.item);
    case MediaParamsRole:
        return QVariant::fromValue(item.edit);
    case CurrentLayerRole:
        return item.edit.currentLayerIndex();
    default:
        return QVariant();
    }
}

bool RecordingMediaItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_items.size())
        return false;
    Item &item = m_items[index.row()];
    switch (role) {
    case ReplaceParamsRole: {
        const MediaParams edit = value.value<MediaParams>();
        // Counted before the comparison, so editWrites includes writes that change nothing and
        // send no signal.
        ++editWrites;
        if (edit == item.edit)
            return true;
        // Read before the edit is replaced, so that CurrentLayerRole is announced just when the
        // index moved, for example from 0 to 2.
        const int layer = item.edit.currentLayerIndex();
        item.edit = edit;
        QVector<int> roles{MediaParamsRole};
        if (edit.currentLayerIndex() != layer)
            roles << CurrentLayerRole;
        emit dataChanged(index, index, roles);
        return true;
    }
    case CurrentLayerRole:
    case SynchronizedLayerRole: {
        const int layer = item.edit.currentLayerIndex();
        item.edit.setCurrentLayer(value.toInt());
        // Compares the index read back, not the value passed in: a write that leaves the layer as
        // it was stays silent but still returns true. Layer writes do not count in editWrites.
        if (item.edit.currentLayerIndex() != layer)
            emit dataChanged(index, index, {MediaParamsRole, CurrentLayerRole});
        return true;
    }
    default:
        return false;
    }
}

QVariant RecordingMediaItemsModel::displayParamValue(int role) const
{
    if (role == LayerToShowRole)
        return layerShown;
    // The mask mode has no field of its own; it follows from the displayMode last written through
    // DisplayModeRole.
    if (role == LayerMaskModeRole)
        return displayMode == LayerMaskDisplayMode;
    return QVariant();
}

bool RecordingMediaItemsModel::setDisplayParam(const QModelIndex &index, const QVariant &value,
                                               int role)
{
    if (role == DisplayModeRole)
        displayMode = value.toInt();
    else if (role == LayerToShowRole)
        layerShown = value.toInt();
    else
        return false;
    // Sent even when the value is the same as before.
    emit dataChanged(index, index, {role});
    return true;
}

MediaItemPtr RecordingMediaItemsModel::mediaItem(const QModelIndex &index) const
{
    // A bad index gives a default item, not a null pointer, so the caller can dereference the
    // result.
    if (!index.isValid() || index.row() >= m_items.size())
        return std::make_shared<MediaItem>();
    return m_items.at(index.row()).item;
}

void RecordingMediaItemsModel::setRenderParamsAt(const QModelIndexList &indexes,
                                                 const QVariant &description, bool all)
{
    UndoStep step;
    for (const QModelIndex &index : indexes)
        step.rows << index.row();
    // Sorted so that tests need not depend on selection order: rows 2, 0, 1 are logged as 0, 1, 2.
    std::sort(step.rows.begin(), step.rows.end());
    step.description = description;
    step.all = all;
    undoSteps << step;
}

int RecordingMediaItemsModel::addImage(const MediaParams &edit, int fileType)
{
    return addItem(std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileType, 1, QSize(600, 400)),
                   edit);
}

int RecordingMediaItemsModel::addItem(const MediaItemPtr &item, const MediaParams &edit)
{
    // The new row is the size before the append: with two items present it is 2, and the insert is
    // announced as 2 to 2.
    const int row = m_items.size();
    beginInsertRows(QModelIndex(), row, row);
    m_items.append({item, edit});
    endInsertRows();
    return row;
}

void RecordingMediaItemsModel::changeEdit(int row, const MediaParams &edit)
{
    // Bypasses setData(), so editWrites stays as it is. The row must exist.
    m_items[row].edit = edit;
    emit dataChanged(index(row, 0), index(row, 0), {MediaParamsRole});
}

void RecordingMediaItemsModel::announce(int row, const QVector<int> &roles)
{
    emit dataChanged(index(row, 0), index(row, 0), roles);
}

void RecordingMediaItemsModel::resetItems()
{
    // The items stay, but QItemSelectionModel clears itself on a model reset, so a test has to
    // call select() again if it needs a selection.
    beginResetModel();
    endResetModel();
}

void RecordingMediaItemsModel::select(const QList<int> &rows, int current)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(index(row, 0), index(row, 0));
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
    // Moved after the selection is complete, so slots on the current-index change see the new
    // selection; NoUpdate keeps this call from altering it.
    m_selection->setCurrentIndex(index(current, 0), QItemSelectionModel::NoUpdate);
}
