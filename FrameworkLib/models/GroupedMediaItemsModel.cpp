/*
 * Presents an ordered collection as a two-level tree for Qt views and announces its changes as row
 * insertions, removals, moves or one layout change. A group row carries a null internal pointer;
 * an item row carries the address of an int cell holding its group's row, so m_cells has to gain,
 * lose and renumber cells in step with the collection's keys. Syncing and merging break a large
 * change down into runs of adjacent rows, which the insertion and removal helpers announce one by
 * one. Removals go from the last row up, and those that run between rememberCurrent and
 * forgetCurrent also steer the selection model's current item away from the rows about to go.
 */
#include "GroupedMediaItemsModel.h"

#include "VirtualPath.h"

#include <QItemSelectionModel>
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

// Equal here means equivalent keys in the same order and the very same item objects at each place:
// two objects that describe one file still differ. The params of the collections are not compared.
// Keys are only known to have operator<, so neither being less than the other counts as a match.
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
    // Relies on the order that seal() made; on unsorted pointers the search could miss an item
    // that is there.
    bool contains(const MediaItem* item) const { return std::binary_search(m_items.cbegin(), m_items.cend(), item); }
    // Counts additions, so an item added twice counts twice.
    int size() const { return int(m_items.size()); }

private:
    // Borrowed pointers: the collections the items came from must keep them alive as long as the
    // set is used.
    std::vector<const MediaItem*> m_items;
};

} // namespace

GroupedMediaItemsModel::GroupedMediaItemsModel(QObject* parent)
    : OrderedMediaItemsModel(parent)
{
}

GroupedMediaItemsModel::~GroupedMediaItemsModel()
{
    // During this body the object is still of this class, so a virtual call made from here reaches
    // the overrides below. In a base destructor it would not, and the cells would already be gone.
    stopHandling();
}

// ---------------------------------------------------------------- the tree

QModelIndex GroupedMediaItemsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_collection.keyCount() ? createIndex(row, 0) : QModelIndex();
    // A parent with a pointer is an item row, and items have no children. The bound on m_cells
    // covers the access at the end of the method.
    if (parent.internalPointer() || parent.model() != this || parent.row() >= int(m_cells.size()))
        return QModelIndex();
    if (row >= m_collection.itemCount(parent.row()))
        return QModelIndex();
    // The child gets the address of its group's cell, not the group's number, so rewriting the
    // cell corrects the item indexes already handed out.
    return createIndex(row, 0, m_cells[size_t(parent.row())].get());
}

// A null pointer marks a group row, whose parent is the invisible root. For an item the cell is
// read afresh: if it said 2 and a group is then inserted at row 0, refreshCells makes it 3, and
// the same index now answers with group row 3.
QModelIndex GroupedMediaItemsModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !child.internalPointer())
        return QModelIndex();
    return createIndex(*static_cast<int*>(child.internalPointer()), 0);
}

int GroupedMediaItemsModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children. The invalid root index has column -1 and passes on to the next
    // test.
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
    // The root answers by the number of items, not of keys.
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
    // Group rows answer the display role only, with the value of their key.
    if (!index.internalPointer()) {
        if (role != Qt::DisplayRole)
            return QVariant();
        const QVariant key = m_collection.keyAt(index.row()).value;
        // Views take the display value as text: a collection or keyword shows
        // its levels.
        if (key.userType() == qMetaTypeId<VirtualPath>())
            return key.value<VirtualPath>().displayString();
        return key;
    }
    if (role == Qt::DisplayRole) {
        const MediaItemPtr item = mediaItem(index);
        return item ? QVariant(item->filePath().fileName()) : QVariant();
    }
    // Below 256 an item row answers nothing but the display role: Qt::DecorationRole, which is 1,
    // gets an empty value. The base class is asked only from 256 up.
    if (role < 256)
        return QVariant();
    return MediaItemsModel::data(index, role);
}

// Anything out of range, a negative group or row included, becomes an invalid index. That lets
// indexOfMediaItem pass on the result of a lookup without checking it first.
QModelIndex GroupedMediaItemsModel::itemIndex(const Index& index) const
{
    const int g = groupOf(index);
    if (g < 0 || g >= int(m_cells.size()) || rowOf(index) < 0 || rowOf(index) >= m_collection.itemCount(g))
        return QModelIndex();
    return createIndex(rowOf(index), 0, m_cells[size_t(g)].get());
}

