#include "GroupedMediaItemsModel.h"

#include <QSet>

#include <algorithm>

namespace {

using Index = OrderedMediaCollection::Index;

int groupOf(const Index& index)
{
    return std::get<0>(index);
}

int rowOf(const Index& index)
{
    return std::get<1>(index);
}

// Calls visit(index, item) for every item, groups and rows in the order shown.
template <typename Visit>
void forEachItem(const OrderedMediaCollection& collection, Visit&& visit)
{
    for (int g = 0; g < collection.keyCount(); ++g)
        for (int r = 0, n = collection.itemCount(g); r < n; ++r) {
            const Index index(g, r);
            visit(index, collection.at(index));
        }
}

MediaList itemsOf(const OrderedMediaCollection& collection)
{
    MediaList items;
    items.reserve(collection.size());
    forEachItem(collection, [&](const Index&, const MediaItemPtr& item) { items.append(item); });
    return items;
}

bool sameRows(const OrderedMediaCollection& a, const OrderedMediaCollection& b)
{
    if (a.keyCount() != b.keyCount() || a.size() != b.size())
        return false;
    for (int g = 0; g < a.keyCount(); ++g) {
        const MediaCollectionKey ka = a.keyAt(g), kb = b.keyAt(g);
        if (ka < kb || kb < ka || a.itemCount(g) != b.itemCount(g))
            return false;
        for (int r = 0; r < a.itemCount(g); ++r)
            if (a.at(Index(g, r)) != b.at(Index(g, r)))
                return false;
    }
    return true;
}

// Items told apart by identity, kept sorted for binary searches: one
// allocation for all of them, where a hash set makes one per item.
class ItemSet
{
public:
    void reserve(int size) { m_items.reserve(size_t(size)); }
    void add(const MediaItem* item) { m_items.push_back(item); }
    // After the last add, before the first contains.
    void seal() { std::sort(m_items.begin(), m_items.end()); }
    bool contains(const MediaItem* item) const { return std::binary_search(m_items.cbegin(), m_items.cend(), item); }
    int size() const { return int(m_items.size()); }

private:
    std::vector<const MediaItem*> m_items;
};

} // namespace

GroupedMediaItemsModel::GroupedMediaItemsModel(QObject* parent)
    : OrderedMediaItemsModel(parent)
{
}

GroupedMediaItemsModel::~GroupedMediaItemsModel()
{
    stopHandling();
}

// ---------------------------------------------------------------- the tree

QModelIndex GroupedMediaItemsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_collection.keyCount() ? createIndex(row, 0) : QModelIndex();
    if (parent.internalPointer() || parent.model() != this || parent.row() >= int(m_cells.size()))
        return QModelIndex();
    if (row >= m_collection.itemCount(parent.row()))
        return QModelIndex();
    return createIndex(row, 0, m_cells[size_t(parent.row())].get());
}

QModelIndex GroupedMediaItemsModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !child.internalPointer())
        return QModelIndex();
    return createIndex(*static_cast<int*>(child.internalPointer()), 0);
}

int GroupedMediaItemsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() >= 1)
        return 0;
    if (!parent.isValid())
        return m_collection.keyCount();
    if (parent.internalPointer())
        return 0;
    return m_collection.itemCount(parent.row());
}

int GroupedMediaItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.column() < 1 ? 1 : 0;
}

bool GroupedMediaItemsModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_collection.size() > 0;
    if (parent.internalPointer())
        return false;
    return m_collection.itemCount(parent.row()) > 0;
}

QVariant GroupedMediaItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    if (!index.internalPointer())
        return role == Qt::DisplayRole ? m_collection.keyAt(index.row()).value : QVariant();
    if (role == Qt::DisplayRole) {
        const MediaItemPtr item = mediaItem(index);
        return item ? QVariant(item->filePath().fileName()) : QVariant();
    }
    if (role < 256)
        return QVariant();
    return MediaItemsModel::data(index, role);
}

QModelIndex GroupedMediaItemsModel::itemIndex(const Index& index) const
{
    const int g = groupOf(index);
    if (g < 0 || g >= int(m_cells.size()) || rowOf(index) < 0 || rowOf(index) >= m_collection.itemCount(g))
        return QModelIndex();
    return createIndex(rowOf(index), 0, m_cells[size_t(g)].get());
}

QModelIndex GroupedMediaItemsModel::indexForFlatRow(int position) const
{
    if (position < 0 || position >= m_collection.size())
        return QModelIndex();
    for (int g = 0; g < m_collection.keyCount(); ++g) {
        const int n = m_collection.itemCount(g);
        if (position < n)
            return itemIndex(Index(g, position));
        position -= n;
    }
    return QModelIndex();
}

