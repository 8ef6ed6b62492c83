/*
 * Holds the list of items an invalidation concerns, empty by default.
 */
#include "UndoableInvalidateReason.h"

UndoableInvalidateReason::UndoableInvalidateReason(const MediaList& items)
    : mediaItems(items)
{
}

UndoableInvalidateReason::~UndoableInvalidateReason() = default;