// Walks the groups and takes each one's size off the position until it falls inside one. With
// groups of 3, 2 and 4 items, position 4 becomes 1 after the first group, which is below 2: row 1
// of group 1.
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

// The inverse of indexForFlatRow: the items before the group plus the row inside it. Group rows
// have no position of their own and give -1.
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
    // From here on, the group and those after it are summed and taken off the total. With groups
    // of 3, 2, 4 and 1 items, group 3 sums just its own 1 and answers 10 - 1 = 9, the same as 3 +
    // 2 + 4.
    for (int k = g; k < keys; ++k)
        sum += m_collection.itemCount(k);
    return m_collection.size() - sum;
}

// A linear scan in shown order, where the first match wins. A null id finds nothing, even if an
// item without an id is shown.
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
    // The item itself is looked up first; only when that fails does the id decide, which costs a
    // scan but finds the row of another object with the same id.
    const QModelIndex same = indexOfMediaItem(item);
    return same.isValid() ? same : indexForUuid(item->id());
}

// Does not check which model the index belongs to; mediaItem does that itself before it reads the
// pointer as a cell.
bool GroupedMediaItemsModel::isMediaItemIndex(const QModelIndex& index) const
{
    return index.isValid() && index.internalPointer() != nullptr;
}

MediaItemPtr GroupedMediaItemsModel::mediaItem(const QModelIndex& index) const
{
    if (isMediaItemIndex(index) && index.model() == this) {
        // An index can outlive the rows it was made for, so the group read from the cell and the
        // row are both checked against the collection as it stands.
        const Index at(*static_cast<int*>(index.internalPointer()), index.row());
        if (groupOf(at) < m_collection.keyCount() && rowOf(at) < m_collection.itemCount(groupOf(at)))
            return m_collection.at(at);
    }
    // A default-constructed item instead of a null pointer, so that callers can ask it isNull()
    // without testing the pointer.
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
    // Only the numbers change, never the addresses: item indexes made earlier keep pointing at the
    // same cell and follow their group to its new row. Has to run after each change to the order
    // or number of cells.
    for (size_t i = 0; i < m_cells.size(); ++i)
        *m_cells[i] = int(i);
}

void GroupedMediaItemsModel::rebuildCells()
{
    // The old cells are set aside, not freed, because indexes made before still point at them and
    // parent() would read freed memory. During a layout change that includes the persistent
    // indexes not yet replaced.
    for (auto& cell : m_cells)
        m_retiredCells.push_back(std::move(cell));
    m_cells.clear();
    for (int g = 0; g < m_collection.keyCount(); ++g)
        m_cells.push_back(std::make_unique<int>(g));
}

// ---------------------------------------------------------------- row operations

void GroupedMediaItemsModel::clearGroupRows()
{
    // Inside a reset no index survives: the retired cells can go too.
    m_cells.clear();
    m_retiredCells.clear();
}

void GroupedMediaItemsModel::rebuildGroupRows()
{
    rebuildCells();
}

// The key and its cell both go in between begin and end, so that a view reacting to the end signal
// finds a group row whose children can be indexed.
void GroupedMediaItemsModel::insertGroupAt(int group, const QVariant& value)
{
    beginInsertRows(QModelIndex(), group, group);
    m_collection.insertKey(group, value);
    m_cells.insert(m_cells.begin() + group, std::make_unique<int>(group));
    refreshCells();
    endInsertRows();
}

void GroupedMediaItemsModel::removeGroupAt(int group)
{
    removeGroupsAt(group, group);
}

void GroupedMediaItemsModel::removeGroupsAt(int first, int last)
{
    // Has to come before the removal is announced: the rows still exist and can be made current,
    // and QItemSelectionModel, which picks a new current itself when the old one is about to go,
    // has nothing left to decide.
    moveCurrentOffGroups(first, last);
    beginRemoveRows(QModelIndex(), first, last);
    // Downwards, so that the numbers of the groups still to go stay valid.
    for (int group = last; group >= first; --group) {
        m_collection.removeKey(group);
        m_retiredCells.push_back(std::move(m_cells[size_t(group)]));
        m_cells.erase(m_cells.begin() + group);
    }
    refreshCells();
    endRemoveRows();
}

