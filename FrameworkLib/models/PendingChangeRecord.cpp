/*
 * Classifies one item's change from its old and future positions and which of them are valid. An
 * invalid side keeps its -1 rows, and with neither side valid the type stays NoChange.
 */
#include "PendingChangeRecord.h"

PendingChangeRecord PendingChangeRecord::makeChange(const Index& from, bool fromValid, const FutureIndex& to,
                                                    bool toValid)
{
    PendingChangeRecord record;
    if (fromValid) {
        record.fromGroup = std::get<0>(from);
        record.fromItem = std::get<1>(from);
    }
    if (toValid) {
        record.toGroup = std::get<0>(std::get<0>(to));
        record.toItem = std::get<1>(std::get<0>(to));
        record.newGroup = std::get<1>(to);
    }
    if (fromValid && toValid) {
        // Within one group, an item at row 3 with target 3 or 4 gives step 0 or 1 and only changes
        // data; target 2 or 5 moves it. A new group always means a move.
        const int step = record.toItem - record.fromItem;
        const bool stays = !record.newGroup && record.toGroup == record.fromGroup && (step == 0 || step == 1);
        record.type = stays ? ChangeType::DataChanged : ChangeType::Moved;
    } else if (fromValid) {
        record.type = ChangeType::Removed;
    } else if (toValid) {
        record.type = ChangeType::Inserted;
    }
    return record;
}
