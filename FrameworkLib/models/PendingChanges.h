#pragma once

#include "MediaList.h"
#include "PendingChangeRecord.h"

#include <QVector>

// The change the ordered model has heard announced and not yet applied:
// a single item's change (pendingFrom, pendingTo), or a batch (the sorted
// and arrival-ordered positions, the moves). A nested change puts a whole
// set aside and takes it back afterwards.
struct PendingChanges
{
    using Index = OrderedMediaCollection::Index;
    using FutureIndex = OrderedMediaCollection::FutureIndex;

    // An item of the change and where it was shown when the change was
    // announced ((-1, -1) when it was not): the update checks that a
    // recorded row still holds its item, and settles the rows of items
    // whose records were dropped.
    struct ChangedItem
    {
        MediaItemPtr item;
        Index from;
    };

    Index pendingFrom { -1, -1 };
    // Positions of the batch, ascending (group row, then item row).
    QVector<Index> pendingFromSorted;
    // The same positions in arrival order.
    QVector<Index> pendingFromList;
    FutureIndex pendingTo { Index(-1, -1), false };
    QVector<int> pendingRoles;
    ChangeType pendingType = ChangeType::NoChange;
    // Items outside and inside the source before the change.
    MediaList outOfScopeItems;
    MediaList inScopeItems;
    // Pending moves, in arrival order, with their targets.
    QVector<Index> moveFrom;
    QVector<FutureIndex> moveTo;
    QVector<ChangedItem> changedItems;
    // The change came for several items at once.
    bool batch = false;

    bool isEmpty() const { return pendingType == ChangeType::NoChange && changedItems.isEmpty(); }
    void clear();

    // Takes the records of a batch: the pending type starts anew and each
    // record merges into it (see addRecord); the roles become the batch's,
    // except for a pure data change, which keeps the roles it had.
    void pushChanges(const QVector<PendingChangeRecord>& records, const QVector<int>& roles);
    // Merges one more record into the batch. Records that change nothing
    // and arrivals (placed when the values are stored) are skipped. A move
    // and a data change make a move; a type that does not go with the
    // pending one is logged and the record dropped. Returns whether the
    // record's positions were taken.
    bool addRecord(const PendingChangeRecord& record);
    // The type of a pending change of type pending once a record of type
    // next joins it; false when the two do not go together.
    static bool mergeTypes(ChangeType pending, ChangeType next, ChangeType* merged);
    // Inserts a position into pendingFromSorted before the first that is
    // not smaller.
    void insertSorted(const Index& from);
};