void GroupedMediaItemsModel::removeFilteredOut(const MediaCollectionParams& params)
{
    // From the last shown row up: no removal shifts one still to come.
    const QVector<Index> out = m_collection.filterIndexesOut(params);
    if (out.isEmpty())
        return;
    // Spans all the removals below, so that the tracked place is carried from one to the next.
    rememberCurrent();
    int i = 0;
    while (i < out.size()) {
        const int group = groupOf(out.at(i));
        // A negative row stands for the group as a whole.
        const bool whole = rowOf(out.at(i)) < 0;
        const int last = whole ? group : rowOf(out.at(i));
        int first = last;
        int j = i + 1;
        // Extends the run while the next entry is the row, or group, right before it. The entries
        // (4,-1), (3,-1), (1,6), (1,5), (1,2) become three removals: groups 3 to 4, rows 5 to 6 of
        // group 1, then its row 2.
        while (j < out.size() && (rowOf(out.at(j)) < 0) == whole
               && (whole ? groupOf(out.at(j)) : rowOf(out.at(j))) == first - 1
               && (whole || groupOf(out.at(j)) == group)) {
            --first;
            ++j;
        }
        if (whole)
            removeGroupsAt(first, last);
        else
            removeRun(group, first, last);
        i = j;
    }
    forgetCurrent();
}

bool GroupedMediaItemsModel::insertMediaItemAt(const MediaCollectionInsertIndex& to, const MediaItemPtr& item)
{
    if (!item || item->isNull() || !isValidInsertIndex(to))
        return false;
    const int group = groupOf(std::get<0>(to));
    const int row = rowOf(std::get<0>(to));
    if (std::get<1>(to)) {
        // The group row comes with its item: an empty group would be a row
        // of a model that holds no item.
        insertGroup(group, MediaCollectionKey(m_collection.params(), item->property(m_collection.params().sortProperty)),
                    { item });
        return true;
    }
    beginInsertRows(index(group, 0), row, row);
    m_collection.insertMisAt(OrderedMediaCollection::makeFutureIndex(group, row, false), { item });
    endInsertRows();
    return true;
}

void GroupedMediaItemsModel::removeRun(int group, int first, int last)
{
    // When the run covers the group, its row goes instead and takes the items along in one
    // removal, so no empty group stays behind. Past this point at least one item of the group
    // remains.
    if (last - first + 1 == m_collection.itemCount(group)) {
        removeGroupAt(group);
        return;
    }
    moveCurrentOffItems(group, first, last);
    beginRemoveRows(index(group, 0), first, last);
    for (int r = last; r >= first; --r)
        m_collection.removeIndex(Index(group, r), false);
    endRemoveRows();
}

MediaItemPtr GroupedMediaItemsModel::takeMediaItemAt(const MediaCollectionIndex& at)
{
    if (!isValidIndex(at))
        return std::make_shared<MediaItem>();
    const MediaItemPtr item = m_collection.at(at);
    // Without this, removeRun would leave the current item alone, since the moveCurrentOff methods
    // do nothing while no place is remembered.
    rememberCurrent();
    removeRun(groupOf(at), rowOf(at), rowOf(at));
    forgetCurrent();
    return item;
}

MediaList GroupedMediaItemsModel::removeMediaItemsAt(const QVector<MediaCollectionIndex>& positions)
{
    // From the last position up, so that no removal shifts one still to come.
    QVector<Index> indexes = positions;
    std::sort(indexes.begin(), indexes.end(), [](const Index& a, const Index& b) { return b < a; });
    // A position given twice would otherwise remove a second item: the one that moved up into the
    // freed row.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    rememberCurrent();
    int i = 0;
    while (i < indexes.size()) {
        // Checked against the rows as they stand now, which is sound because the removals so far
        // were all further down.
        if (!isValidIndex(indexes.at(i))) {
            ++i;
            continue;
        }
        // A run of adjacent rows of one group, from its last row down.
        const int group = groupOf(indexes.at(i));
        const int last = rowOf(indexes.at(i));
        int first = last;
        int j = i + 1;
        while (j < indexes.size() && groupOf(indexes.at(j)) == group && rowOf(indexes.at(j)) == first - 1) {
            --first;
            ++j;
        }
        removeRun(group, first, last);
        i = j;
    }
    forgetCurrent();
    return MediaList();
}

