/*
 * Checks how single item changes are classified and gathered into one pending batch for the
 * ordered model. PendingChangeRecord::makeChange picks a change type from an item's old and new
 * positions, and pushChanges merges a list of such records into one type, with positions kept both
 * sorted and in order of arrival. The arrival list runs parallel to the move targets, so entry n
 * of one belongs to entry n of the other. A position of -1, -1 means that there is none.
 */
#include "ConsoleLines.h"
#include "PendingChanges.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

namespace {

using Index = PendingChanges::Index;
using FutureIndex = PendingChanges::FutureIndex;

// Builds a record directly, without makeChange, so the merge can be tested with any mix of types.
// The target defaults to -1, -1, which suits removals and data changes.
PendingChangeRecord record(ChangeType type, int fromGroup, int fromItem, int toGroup = -1, int toItem = -1,
                           bool newGroup = false)
{
    PendingChangeRecord result;
    result.type = type;
    result.fromGroup = fromGroup;
    result.fromItem = fromItem;
    result.toGroup = toGroup;
    result.toItem = toItem;
    result.newGroup = newGroup;
    return result;
}

// The first number is the pending type and the second the type of the dropped record, both as enum
// values. In the cases below a data change is 1, a removal 3, a move 4 and an item filled again 5.
const QString kMixed = QStringLiteral("[Error] - OrderedMediaItemsModel::pushChanges: Mixed change types. ct1: %1 ct2: %2");

} // namespace

