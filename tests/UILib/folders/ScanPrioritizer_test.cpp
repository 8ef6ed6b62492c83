// The scan prioritiser over a thumbnail view stand-in and a real item model:
// what goes to the scanner, in which order, how often, and what it gives up.
#include "ImageMediaItem.h"
#include "ScanPrioritizer.h"
#include "ScanPriorityView.h"

#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

MediaItemPtr item(bool filled = false)
{
    auto made = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(60, 40));
    made->setFilled(filled);
    return made;
}

struct FakeView : ScanPriorityView
{
    MediaList visibleItems() const override { return visible; }
    MediaList nextPageItems() const override { return nextPage; }
    MediaList visible;
    MediaList nextPage;
};

class ScanPrioritizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prioritizer.setHotSetSink([this](const MediaList& items) {
            sent.append(items);
        });
    }

    QModelIndex requestRow(const MediaItemPtr& requested)
    {
        auto* row = new QStandardItem;
        row->setData(QVariant::fromValue(requested), 257);
        model.appendRow(row);
        return model.index(model.rowCount() - 1, 0);
    }

    QStandardItemModel model;
    ScanPrioritizer prioritizer{&model};
    FakeView view;
    QList<MediaList> sent;

};

TEST_F(ScanPrioritizerTest, RequestsComeFirstThenTheScreenThenTheNextPageOnlyUnreadAndOnce)
{
    const MediaItemPtr a = item(), b = item(), read = item(true), c = item(), d = item();
    view.visible = {a, read, b};
    view.nextPage = {c, a};
    const QModelIndex requested = requestRow(d);
    prioritizer.prioritizeForScanning(requested);
    prioritizer.prioritizeForScanning(requested);
    prioritizer.prioritizeForScanning(QModelIndex());
    // Without a view nothing runs; the request waits for one.
    QTest::qWait(600);
    EXPECT_TRUE(sent.isEmpty());
    prioritizer.setView(&view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.isEmpty(); }, 2000));
    EXPECT_EQ(sent.first(), (MediaList{d, a, b, c}));

    // Once read, a request is done; with nothing unread nothing is sent.
    d->setFilled(true);
    for (const MediaItemPtr& shown : {a, b, c})
        shown->setFilled(true);
    sent.clear();
    prioritizer.batchAdjustPriority();
    QTest::qWait(700);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(prioritizer.pendingRequests().isEmpty());
}

TEST_F(ScanPrioritizerTest, ABurstOfTriggersGivesOneHandOverAnIntervalAfterItsFirst)
{
    view.visible = {item()};
    prioritizer.setView(&view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 1; }, 2000));
    sent.clear();
    // Later triggers fold into the first one's run: the countdown is never
    // started again.
    prioritizer.batchAdjustPriority();
    const int first = prioritizer.timer()->remainingTime();
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(5);
        prioritizer.batchAdjustPriority();
        EXPECT_LT(prioritizer.timer()->remainingTime(), first);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.isEmpty(); }, 2000));
    QTest::qWait(600);
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(ScanPrioritizerTest, AnItemThatNeverGetsReadIsGivenUpAndTheHotSetHasACap)
{
    prioritizer.timer()->setInterval(1);
    const MediaItemPtr unreadable = item();
    prioritizer.setView(&view);
    prioritizer.prioritizeForScanning(requestRow(unreadable));
    int runs = 0;
    for (int i = 0; i < 30; ++i) {
        sent.clear();
        prioritizer.batchAdjustPriority();
        QTest::qWait(10);
        runs += sent.size();
    }
    EXPECT_EQ(runs, ScanPrioritizer::kMaximumRequestRuns);
    EXPECT_TRUE(prioritizer.pendingRequests().isEmpty());

    // A fling over a big grid hands over no more than the cap.
    for (int i = 0; i < 500; ++i)
        view.visible << item();
    sent.clear();
    prioritizer.batchAdjustPriority();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.isEmpty(); }, 1000));
    EXPECT_EQ(sent.first().size(), ScanPrioritizer::kMaximumHotItems);
    EXPECT_EQ(sent.first().first(), view.visible.first());
}

} // namespace