// Both places are counted before anything changes, and the target row means "before this row", as
// in beginMoveRows. Returns false without touching a row when a place is invalid or the item would
// stay where it is.
bool GroupedMediaItemsModel::moveMediaItem(const MediaCollectionIndex& from, const MediaCollectionInsertIndex& to,
                                           const MediaItemPtr& item)
{
    if (!item || !isValidIndex(from) || !isValidInsertIndex(to))
        return false;
    int sourceGroup = groupOf(from);
    const int sourceRow = rowOf(from);
    const int group = groupOf(std::get<0>(to));
    const int row = rowOf(std::get<0>(to));
    if (std::get<1>(to)) {
        // The new group is inserted empty as a step of its own, since beginMoveRows needs an
        // existing parent to move to. A source group at or after that row has moved down by one.
        insertGroupAt(group, item->property(m_collection.params().sortProperty));
        if (sourceGroup >= group)
            ++sourceGroup;
    } else if (group == sourceGroup && (row == sourceRow || row == sourceRow + 1)) {
        // Before or after itself: the item stays where it is.
        return false;
    }
    // Source and target are given as they stand before the move, so within one group a move from
    // row 1 to row 4 ends on row 3. Qt refuses a target equal to the source row or the one after,
    // which the test above has ruled out.
    beginMoveRows(index(sourceGroup, 0), sourceRow, sourceRow, index(group, 0), row);
    const auto place = [](int g, int r) { return OrderedMediaCollection::makeFutureIndex(g, r, false); };
    if (group == sourceGroup && sourceRow < row) {
        // Further down its own group: inserted first, so that the target
        // row still counts the item.
        m_collection.insertMisAt(place(group, row), { item });
        // The insertion was further down, so the source row still holds the old entry. From row 1
        // to row 4: insert at 4, remove at 1, and the item rests on row 3.
        m_collection.removeIndex(Index(sourceGroup, sourceRow), false);
    } else {
        // Up its own group or into another one, taking the item out first does not shift the
        // target row.
        const MediaItemPtr taken = m_collection.removeIndex(Index(sourceGroup, sourceRow), false);
        m_collection.insertMisAt(place(group, row), { taken ? taken : item });
    }
    endMoveRows();
    // The removal above leaves an emptied group in place, so that the move could be announced
    // between two existing parents. Its row goes now as a separate removal, after the move has
    // ended.
    if (m_collection.itemCount(sourceGroup) == 0) {
        rememberCurrent();
        removeGroupAt(sourceGroup);
        forgetCurrent();
    }
    return true;
}

// ---------------------------------------------------------------- the current item

void GroupedMediaItemsModel::rememberCurrent()
{
    forgetCurrent();
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    const QModelIndex current = selection->currentIndex();
    // Only an item row is remembered. A current group row has no valid parent and leaves the
    // tracked place at -1, so the steps below leave it alone.
    if (current.isValid() && current.parent().isValid()) {
        m_trackedCurrentGroupRow = current.parent().row();
        m_trackedCurrentItemRow = current.row();
    }
}

void GroupedMediaItemsModel::forgetCurrent()
{
    m_trackedCurrentGroupRow = -1;
    m_trackedCurrentItemRow = -1;
}

