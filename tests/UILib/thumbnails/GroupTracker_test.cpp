// The group sizes of a grouped model followed through its changes, announced
// once per event-loop pass, and the spacer that takes a layout's place.
#include "GraphicsSpacerItem.h"
#include "GroupTracker.h"
#include "GroupedItems.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <random>

namespace {

// Keeps a grouped model and a tracker side by side and compares the tracker's sizes with what the
// model holds after each change. Inserts and removals go through the model and reach the tracker
// by its signals; moves, layout changes and resets are played by calling the tracker's slots.
// Sizes are expected to be right at once, while the updateHeaders signal for inserts and removals
// waits for the event loop. The order in the constructor matters, as the model is filled before
// anything is connected.
struct Groups
{
    explicit Groups(const QList<int>& sizes)
    {
        fillGroups(model, sizes);
        tracker.setModel(&model);
        // The connections are made here by hand, and they are what lets the later model changes
        // reach the tracker.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &tracker, &GroupTracker::onRowsInserted);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &tracker, &GroupTracker::onRowsRemoved);
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &tracker, &GroupTracker::onRowsMoved);
        // The rows were added before the connections, so a reset is played to have them counted.
        tracker.onModelAboutToBeReset();
        tracker.onModelReset();
        // Delivers anything still waiting from the setup, so that a spy made in a test starts from
        // zero.
        QCoreApplication::processEvents();
    }

    QStandardItem* group(int g) { return model.item(g); }

    QStandardItemModel model;
    GroupTracker tracker;
};

TEST(GroupTracker, CountsTheItemsOfEveryGroupAndTheirFlatOffsets)
{
    Groups groups({3, 2, 0, 4});
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{3, 2, 0, 4}));
    EXPECT_EQ(groups.tracker.groupCount(), 4);
    EXPECT_EQ(groups.tracker.itemsBefore(0), 0);
    EXPECT_EQ(groups.tracker.itemsBefore(1), 3);
    // The group count itself is a valid argument and gives the total of all items.
    EXPECT_EQ(groups.tracker.itemsBefore(4), 9);
    EXPECT_EQ(groups.tracker.itemCount(), 9);
    // One entry more than there are groups: 0, 3, 3 + 2 = 5, 5 + 0 = 5, 5 + 4 = 9. The empty group
    // shows as a repeated 5.
    EXPECT_EQ(groups.tracker.runningTotals(), (QList<int>{0, 3, 5, 5, 9}));
    // A null model is ignored and the earlier one stays.
    groups.tracker.setModel(nullptr);
    EXPECT_EQ(groups.tracker.model(), &groups.model);
}

TEST(GroupTracker, ChangesInOnePassAreAnnouncedOnce)
{
    Groups groups({1, 2, 3, 4});
    QSignalSpy announced(&groups.tracker, &GroupTracker::updateHeaders);
    // Two appended and one inserted turn group 1 from 2 into 5, and the removal turns group 3 from
    // 4 into 3: three model changes, but one signal.
    groups.group(1)->appendRows({new QStandardItem, new QStandardItem});
    groups.group(1)->insertRow(0, new QStandardItem);
    groups.group(3)->removeRow(0);
    EXPECT_EQ(announced.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{1, 5, 3, 3}));
    // A rebuild announces at once.
    groups.tracker.onLayoutAboutToBeChanged();
    // Between the two layout calls the tracker holds no sizes, so nothing can be looked up in it
    // there.
    EXPECT_TRUE(groups.tracker.groupSizes().isEmpty());
    groups.tracker.onLayoutChanged();
    // Two more signals than before, without the event loop having run.
    EXPECT_EQ(announced.count(), 3);
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{1, 5, 3, 3}));
}

TEST(GroupTracker, ANewGroupArrivesEmptyAndGrowsWithItsItems)
{
    Groups groups({2, 2, 2});
    auto* fresh = new QStandardItem(QStringLiteral("New"));
    groups.model.insertRow(2, fresh);
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{2, 2, 0, 2}));
    // The group is already in the model, so its items arrive as an insertion below row 2, not as
    // part of the new group.
    fresh->appendRows({new QStandardItem, new QStandardItem, new QStandardItem});
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{2, 2, 3, 2}));
    groups.model.removeRows(0, 2);
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{3, 2}));
}

