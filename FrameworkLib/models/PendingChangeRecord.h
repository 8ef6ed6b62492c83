#pragma once

#include "OrderedMediaCollection.h"

#include <QtGlobal>

// What a change of an item does to the rows of the ordered model.
enum class ChangeType : qint32 {
    NoChange = 0,
    // The item keeps its place; some of its roles change.
    DataChanged = 1,
    // The item enters the shown collection.
    Inserted = 2,
    // The item leaves the shown collection.
    Removed = 3,
    // The item changes place.
    Moved = 4,
    // The item goes through the addition path again once its data is filled.
    Readded = 5,
    // An attribute change that arrived while another change was pending.
    AttributeChanged = 6,
};

// One item's change, worked out before its values are stored: where the
// item is shown and where it will go.
struct PendingChangeRecord
{
    using Index = OrderedMediaCollection::Index;
    using FutureIndex = OrderedMediaCollection::FutureIndex;

    ChangeType type = ChangeType::NoChange;
    qint32 fromGroup = -1;
    qint32 fromItem = -1;
    qint32 toGroup = -1;
    qint32 toItem = -1;
    bool newGroup = false;

    Index from() const { return Index(fromGroup, fromItem); }
    FutureIndex to() const { return FutureIndex(Index(toGroup, toItem), newGroup); }

    // The record for an item shown at from (when fromValid) that will stand
    // at to (when toValid). An item put back at its own row or the row
    // after keeps its place.
    static PendingChangeRecord makeChange(const Index& from, bool fromValid, const FutureIndex& to, bool toValid);
};