void GroupedMediaItemsModel::setCurrentItem(int group, int row)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    const QModelIndex parent = index(group, 0);
    // NoUpdate changes the current index but not which rows are selected. A group of -1 gives an
    // invalid parent and so clears the current.
    selection->setCurrentIndex(parent.isValid() ? index(row, 0, parent) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

void GroupedMediaItemsModel::moveCurrentOffGroups(int lo, int hi)
{
    if (m_trackedCurrentGroupRow < 0)
        return;
    if (m_trackedCurrentGroupRow > hi) {
        // The range lies before the tracked group, so only its number changes: when groups 1 to 2
        // go, group 5 becomes 5 - 2 = 3.
        m_trackedCurrentGroupRow -= hi - lo + 1;
        return;
    }
    if (m_trackedCurrentGroupRow < lo)
        return;
    // The first item of the group after the range, which takes row lo.
    if (hi + 1 < m_collection.keyCount() && m_collection.itemCount(hi + 1) > 0) {
        // The selection model needs the row as it is before the removal, the tracker the row after
        // it. When groups 2 to 3 go, group 4 is made current and tracked as group 2.
        setCurrentItem(hi + 1, 0);
        m_trackedCurrentGroupRow = lo;
        m_trackedCurrentItemRow = 0;
    } else {
        // No group follows the range: the current becomes invalid and tracking ends, so later
        // removals of the same batch do not move it again.
        setCurrentItem(-1, -1);
        forgetCurrent();
    }
}

// Rows before the range and other groups are unaffected. A current item after it only has its
// number lowered: when rows 2 to 4 go, row 7 becomes 7 - 3 = 4.
void GroupedMediaItemsModel::moveCurrentOffItems(int group, int lo, int hi)
{
    if (group != m_trackedCurrentGroupRow || m_trackedCurrentItemRow < lo)
        return;
    if (m_trackedCurrentItemRow > hi) {
        m_trackedCurrentItemRow -= hi - lo + 1;
        return;
    }
    const int size = m_collection.itemCount(group);
    if (hi + 1 < size) {
        // The item right after the range, which takes row lo.
        setCurrentItem(group, hi + 1);
        m_trackedCurrentItemRow = lo;
    } else {
        // The range ends on the last row of the group. removeRun hands whole groups to
        // removeGroupAt, so lo is at least 1 here and the row before it exists.
        setCurrentItem(group, lo - 1);
        m_trackedCurrentItemRow = lo - 1;
    }
}

MediaCollectionInsertIndex GroupedMediaItemsModel::placeFor(const MediaCollectionIndex& at,
                                                            const MediaItemPtr& item) const
{
    // Looked up without the item, whose new values would mislead the
    // search where it stands; its group stays, even when it held it alone.
    OrderedMediaCollection rest = m_collection;
    rest.removeIndex(at, false);
    MediaCollectionInsertIndex to = rest.insertIndex(item);
    Index& target = std::get<0>(to);
    // The search counted rows without the item; from its old row on, one is added to count it in
    // again. For an item at row 2, an answer of 4 becomes 5 and 1 stays 1. An answer of 2 becomes
    // 3, the row after itself, which moveMediaItem treats as staying.
    if (!std::get<1>(to) && groupOf(target) == groupOf(at) && rowOf(target) >= rowOf(at))
        target = Index(groupOf(target), rowOf(target) + 1);
    return to;
}

MediaList GroupedMediaItemsModel::repositionMediaItems(const QVector<MediaCollectionIndex>& positions)
{
    // A copy, because the entries still to come are rewritten after each move.
    QVector<Index> entries = positions;
    MediaList moved;
    for (int i = 0; i < entries.size(); ++i) {
        const Index from = entries.at(i);
        if (!isValidIndex(from))
            continue;
        const MediaItemPtr item = m_collection.at(from);
        const MediaCollectionInsertIndex to = placeFor(from, item);
        // Read before the move, after which the source group may be gone.
        const bool alone = m_collection.itemCount(groupOf(from)) == 1;
        // An item already in its right place ends here too, since moveMediaItem returns false for
        // it; no row has shifted and the later entries stand as they are.
        if (!isValidInsertIndex(to) || !moveMediaItem(from, to, item))
            continue;
        moved.append(item);
        // The later entries follow the rows the move shifted, step by step:
        // a new group, the item leaving, the item arriving, an emptied
        // group going.
        const bool newGroup = std::get<1>(to);
        const int group = groupOf(std::get<0>(to));
        const int row = rowOf(std::get<0>(to));
        const int sourceRow = rowOf(from);
        // The source group as numbered once the new group is in.
        const int sourceGroup = newGroup && groupOf(from) >= group ? groupOf(from) + 1 : groupOf(from);
        // The row the item ends on: further down its own group it is one less than the target,
        // because the item left from above. Moving from row 1 to 4 arrives at 3, so a later entry
        // at row 3 becomes 2, while one at row 4 drops to 3 and returns to 4.
        const int arrival = !newGroup && group == sourceGroup && sourceRow < row ? row - 1 : row;
        for (int j = i + 1; j < entries.size(); ++j) {
            int g = groupOf(entries.at(j));
            int r = rowOf(entries.at(j));
            // The four adjustments depend on their order: each compares with numbers that count
            // the steps before it, as sourceGroup and arrival do.
            if (newGroup && g >= group)
                ++g;
            if (g == sourceGroup && r > sourceRow)
                --r;
            if (!newGroup && g == group && r >= arrival)
                ++r;
            if (alone && g > sourceGroup)
                --g;
            entries[j] = Index(g, r);
        }
    }
    return moved;
}

// Each pair is read against the rows as the earlier moves left them. Unlike in
// repositionMediaItems, nothing is adjusted here, so the caller has to count the shifts in.
// Invalid pairs are skipped, and lists of different length move nothing.
MediaList GroupedMediaItemsModel::moveMediaItems(const QVector<MediaCollectionIndex>& from,
                                                 const QVector<MediaCollectionInsertIndex>& to,
                                                 const QVector<int>& roles)
{
    MediaList moved;
    if (from.size() != to.size())
        return moved;
    for (int i = 0; i < from.size(); ++i) {
        if (!isValidIndex(from.at(i)) || !isValidInsertIndex(to.at(i)))
            continue;
        // Announced before the move, while the source position still leads to the item.
        if (!roles.isEmpty())
            notifyMediaItemChanged(from.at(i), roles);
        const MediaItemPtr item = m_collection.at(from.at(i));
        if (moveMediaItem(from.at(i), to.at(i), item))
            moved.append(item);
    }
    return moved;
}

bool GroupedMediaItemsModel::notifyMediaItemChanged(const MediaCollectionIndex& at, const QVector<int>& roles)
{
    const QModelIndex item = itemIndex(at);
    if (!item.isValid())
        return false;
    announceRowsChanged(item, item, roles);
    return true;
}

// Positions that hold no item are skipped, and the result is true all the same.
bool GroupedMediaItemsModel::notifyMediaItemsChanged(const QVector<MediaCollectionIndex>& positions,
                                                     const QVector<int>& roles)
{
    for (const Index& at : positions)
        notifyMediaItemChanged(at, roles);
    return true;
}

void GroupedMediaItemsModel::relayoutTo(const OrderedMediaCollection& target)
{
    // Listeners make their persistent indexes when the change is announced.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // An item's index follows the item, a group row's its key.
    QVector<MediaItemPtr> items;
    QVector<int> groups;
    items.reserve(before.size());
    groups.reserve(before.size());
    // Rows are turned into items and group numbers now: once the collection is replaced, the old
    // rows would lead to other items.
    for (const QModelIndex& index : before) {
        const bool item = isMediaItemIndex(index);
        items.append(item ? mediaItem(index) : MediaItemPtr());
        groups.append(!item && index.isValid() && !index.parent().isValid() ? index.row() : -1);
    }
    // The old keys are kept because a group can take another row in the new collection; its key is
    // what finds it again.
    QVector<MediaCollectionKey> keys;
    keys.reserve(m_collection.keyCount());
    for (int g = 0; g < m_collection.keyCount(); ++g)
        keys.append(m_collection.keyAt(g));
    m_collection = target;
    // Comes after the assignment, since it makes one cell for each new key.
    rebuildCells();
    // Gives -1 when no group has an equivalent key any more, for example under a new grouping; the
    // persistent index of that group row then becomes invalid.
    auto groupOfKey = [this](const MediaCollectionKey& key) {
        for (int g = 0; g < m_collection.keyCount(); ++g) {
            const MediaCollectionKey& other = m_collection.keyAt(g);
            if (!(other < key) && !(key < other))
                return g;
        }
        return -1;
    };
    QModelIndexList after;
    after.reserve(before.size());
    // Each pass appends exactly one entry, because changePersistentIndexList pairs the two lists
    // by position.
    for (int i = 0; i < before.size(); ++i) {
        const MediaItemPtr& item = items.at(i);
        if (item && !item->isNull()) {
            after.append(itemIndex(m_collection.indexOf(item)));
        } else if (groups.at(i) >= 0 && groups.at(i) < keys.size()) {
            const int group = groupOfKey(keys.at(groups.at(i)));
            after.append(group >= 0 ? index(group, 0) : QModelIndex());
        } else {
            after.append(QModelIndex());
        }
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void GroupedMediaItemsModel::syncRows(const OrderedMediaCollection& target)
{
    // What new filters reject goes in runs first; the rest of the change
    // (other items leaving, newcomers, a new order) follows.
    removeFilteredOut(target.params());
    // Membership goes by object: an item replaced by another object for the same file leaves and
    // comes back as a newcomer.
    ItemSet wanted;
    wanted.reserve(target.size());
    forEachItem(target, [&](const Index&, const MediaItemPtr& item) { wanted.add(item.get()); });
    wanted.seal();
    QVector<Index> leaving;
    ItemSet shown;
    shown.reserve(std::min(target.size(), m_collection.size()));
    // Leaving rows are only noted during the walk; removing them at once would shift the rows
    // being walked.
    forEachItem(m_collection, [&](const Index& at, const MediaItemPtr& item) {
        if (wanted.contains(item.get()))
            shown.add(item.get());
        else
            leaving.append(at);
    });
    shown.seal();
    if (!leaving.isEmpty())
        removeMediaItemsAt(leaving);
    // Every item of the target is shown already: no newcomers.
    const bool allShown = shown.size() == target.size();
    // The items that stay, in the target's order and grouping.
    const OrderedMediaCollection staying = allShown
        ? target
        : restricted(target, target.params(), [&](const MediaItemPtr& item) { return shown.contains(item.get()); });
    // With the same rows no layout change is announced, but the collection is still replaced,
    // since sameRows says nothing about its params.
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
        // One cursor is enough because the shown groups follow the target's order. With target
        // keys A, B, C and A, C shown, B meets C at row 1 and is inserted there; the cursor moves
        // to 2, where C matches.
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
        // Newcomers gather in a run until a shown item ends it. For target rows a x y b z with a
        // and b shown, x and y go in at row 1, the row advances to 3 and past b to 4, and z goes
        // in at 4.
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

void GroupedMediaItemsModel::mergeMediaItems(const OrderedMediaCollection& items, int skipPresent)
{
    const QVector<OrderedMediaCollection::MergeIndex> plan = m_collection.mergeIndexes(
        items, skipPresent ? OrderedMediaCollection::Expand : OrderedMediaCollection::Merge);
    // Each step counts the rows the steps before it inserted: steps of one
    // group on consecutive rows are one insertion.
    auto targetOf = [&](int i) { return std::get<0>(std::get<0>(plan.at(i))); };
    int i = 0;
    while (i < plan.size()) {
        const int group = groupOf(targetOf(i));
        const int row = rowOf(targetOf(i));
        const bool newGroup = std::get<1>(std::get<0>(plan.at(i)));
        QList<MediaItemPtr> run { items.at(std::get<1>(plan.at(i))) };
        int j = i + 1;
        // Steps on rows 5, 6 and 7 of group 2 become one insertion. A step that makes a new group
        // can only start a run, never join one.
        while (j < plan.size() && !std::get<1>(std::get<0>(plan.at(j))) && groupOf(targetOf(j)) == group
               && rowOf(targetOf(j)) == row + (j - i)) {
            run.append(items.at(std::get<1>(plan.at(j))));
            ++j;
        }
        // The new group takes its key from the group that its first item has in the incoming
        // collection.
        if (newGroup)
            insertGroup(group, items.keyAt(groupOf(std::get<1>(plan.at(i)))), run);
        else
            insertRun(group, row, run);
        i = j;
    }
}

// The list must hold at least one item, or the announced last row would lie before the first; the
// callers see to that.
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
    // A single insertion of the group row covers its items too. Key, items and cells are all in
    // place before the end signal, when views may start asking for the children.
    beginInsertRows(QModelIndex(), group, group);
    m_collection.insertKey(group, key.value);
    m_collection.insertMisAt(OrderedMediaCollection::makeFutureIndex(group, 0, false), items);
    m_cells.insert(m_cells.begin() + group, std::make_unique<int>(group));
    refreshCells();
    endInsertRows();
}