TEST(GroupTracker, AnItemMovedBetweenGroupsLeavesOneAndJoinsTheOther)
{
    Groups groups({3, 1, 2});
    // Only the tracker is told of the move; the model stays as it is, and its indexes merely name
    // the two groups.
    groups.tracker.onRowsMoved(groups.model.index(0, 0), 1, 1, groups.model.index(2, 0), 0);
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{2, 1, 3}));
    // Whole groups keep their order and land before the group at the row.
    groups.tracker.onRowsMoved(QModelIndex(), 0, 1, QModelIndex(), 3);
    // The target row counts as before the move: groups 0 and 1, sized 2 and 1, go to the end
    // behind the 3.
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{3, 2, 1}));
    groups.tracker.onRowsMoved(QModelIndex(), 2, 2, QModelIndex(), 0);
    EXPECT_EQ(groups.tracker.groupSizes(), (QList<int>{1, 3, 2}));
}

TEST(GroupTracker, FollowsRandomChangesOfAGroupedModel)
{
    Groups groups({3, 0, 5, 2});
    // The fixed seed gives the same sequence on every run, so a failing step can be reached again.
    std::mt19937 random(20261229);
    // Gives 0 to n - 1, and 0 when n is not positive. Callers pass a count plus one where the end
    // is a valid place to insert.
    auto pick = [&random](int n) { return n > 0 ? int(random() % unsigned(n)) : 0; };
    for (int step = 0; step < 400; ++step) {
        QStandardItemModel& model = groups.model;
        const int groupCount = model.rowCount();
        switch (pick(4)) {
        case 0:  // items into a group
            if (groupCount > 0) {
                QStandardItem* group = model.item(pick(groupCount));
                QList<QStandardItem*> rows;
                for (int i = 0, n = 1 + pick(3); i < n; ++i)
                    rows.append(new QStandardItem);
                group->insertRows(pick(group->rowCount() + 1), rows);
            }
            break;
        case 1:  // items out of a group
            if (groupCount > 0) {
                QStandardItem* group = model.item(pick(groupCount));
                if (group->rowCount() > 0) {
                    const int first = pick(group->rowCount());
                    // At most the rows left from first on: with 5 rows and first at 3, it removes
                    // 1 or 2.
                    group->removeRows(first, 1 + pick(group->rowCount() - first));
                }
            }
            break;
        case 2:  // a new, empty group
            model.insertRow(pick(groupCount + 1), new QStandardItem(QStringLiteral("new")));
            break;
        case 3:  // a group goes
            // The last group is kept, so later steps still have a group to work on.
            if (groupCount > 1)
                model.removeRow(pick(groupCount));
            break;
        }
        // Counted afresh from the model at each step, without running the event loop, and checked
        // at once so that the first wrong step is the one reported.
        QList<int> expected;
        for (int g = 0; g < model.rowCount(); ++g)
            expected.append(model.rowCount(model.index(g, 0)));
        ASSERT_EQ(groups.tracker.groupSizes(), expected) << "step " << step;
    }
}

TEST(GraphicsSpacerItem, TakesTheGeometryItIsGivenAndNeedsNoRoom)
{
    GraphicsSpacerItem spacer;
    EXPECT_EQ(spacer.boundingRect(), QRectF(0, 0, -1, -1));
    spacer.setGeometry(QRectF(10, 20, 30, 40));
    EXPECT_EQ(spacer.pos(), QPointF(10, 20));
    EXPECT_EQ(spacer.boundingRect(), QRectF(0, 0, 30, 40));
    // The spacer asks for no room even after it was given 30 x 40; its size comes from setGeometry
    // alone.
    EXPECT_EQ(spacer.effectiveSizeHint(Qt::PreferredSize), QSizeF(0, 0));
    // Owned by the spacer as its parent, and placed at its origin, so its scene position shows
    // whether children move along.
    auto* child = new QGraphicsRectItem(0, 0, 5, 5, &spacer);
    spacer.setGeometry(QRectF(50, 60, 30, 40));
    EXPECT_EQ(child->scenePos(), QPointF(50, 60));
}

}  // namespace
