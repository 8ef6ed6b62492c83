#pragma once

#include "OrderedMediaItemsModel.h"

#include <memory>
#include <vector>

// The browser's grouped model: every key of the ordered collection is a
// group row at the top level and its items are the rows below it, one
// column. Item indexes carry a pointer to a cell that holds their group's
// row, so that a parent costs one read and stays right when groups come
// and go. Rows change only through begin/end pairs; an item whose values
// give it another place is moved as a row (groups made and removed around
// it); a new sort field, grouping or order is one layout change that keeps
// the persistent indexes of the items, never a reset.
class GroupedMediaItemsModel : public OrderedMediaItemsModel
{
    Q_OBJECT

public:
    explicit GroupedMediaItemsModel(QObject* parent = nullptr);
    ~GroupedMediaItemsModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QModelIndex indexForFlatRow(int position) const override;
    int positionOf(const QModelIndex& index) const override;
    bool isGrouped() const override { return true; }
    int mediaItemCount() const override { return m_collection.size(); }
    // Items shown before the group; -1 for item rows and invalid indexes.
    int flatRowOfGroup(const QModelIndex& group) const override;
    QModelIndex indexForUuid(const QUuid& id) const override;
    QModelIndex indexForMediaItem(const MediaItemPtr& item) const override;
    bool isMediaItemIndex(const QModelIndex& index) const override;
    MediaItemPtr mediaItem(const QModelIndex& index) const override;
    QModelIndex indexOfMediaItem(const MediaItemPtr& item) const override;

protected:
    void clearGroupRows() override;
    void rebuildGroupRows() override;
    void syncRows(const OrderedMediaCollection& target) override;
    void mergeMediaItems(const OrderedMediaCollection& items, int skipPresent) override;
    bool insertMediaItemAt(const MediaCollectionInsertIndex& to, const MediaItemPtr& item) override;
    MediaItemPtr takeMediaItemAt(const MediaCollectionIndex& at) override;
    MediaList removeMediaItemsAt(const QVector<MediaCollectionIndex>& positions) override;
    bool moveMediaItem(const MediaCollectionIndex& from, const MediaCollectionInsertIndex& to,
                       const MediaItemPtr& item) override;
    MediaList repositionMediaItems(const QVector<MediaCollectionIndex>& positions) override;
    MediaList moveMediaItems(const QVector<MediaCollectionIndex>& from, const QVector<MediaCollectionInsertIndex>& to,
                             const QVector<int>& roles) override;
    bool notifyMediaItemChanged(const MediaCollectionIndex& at, const QVector<int>& roles) override;
    bool notifyMediaItemsChanged(const QVector<MediaCollectionIndex>& positions, const QVector<int>& roles) override;

private:
    QModelIndex itemIndex(const Index& index) const;
    void rebuildCells();
    void refreshCells();
    void relayoutTo(const OrderedMediaCollection& target);
    // Rows first … last of a group; the group row itself when they are all
    // of it.
    void removeRun(int group, int first, int last);
    void removeGroupAt(int group);
    // Group rows first … last, announced as one removal.
    void removeGroupsAt(int first, int last);
    // The rows that new filters reject: adjacent whole groups as one removal
    // of group rows, adjacent items of one group as one removal of item rows.
    void removeFilteredOut(const MediaCollectionParams& params);
    // A new, empty group at a group row, its key made from the value.
    void insertGroupAt(int group, const QVariant& value);
    // Where the item at a position goes under its current values, counted
    // as the rows stand with it still in place; invalid when nowhere.
    MediaCollectionInsertIndex placeFor(const MediaCollectionIndex& at, const MediaItemPtr& item) const;
    // Items shown one after the other from a row of a group, announced as
    // one insertion; a new group at a group row with its items.
    void insertRun(int group, int row, const QList<MediaItemPtr>& items);
    void insertGroup(int group, const MediaCollectionKey& key, const QList<MediaItemPtr>& items);

    // While rows that may hold the selection's current item go, its place
    // is remembered, and before its rows go the current moves to the next
    // item (else the first item of the next group, else the one before),
    // never to a group row. The selection itself is left as it is.
    void rememberCurrent();
    void forgetCurrent();
    // Before group rows lo … hi go.
    void moveCurrentOffGroups(int lo, int hi);
    // Before item rows lo … hi of a group go.
    void moveCurrentOffItems(int group, int lo, int hi);
    // Current becomes the item at the rows as they stand; invalid when none.
    void setCurrentItem(int group, int row);

    // One cell per group row, in row order; each holds its own row.
    std::vector<std::unique_ptr<int>> m_cells;
    // Cells of groups that went, kept until no index can point at them.
    std::vector<std::unique_ptr<int>> m_retiredCells;
    // Where the current item stands, counted after the removals announced
    // so far; -1 when nothing is remembered.
    int m_trackedCurrentGroupRow = -1;
    int m_trackedCurrentItemRow = -1;
};