// The merge table of a batch: the pending type starts anew, records merge in
// order, a move and a data change make a move, any other pair of kinds is
// logged with the pending kind first and the record dropped. Roles become the
// batch's unless the batch is a pure data change.
TEST(PendingChangesPush, RecordsMergeByTheTableAndMixedKindsAreLoggedAndDropped)
{
    // A home of its own: one an earlier test made may be gone, its log too.
    TemporaryHome home;
    using T = ChangeType;
    // One batch and what it must leave: the merged type, the positions sorted and as they arrived,
    // the roles, and the lines logged for dropped records.
    struct Case
    {
        const char* name;
        ChangeType before;
        QVector<PendingChangeRecord> records;
        ChangeType merged;
        QVector<Index> sorted;
        QVector<Index> arrival;
        QVector<int> roles;
        QStringList logged;
    };
    // Two distinct role lists show which one survives: the pending 7 stays for a pure data change,
    // and otherwise the batch's 278 and 288 replace it.
    const QVector<int> older { 7 };
    const QVector<int> batch { 278, 288 };
    // A dropped record leaves no position behind and does not stop the merge. With a removal at
    // row 2, a move from row 5 and a removal at row 0, the move is logged as 3 against 4, and the
    // last removal still joins, giving rows 2, 0 on arrival and 0, 2 sorted. Arrivals have no old
    // position to list, so they are passed over without a log line.
    const QVector<Case> cases {
        { "nothing", T::NoChange, {}, T::NoChange, {}, {}, batch, {} },
        { "data changes stay data changes, sorted by group then row", T::NoChange,
          { record(T::DataChanged, 1, 0), record(T::DataChanged, 0, 2), record(T::DataChanged, 0, 1) },
          T::DataChanged, { Index(0, 1), Index(0, 2), Index(1, 0) }, { Index(1, 0), Index(0, 2), Index(0, 1) }, older,
          {} },
        { "a move after a data change", T::NoChange, { record(T::DataChanged, 0, 3), record(T::Moved, 0, 1, 2, 0) },
          T::Moved, { Index(0, 1), Index(0, 3) }, { Index(0, 3), Index(0, 1) }, batch, {} },
        { "a data change after a move", T::NoChange, { record(T::Moved, 2, 0, 0, 0, true), record(T::DataChanged, 1, 4) },
          T::Moved, { Index(1, 4), Index(2, 0) }, { Index(2, 0), Index(1, 4) }, batch, {} },
        { "removals", T::NoChange, { record(T::Removed, 0, 4), record(T::Removed, 0, 1) }, T::Removed,
          { Index(0, 1), Index(0, 4) }, { Index(0, 4), Index(0, 1) }, batch, {} },
        { "a removal after a data change", T::NoChange, { record(T::DataChanged, 0, 1), record(T::Removed, 0, 2) },
          T::DataChanged, { Index(0, 1) }, { Index(0, 1) }, older, { kMixed.arg(1).arg(3) } },
        { "a move after a removal, then another removal", T::NoChange,
          { record(T::Removed, 0, 2), record(T::Moved, 0, 5, 1, 0), record(T::Removed, 0, 0) }, T::Removed,
          { Index(0, 0), Index(0, 2) }, { Index(0, 2), Index(0, 0) }, batch, { kMixed.arg(3).arg(4) } },
        { "an item filled again after a move", T::NoChange, { record(T::Moved, 0, 0, 0, 3), record(T::Readded, 0, 1) },
          T::Moved, { Index(0, 0) }, { Index(0, 0) }, batch, { kMixed.arg(4).arg(5) } },
        { "no-change records and arrivals are skipped", T::NoChange,
          { record(T::NoChange, -1, -1), record(T::Inserted, -1, -1, 0, 0), record(T::Removed, 1, 1) }, T::Removed,
          { Index(1, 1) }, { Index(1, 1) }, batch, {} },
        { "the type before the batch does not count", T::Removed, { record(T::DataChanged, 0, 0) }, T::DataChanged,
          { Index(0, 0) }, { Index(0, 0) }, older, {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Must exist before pushChanges runs, so that the lines it logs are caught for this case
        // alone.
        ConsoleLines console;
        PendingChanges pending;
        // The state before the batch is set by hand. The last case starts from a removal and must
        // still end as a plain data change, with nothing logged.
        pending.pendingType = test.before;
        pending.pendingRoles = older;
        pending.pushChanges(test.records, batch);
        EXPECT_EQ(int(pending.pendingType), int(test.merged));
        EXPECT_EQ(pending.pendingFromSorted, test.sorted);
        EXPECT_EQ(pending.pendingFromList, test.arrival);
        // The move lists are filled for removals and data changes too, not for moves alone, and
        // they must stay equal in length.
        EXPECT_EQ(pending.moveFrom, test.arrival);
        EXPECT_EQ(pending.moveTo.size(), test.arrival.size());
        EXPECT_EQ(pending.pendingRoles, test.roles);
        const QString log = console.text();
        // The count is checked beside the texts, so an extra mixed-type line fails the case even
        // when the expected ones are there.
        EXPECT_EQ(log.count(QStringLiteral("Mixed change types")), test.logged.size()) << log.toStdString();
        for (const QString& line : test.logged)
            EXPECT_TRUE(log.contains(line)) << line.toStdString();
    }
}

TEST(PendingChangesPush, AMoveKeepsItsTargetAndNewGroupFlag)
{
    PendingChanges pending;
    // The first move opens a new group at 3 and the second stays in group 1. The flag must stay
    // with its own target and not spread over the batch.
    pending.pushChanges({ record(ChangeType::Moved, 0, 2, 3, 0, true), record(ChangeType::Moved, 1, 0, 1, 4) }, {});
    ASSERT_EQ(pending.moveTo.size(), 2);
    EXPECT_EQ(pending.moveTo.at(0), FutureIndex(Index(3, 0), true));
    EXPECT_EQ(pending.moveTo.at(1), FutureIndex(Index(1, 4), false));
    // Clearing also puts the single from and to positions back to -1, -1 and drops the new-group
    // flag.
    pending.clear();
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_EQ(pending.pendingFrom, Index(-1, -1));
    EXPECT_EQ(pending.pendingTo, FutureIndex(Index(-1, -1), false));
}

// A record from where an item is shown and where it will stand: put back at
// its own row or the row after, it keeps its place.
TEST(PendingChangeRecordMake, TheTypeFollowsFromBothPositions)
{
    // The valid flags, not the numbers, tell makeChange whether the item is shown now and whether
    // it will be.
    struct Case
    {
        Index from;
        bool fromValid;
        FutureIndex to;
        bool toValid;
        ChangeType type;
    };
    // Target rows are counted with the item still in its old place. From row 3, a target of 4 is
    // the gap right behind the item, so it stays put, while 5 puts it past its neighbour and is a
    // move. Row 3 of another group is a move, and so is the same position with the new-group flag,
    // since the group itself is new.
    const QVector<Case> cases {
        { Index(1, 3), true, FutureIndex(Index(1, 3), false), true, ChangeType::DataChanged },
        { Index(1, 3), true, FutureIndex(Index(1, 4), false), true, ChangeType::DataChanged },
        { Index(1, 3), true, FutureIndex(Index(1, 5), false), true, ChangeType::Moved },
        { Index(1, 3), true, FutureIndex(Index(1, 2), false), true, ChangeType::Moved },
        { Index(1, 3), true, FutureIndex(Index(2, 3), false), true, ChangeType::Moved },
        { Index(1, 3), true, FutureIndex(Index(1, 3), true), true, ChangeType::Moved },
        { Index(1, 3), true, FutureIndex(Index(-1, -1), false), false, ChangeType::Removed },
        { Index(-1, -1), false, FutureIndex(Index(0, 0), true), true, ChangeType::Inserted },
        { Index(-1, -1), false, FutureIndex(Index(-1, -1), false), false, ChangeType::NoChange },
    };
    for (const Case& test : cases) {
        const PendingChangeRecord made = PendingChangeRecord::makeChange(test.from, test.fromValid, test.to, test.toValid);
        EXPECT_EQ(int(made.type), int(test.type));
        // A side that is not valid reads back as -1, -1, so later code can rely on that value.
        EXPECT_EQ(made.from(), test.fromValid ? test.from : Index(-1, -1));
        EXPECT_EQ(made.to(), test.toValid ? test.to : FutureIndex(Index(-1, -1), false));
    }
}
