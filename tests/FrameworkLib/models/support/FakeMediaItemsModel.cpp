/*
 * A flat, one-column model that keeps an edit history per row in memory and logs the writes made
 * to it. Writes through setData are logged in writes first, then applied to the row's history and
 * announced with dataChanged where the role calls for it. data reads the same histories back, so a
 * test can check both the requests and their result.
 */
#include "FakeMediaItemsModel.h"

namespace {
// Constants, as data and setData use them as case labels.
const int ApplyReplace = MediaItemsModel::ReplaceParamsRole;
const int CurrentEdit = MediaItemsModel::MediaParamsRole;
const int History = MediaItemsModel::HistoryRole;
const int HistoryIndex = MediaItemsModel::HistoryIndexRole;
const int CurrentLayer = MediaItemsModel::CurrentLayerRole;
} // namespace

FakeMediaItemsModel::FakeMediaItemsModel(int rows, QObject *parent)
    : MediaItemsModel(parent)
    , m_histories(rows)
    , m_selection(this)
{
}

QModelIndex FakeMediaItemsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_histories.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex FakeMediaItemsModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int FakeMediaItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_histories.size();
}

int FakeMediaItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant FakeMediaItemsModel::displayParamValue(int) const
{
    return QVariant();
}

// Logs and announces the write but stores no value; displayParamValue stays invalid whatever is
// set here.
bool FakeMediaItemsModel::setDisplayParam(const QModelIndex &index, const QVariant &value, int role)
{
    writes.append({index.row(), role, value});
    emit dataChanged(index, index, {role});
    return true;
}

MediaItemPtr FakeMediaItemsModel::mediaItem(const QModelIndex &) const
{
    // A new item on each call, so two calls for one index give different pointers.
    return std::make_shared<MediaItem>();
}

void FakeMediaItemsModel::setRenderParamsAt(const QModelIndexList &indexes, const QVariant &description,
                                            bool)
{
    // Logged under role 0 with one entry per index; the histories stay as they are and no signal
    // is sent.
    for (const QModelIndex &index : indexes)
        writes.append({index.row(), 0, description});
}

QVariant FakeMediaItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_histories.size())
        return QVariant();
    const MediaParamsHistory &history = m_histories.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("image %1").arg(index.row());
    case CurrentEdit:
        return QVariant::fromValue(history.params());
    case History:
        return QVariant::fromValue(history);
    case HistoryIndex:
        return history.index();
    case CurrentLayer:
        return history.params().currentLayerIndex();
    default:
        return QVariant();
    }
}

bool FakeMediaItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_histories.size())
        return false;
    // Logged before the role is looked at, so writes that change nothing or are refused with false
    // are in the log too. Only a bad index leaves no entry.
    writes.append({index.row(), role, value});
    MediaParamsHistory &history = m_histories[index.row()];
    switch (role) {
    case ApplyReplace: {
        const MediaParams edit = value.value<MediaParams>();
        // An equal edit counts as success but sends no dataChanged.
        if (edit == history.params())
            return true;
        // Read before the edit is applied, as CurrentLayer is announced only if the edit moved the
        // layer.
        const int layer = history.params().currentLayerIndex();
        history.applySettings(edit, MediaParamsHistory::Replace);
        QVector<int> roles{CurrentEdit};
        if (history.params().currentLayerIndex() != layer)
            roles << CurrentLayer;
        emit dataChanged(index, index, roles);
        return true;
    }
    case History:
        history = value.value<MediaParamsHistory>();
        emit dataChanged(index, index, {History});
        return true;
    case HistoryIndex: {
        const int i = value.toInt();
        // Out of range or already current is accepted without a change or signal: with 3 entries
        // and index 2, writing -1, 2 or 3 ends here, while 0 or 1 moves.
        if (i < 0 || i >= history.entries().list.size() || i == history.index())
            return true;
        MediaParamsHistory moved = history;
        moved.setIndex(i);
        history = moved;
        emit dataChanged(index, index, {CurrentEdit, History, HistoryIndex});
        return true;
    }
    case CurrentLayer: {
        // Changes the layer in a copy of the current params and applies that as a replacing edit.
        // There is no equality check, so setting the same layer again still sends dataChanged.
        MediaParams edit = history.params();
        edit.setCurrentLayer(value.toInt());
        history.applySettings(edit, MediaParamsHistory::Replace);
        emit dataChanged(index, index, {CurrentLayer});
        return true;
    }
    default:
        return false;
    }
}

// Swaps a row's history with no signal and no log entry, so listeners aren't told. The row must
// exist, since it isn't checked.
void FakeMediaItemsModel::setHistoryQuietly(int row, const MediaParamsHistory &history)
{
    m_histories[row] = history;
}

// Announces a reset while keeping the histories and the log; persistent indexes held by others
// become invalid.
void FakeMediaItemsModel::reset()
{
    beginResetModel();
    endResetModel();
}
