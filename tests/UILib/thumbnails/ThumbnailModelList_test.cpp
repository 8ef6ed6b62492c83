// The thumbnails of a view in display order: flat positions of grouped
// indexes, block moves, batches, the current item and the selection flags.
#include "GroupTracker.h"
#include "GroupedItems.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <memory>
#include <vector>

namespace {

// Fills a one-column item model with the letters from P on, wraps each row in a thumbnail model
// and lists them, so that a test can read the list's order as a word. The fixture owns the
// thumbnail models and the list holds bare pointers to them; the list is declared last and so is
// destroyed first. Tests change the list and check positions together with the number of signals,
// since a call without effect is often expected to stay silent.
struct Listed
{
    explicit Listed(int count)
    {
        for (int i = 0; i < count; ++i) {
            items.appendRow(new QStandardItem(QString(QChar('P' + i))));
            // The vector may move its unique_ptrs as it grows, but the models stay put, so the
            // pointers given to the list remain valid.
            models.push_back(std::make_unique<ThumbnailModel>(QPersistentModelIndex(items.index(i, 0))));
            list.insert(i, models.back().get());
        }
    }

    QString order() const
    {
        QString text;
        for (int i = 0; i < list.count(); ++i)
            text += list.at(i)->persistentIndex().data().toString();
        return text;
    }

    QStandardItemModel items;
    std::vector<std::unique_ptr<ThumbnailModel>> models;
    ThumbnailModelList list;
};

TEST(ThumbnailModelList, MovesABlockToWhereItsFirstEntryLands)
{
    // The target counts in the list after the block is taken out. Moving QR to 3 leaves PST and
    // puts Q at index 3; moving ST to 1 leaves PQR and puts S at index 1. Both give PSTQR.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{1, 3}, {3, 1}}) {
        Listed listed(5);
        ASSERT_EQ(listed.order(), QStringLiteral("PQRST"));
        QSignalSpy moved(&listed.list, &ThumbnailModelList::moved);
        listed.list.move(from, to, 2);
        EXPECT_EQ(listed.order(), QStringLiteral("PSTQR")) << from << "->" << to;
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved.at(0), (QList<QVariant>{from, to, 2}));
    }
}

TEST(ThumbnailModelList, OutOfRangeIsNullAndGroupedPositionsCountEarlierGroups)
{
    Listed listed(5);
    EXPECT_EQ(listed.list.at(-1), nullptr);
    EXPECT_EQ(listed.list.at(5), nullptr);
    EXPECT_EQ(listed.list.modelForIndex(QModelIndex()), nullptr);
    EXPECT_EQ(listed.list.positionOf(QModelIndex()), -1);

    QStandardItemModel grouped;
    fillGroups(grouped, {3, 2});
    GroupTracker tracker;
    tracker.setModel(&grouped);
    tracker.onModelReset();
    listed.list.setGroupTracker(&tracker);
    // The second child of the second group: three items of the first group come before it, so its
    // position is 3 + 1 = 4.
    const QModelIndex secondOfSecond = grouped.index(1, 0, grouped.index(1, 0));
    EXPECT_EQ(listed.list.positionOf(secondOfSecond), 4);
    // The listed thumbnails belong to the flat model, so the lookup must go by position and not by
    // comparing indexes.
    EXPECT_EQ(listed.list.modelForIndex(secondOfSecond), listed.list.at(4));
}

TEST(ThumbnailModelList, BatchesDoNotNestAndClearKeepsTheCurrentModel)
{
    Listed listed(3);
    QSignalSpy begun(&listed.list, &ThumbnailModelList::batchBegun);
    QSignalSpy finalized(&listed.list, &ThumbnailModelList::batchFinalized);
    listed.list.endBatch();
    listed.list.beginBatch();
    // The second begin is ignored, so the first end closes the batch. The end before any begin and
    // the surplus one after emit nothing.
    listed.list.beginBatch();
    EXPECT_TRUE(listed.list.isInBatch());
    listed.list.endBatch();
    listed.list.endBatch();
    EXPECT_EQ(begun.count(), 1);
    EXPECT_EQ(finalized.count(), 1);

    listed.list.setCurrent(1);
    QSignalSpy cleared(&listed.list, &ThumbnailModelList::cleared);
    listed.list.clear();
    EXPECT_EQ(listed.list.count(), 0);
    EXPECT_EQ(listed.list.current(), listed.models.at(1).get());
    // Clearing an already empty list still emits the signal.
    listed.list.clear();
    EXPECT_EQ(cleared.count(), 2);
}

TEST(ThumbnailModelList, TheCurrentModelIsSetOnceAndForgottenWhenItGoes)
{
    Listed listed(3);
    QSignalSpy current(&listed.list, &ThumbnailModelList::currentChanged);
    listed.list.clearCurrent();
    // Clearing when nothing is current and setting a position past the end are both silent.
    listed.list.setCurrent(7);
    EXPECT_EQ(current.count(), 0);
    listed.list.setCurrent(1);
    listed.list.setCurrent(1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(listed.list.currentPosition(), 1);
    listed.list.setCurrent(2);
    EXPECT_FALSE(listed.models.at(1)->isCurrent());
    EXPECT_TRUE(listed.models.at(2)->isCurrent());
    // The list does not own the model, so it is removed here before the fixture destroys it. The
    // two steps together add one signal, with position -1, to the two from setting 1 and 2.
    listed.list.removeAt(2);
    listed.models.at(2).reset();
    EXPECT_EQ(listed.list.current(), nullptr);
    EXPECT_EQ(current.count(), 3);
    EXPECT_EQ(current.last().at(0).toInt(), -1);
}

TEST(ThumbnailModelList, ASelectedAndDeselectedPositionEndsSelected)
{
    Listed listed(4);
    QSignalSpy changed(&listed.list, &ThumbnailModelList::selectionChanged);
    listed.list.updateSelection({0, 3}, {});
    // Position 2 is in both lists and ends selected, 0 is dropped and 3 stays from the first call.
    listed.list.updateSelection({2}, {2, 0});
    EXPECT_EQ(listed.list.selectedPositions(), (QList<int>{2, 3}));
    EXPECT_EQ(changed.count(), 2);
}

TEST(ThumbnailModelList, SortFollowsTheModelsNewOrder)
{
    Listed listed(5);
    QSignalSpy sorted(&listed.list, &ThumbnailModelList::sorted);
    // Qt keeps the persistent indexes on their items through the sort, but the list holds its own
    // order until its sort is called.
    listed.items.sort(0, Qt::DescendingOrder);
    listed.list.sort();
    EXPECT_EQ(listed.order(), QStringLiteral("TSRQP"));
    EXPECT_EQ(sorted.count(), 1);
    QList<QModelIndex> indexes{listed.items.index(4, 0), listed.items.index(0, 0), listed.items.index(2, 0)};
    listed.list.sortByPosition(indexes);
    EXPECT_EQ(indexes, (QList<QModelIndex>{listed.items.index(0, 0), listed.items.index(2, 0), listed.items.index(4, 0)}));
}

}  // namespace