int GroupedMediaItemsModel::positionOf(const QModelIndex& index) const
{
    if (!isMediaItemIndex(index))
        return -1;
    return flatRowOfGroup(index.parent()) + index.row();
}

int GroupedMediaItemsModel::flatRowOfGroup(const QModelIndex& group) const
{
    if (!group.isValid() || group.internalPointer() || group.row() >= m_collection.keyCount())
        return -1;
    const int g = group.row();
    const int keys = m_collection.keyCount();
    int sum = 0;
    // Whichever side of the group holds fewer groups is summed.
    if (g <= keys / 2) {
        for (int k = 0; k < g; ++k)
            sum += m_collection.itemCount(k);
        return sum;
    }
    for (int k = g; k < keys; ++k)
        sum += m_collection.itemCount(k);
    return m_collection.size() - sum;
}

QModelIndex GroupedMediaItemsModel::indexForUuid(const QUuid& id) const
{
    if (id.isNull())
        return QModelIndex();
    for (int g = 0; g < m_collection.keyCount(); ++g)
        for (int r = 0, n = m_collection.itemCount(g); r < n; ++r)
            if (m_collection.at(Index(g, r))->id() == id)
                return itemIndex(Index(g, r));
    return QModelIndex();
}

QModelIndex GroupedMediaItemsModel::indexForMediaItem(const MediaItemPtr& item) const
{
    if (!item || item->isNull())
        return QModelIndex();
    const QModelIndex same = indexOfMediaItem(item);
    return same.isValid() ? same : indexForUuid(item->id());
}

bool GroupedMediaItemsModel::isMediaItemIndex(const QModelIndex& index) const
{
    return index.isValid() && index.internalPointer() != nullptr;
}

MediaItemPtr GroupedMediaItemsModel::mediaItem(const QModelIndex& index) const
{
    if (isMediaItemIndex(index) && index.model() == this) {
        const Index at(*static_cast<int*>(index.internalPointer()), index.row());
        if (groupOf(at) < m_collection.keyCount() && rowOf(at) < m_collection.itemCount(groupOf(at)))
            return m_collection.at(at);
    }
    return std::make_shared<MediaItem>();
}

QModelIndex GroupedMediaItemsModel::indexOfMediaItem(const MediaItemPtr& item) const
{
    if (!item || item->isNull())
        return QModelIndex();
    return itemIndex(m_collection.indexOf(item));
}

// ---------------------------------------------------------------- cells

void GroupedMediaItemsModel::refreshCells()
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        *m_cells[i] = int(i);
}

void GroupedMediaItemsModel::rebuildCells()
{
    for (auto& cell : m_cells)
        m_retiredCells.push_back(std::move(cell));
    m_cells.clear();
    for (int g = 0; g < m_collection.keyCount(); ++g)
        m_cells.push_back(std::make_unique<int>(g));
}

// ---------------------------------------------------------------- row operations

void GroupedMediaItemsModel::installCollection(const OrderedMediaCollection& collection)
{
    m_collection = collection;
    rebuildCells();
    // Inside a reset no index survives: the retired cells can go.
    m_retiredCells.clear();
}

bool GroupedMediaItemsModel::insertShownItem(const MediaItemPtr& item)
{
    if (!item || rejects(m_collection.params(), *item))
        return false;
    const OrderedMediaCollection::FutureIndex place = m_collection.insertIndex(item);
    const Index at = std::get<0>(place);
    const bool newGroup = std::get<1>(place);
    if (groupOf(at) < 0)
        return false;
    if (newGroup) {
        beginInsertRows(QModelIndex(), groupOf(at), groupOf(at));
        const bool inserted = m_collection.insertMiAt(place, item);
        if (inserted)
            m_cells.insert(m_cells.begin() + groupOf(at), std::make_unique<int>(groupOf(at)));
        refreshCells();
        endInsertRows();
        return inserted;
    }
    beginInsertRows(index(groupOf(at), 0), rowOf(at), rowOf(at));
    const bool inserted = m_collection.insertMiAt(place, item);
    endInsertRows();
    return inserted;
}

void GroupedMediaItemsModel::removeRun(int group, int first, int last)
{
    if (last - first + 1 == m_collection.itemCount(group)) {
        beginRemoveRows(QModelIndex(), group, group);
        m_collection.removeKey(group);
        m_retiredCells.push_back(std::move(m_cells[size_t(group)]));
        m_cells.erase(m_cells.begin() + group);
        refreshCells();
        endRemoveRows();
        return;
    }
    beginRemoveRows(index(group, 0), first, last);
    for (int r = last; r >= first; --r)
        m_collection.removeIndex(Index(group, r), false);
    endRemoveRows();
}

