#pragma once

#include "MediaList.h"

// Why stored undo steps must forget some items; an undoable tells the kinds
// apart by their type.
class UndoableInvalidateReason
{
public:
    explicit UndoableInvalidateReason(const MediaList& items = MediaList());
    virtual ~UndoableInvalidateReason();

    MediaList mediaItems;
};

// The items were changed outside the undo machinery (by the pool's updater).
class UIRMediaFilesChanged : public UndoableInvalidateReason
{
public:
    using UndoableInvalidateReason::UndoableInvalidateReason;
};

// The items were deleted from the catalog.
class UIRMediaFilesDeleted : public UndoableInvalidateReason
{
public:
    using UndoableInvalidateReason::UndoableInvalidateReason;
};
