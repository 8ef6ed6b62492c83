#include "BrowserTestItems.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsUpdaterPrivate.h"
#include "SimpleMediaItemsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Tester = QAbstractItemModelTester;

TEST(LiteMediaItemsModel, ShowsThePoolsItemsInArrivalOrderAndFollowsItsAdditions)
{
    MediaItemsPool facade(QStringLiteral("LiteTest"));
    ASSERT_TRUE(facade.pool());
    const MediaItemPtr first = browserItem("/lite/1.jpg");
    const MediaItemPtr second = browserItem("/lite/2.jpg");
    facade.pool()->addVirtualCopies(nullptr, { first, second });
    deliverQueuedEvents();

    LiteMediaItemsModel model;
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    const int start = model.rowCount();
    ASSERT_GE(start, 2);
    EXPECT_EQ(model.totalMediaItemsCount(), start);
    EXPECT_EQ(model.mediaItem(model.index(start - 2, 0)), first);
    EXPECT_EQ(model.mediaItem(model.index(start - 1, 0)), second);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.index(1, 0, model.index(0, 0)), model.index(1, 0));
    EXPECT_FALSE(model.acceptsItemsWatcher(&model));

    const MediaItemPtr third = browserItem("/lite/3.jpg");
    facade.pool()->addVirtualCopies(nullptr, { third });
    deliverQueuedEvents();
    ASSERT_EQ(model.rowCount(), start + 1);
    EXPECT_EQ(model.mediaItem(model.index(start, 0)), third);

    // An item the pool drops leaves its row: no command may act on it.
    AbstractMediaItemHandler::notifyBatch(9, { second }, AbstractMediaItemHandler::ItemsRemoved);
    deliverQueuedEvents();
    EXPECT_EQ(model.rowCount(), start);
    EXPECT_FALSE(model.indexOfMediaItem(second).isValid());
    EXPECT_EQ(model.totalMediaItemsCount(), start);
}

TEST(LiteMediaItemsModel, ChangesOfShownItemsAreAnnouncedOnceTheValuesAreStored)
{
    SimpleMediaItemsModel model;
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    const MediaItemPtr a = browserItem("/s/a.jpg");
    const MediaItemPtr b = browserItem("/s/b.jpg");
    const MediaItemPtr hidden = browserItem("/s/hidden.jpg");
    model.appendMediaItem(a);
    model.insertMediaItemAtRow(0, b);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.mediaItem(model.index(0, 0)), b);

    struct Seen { int row; int rating; QVector<int> roles; };
    QVector<Seen> seen;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& index, const QModelIndex&, const QVector<int>& roles) {
                         seen.append({ index.row(), model.mediaItem(index)->starRating(), roles });
                     });
    for (const MediaItemPtr& item : { a, hidden, b })
        MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_StarRating, 4);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).row, 1);
    EXPECT_EQ(seen.at(1).row, 0);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.rating, 4);
        EXPECT_EQ(s.roles, (QVector<int> { MediaItemsModel::StarRatingRole }));
    }
}

TEST(LiteMediaItemsModel, LookupsByIdAndByIdentityDiffer)
{
    SimpleMediaItemsModel model;
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    const MediaItemPtr item = browserItem("/s/a.jpg");
    model.appendMediaItem(item);
    model.appendMediaItem(item);
    // A second arrival of the same item keeps one row.
    model.addMediaItems({ item });
    EXPECT_EQ(model.rowCount(), 2);
    const MediaItemPtr sameId = item->clone();
    EXPECT_EQ(model.indexForUuid(item->id()).row(), 0);
    EXPECT_EQ(model.indexForMediaItem(sameId).row(), 0);
    EXPECT_FALSE(model.indexOfMediaItem(sameId).isValid());
    EXPECT_EQ(model.indexOfMediaItem(item).row(), 0);
    QSignalSpy total(&model, &MediaItemsModel::totalMediaItemsCountChanged);
    model.removeMediaItemAt(QModelIndex());
    EXPECT_EQ(total.count(), 0);
    model.removeMediaItemAt(model.index(1, 0));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.totalMediaItemsCount(), 1);
    EXPECT_TRUE(model.mediaItem(QModelIndex())->isNull());
}

} // namespace