void GroupedMediaItemsModel::removeShownItemsAt(QVector<Index> indexes)
{
    std::sort(indexes.begin(), indexes.end(), [](const Index& a, const Index& b) { return b < a; });
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    int i = 0;
    while (i < indexes.size()) {
        const int group = groupOf(indexes.at(i));
        if (group < 0 || group >= m_collection.keyCount() || rowOf(indexes.at(i)) < 0
            || rowOf(indexes.at(i)) >= m_collection.itemCount(group)) {
            ++i;
            continue;
        }
        // A run of adjacent rows of one group, from its last row down.
        int last = rowOf(indexes.at(i));
        int first = last;
        int j = i + 1;
        while (j < indexes.size() && groupOf(indexes.at(j)) == group && rowOf(indexes.at(j)) == first - 1) {
            --first;
            ++j;
        }
        removeRun(group, first, last);
        i = j;
    }
}

void GroupedMediaItemsModel::notifyShownItemChanged(const Index& at, const QVector<int>& roles)
{
    const QModelIndex item = itemIndex(at);
    if (item.isValid())
        emit dataChanged(item, item, roles);
}

void GroupedMediaItemsModel::relayoutShown()
{
    relayoutTo(buildCollection(m_collection.params(), itemsOf(m_collection)));
}

void GroupedMediaItemsModel::relayoutTo(const OrderedMediaCollection& target)
{
    // Listeners make their persistent indexes when the change is announced.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QVector<MediaItemPtr> items;
    items.reserve(before.size());
    for (const QModelIndex& index : before)
        items.append(isMediaItemIndex(index) ? mediaItem(index) : MediaItemPtr());
    m_collection = target;
    rebuildCells();
    QModelIndexList after;
    after.reserve(before.size());
    for (const MediaItemPtr& item : qAsConst(items))
        after.append(item && !item->isNull() ? itemIndex(m_collection.indexOf(item)) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void GroupedMediaItemsModel::syncRows(const OrderedMediaCollection& target)
{
    ItemSet wanted;
    wanted.reserve(target.size());
    forEachItem(target, [&](const Index&, const MediaItemPtr& item) { wanted.add(item.get()); });
    wanted.seal();
    QVector<Index> leaving;
    ItemSet shown;
    shown.reserve(std::min(target.size(), m_collection.size()));
    forEachItem(m_collection, [&](const Index& at, const MediaItemPtr& item) {
        if (wanted.contains(item.get()))
            shown.add(item.get());
        else
            leaving.append(at);
    });
    shown.seal();
    if (!leaving.isEmpty())
        removeShownItemsAt(leaving);
    // Every item of the target is shown already: no newcomers.
    const bool allShown = shown.size() == target.size();
    // The items that stay, in the target's order and grouping.
    const OrderedMediaCollection staying = allShown
        ? target
        : restricted(target, target.params(), [&](const MediaItemPtr& item) { return shown.contains(item.get()); });
    if (sameRows(staying, m_collection))
        m_collection = staying;
    else
        relayoutTo(staying);
    if (allShown)
        return;
    // The newcomers, group by group in the target's order: the shown groups
    // are those of the target that hold a staying item, in the same order.
    int group = 0;
    for (int g = 0; g < target.keyCount(); ++g) {
        const int n = target.itemCount(g);
        const MediaCollectionKey key = target.keyAt(g);
        const bool present = group < m_collection.keyCount() && !(m_collection.keyAt(group) < key)
            && !(key < m_collection.keyAt(group));
        QList<MediaItemPtr> run;
        if (!present) {
            for (int r = 0; r < n; ++r)
                run.append(target.at(Index(g, r)));
            insertGroup(group++, key, run);
            continue;
        }
        int row = 0;
        for (int r = 0; r < n; ++r) {
            const MediaItemPtr& item = target.at(Index(g, r));
            if (!shown.contains(item.get())) {
                run.append(item);
                continue;
            }
            if (!run.isEmpty()) {
                insertRun(group, row, run);
                row += run.size();
                run.clear();
            }
            ++row;
        }
        if (!run.isEmpty())
            insertRun(group, row, run);
        ++group;
    }
}

void GroupedMediaItemsModel::insertRun(int group, int row, const QList<MediaItemPtr>& items)
{
    beginInsertRows(index(group, 0), row, row + items.size() - 1);
    m_collection.insertMisAt(OrderedMediaCollection::makeFutureIndex(group, row, false), items);
    endInsertRows();
}

void GroupedMediaItemsModel::insertGroup(int group, const MediaCollectionKey& key, const QList<MediaItemPtr>& items)
{
    if (items.isEmpty())
        return;
    beginInsertRows(QModelIndex(), group, group);
    m_collection.insertKey(group, key.value);
    m_collection.insertMisAt(OrderedMediaCollection::makeFutureIndex(group, 0, false), items);
    m_cells.insert(m_cells.begin() + group, std::make_unique<int>(group));
    refreshCells();
    endInsertRows();
}
