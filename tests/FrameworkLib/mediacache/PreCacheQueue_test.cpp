/*
 * Drives PreCacheQueue through a fake server whose hooks record calls and return flags set by the
 * test. A list of wishes first waits in queue() while a request for space is made; when that
 * request finishes, the wishes move to readyList(), from which takeNextReady() hands them out one
 * at a time. No real job runs: the tests play the server and call requestFinished() themselves,
 * with the id for making space or with an item's id. They check the order, the cancellations, the
 * signals and what fits the budget.
 */
#include "PreCacheQueue.h"

#include "BFImageBufferMetaType.h"
#include "ImageCacheLane.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The recorded calls are plain members, so a test can change shuttingDown or jobRunning between
// two calls and the hooks report the new value at once.
class PreCacheQueueTest : public ::testing::Test
{
protected:
    PreCacheQueueTest()
    {
        // QSignalSpy stores signal arguments as QVariant, so the list type has to be registered
        // before a spy records it.
        qRegisterMetaType<QList<QUuid>>("QList<QUuid>");
        for (int i = 0; i < 6; ++i)
            items.append(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(4000, 3000)));
    }

    PreCacheQueue::Server server()
    {
        PreCacheQueue::Server s;
        s.shuttingDown = [this] { return shuttingDown; };
        // Ignores the id and answers from the queue's own state, as if a space request stayed
        // pending until the test finishes it. The lambda reads queue when called, not while
        // server() is building it.
        s.isRequestPending = [this](const QVariant&) { return queue.makeSpaceInFlight(); };
        // Records the id and does nothing else: the cancelled request is not reported back as
        // finished.
        s.cancelRequest = [this](const QVariant& id) { cancelled.append(id); };
        s.cancelRequestsExcept = [this](const QList<QVariant>& keep) { kept.append(keep); };
        s.queueMakeSpace = [this] { ++makeSpaceQueued; };
        s.startProcessing = [this] { ++processingStarts; };
        s.preCacheJobRunning = [this] { return jobRunning; };
        return s;
    }

    // The desired area is the whole scaled image, so the wishes differ in just their item and
    // keepRequest.
    PreCacheEntry wish(int i, bool keepRequest = false)
    {
        PreCacheEntry entry;
        entry.item = items.at(i);
        entry.keepRequest = keepRequest;
        entry.fullImageScaled = IntRect(0, 0, 2048, 1536);
        entry.desiredArea = entry.fullImageScaled;
        return entry;
    }

    QList<QUuid> idsOf(const QList<PreCacheEntry>& list)
    {
        QList<QUuid> ids;
        for (const PreCacheEntry& e : list)
            ids.append(e.itemId());
        return ids;
    }

    QList<std::shared_ptr<ImageMediaItem>> items;
    bool shuttingDown = false;
    bool jobRunning = false;
    QList<QVariant> cancelled;
    QList<QList<QVariant>> kept;
    int makeSpaceQueued = 0;
    int processingStarts = 0;
    // Declared last on purpose: the hooks refer to the members above, which must exist before the
    // queue is built and outlive it when the fixture is destroyed.
    PreCacheQueue queue{server()};
};

TEST_F(PreCacheQueueTest, ListsAreAdmittedInOrderAndTheNewestWins)
{
    queue.setPreCacheQueue({});
    EXPECT_EQ(makeSpaceQueued, 0);  // an empty list queues nothing

    // Item 0 stands at positions 0 and 2 and item 1 at position 1, so the order table holds 2 and
    // 1.
    queue.setPreCacheQueue({wish(0), wish(1), wish(0)});
    EXPECT_EQ(makeSpaceQueued, 1);
    EXPECT_EQ(queue.orderTable().value(items[0]->id()), 2);  // the later position counts
    EXPECT_EQ(queue.orderTable().value(items[1]->id()), 1);

    // A new list while space is being made: that request is cancelled and
    // the new list gets its own; nothing of it is lost.
    queue.setPreCacheQueue({wish(3), wish(2), wish(4)});
    EXPECT_TRUE(cancelled.contains(PreCacheQueue::makeSpaceId()));
    EXPECT_EQ(makeSpaceQueued, 2);
    // Reports the space request as finished; this is the step that moves the waiting list to the
    // ready list.
    queue.requestFinished(QVariant(), PreCacheQueue::makeSpaceId());
    EXPECT_EQ(idsOf(queue.readyList()), (QList<QUuid>{items[3]->id(), items[2]->id(), items[4]->id()}));
    EXPECT_TRUE(queue.queue().isEmpty());

    PreCacheEntry next;
    QList<QUuid> taken;
    // takeNextReady() returns false once nothing is left, which ends the loop; until then it fills
    // next and removes that entry.
    while (queue.takeNextReady(next))
        taken.append(next.itemId());
    EXPECT_EQ(taken, (QList<QUuid>{items[3]->id(), items[2]->id(), items[4]->id()}));

    shuttingDown = true;
    // During shutdown the list is dropped without a request for space, so the count stays at 2.
    queue.setPreCacheQueue({wish(5)});
    EXPECT_EQ(makeSpaceQueued, 2);
}

TEST_F(PreCacheQueueTest, OnlyRequestsOfKeptItemsSurviveAListChange)
{
    queue.setPreCacheQueue({wish(0, true), wish(1), wish(2, true)});
    ASSERT_EQ(kept.size(), 1);
    // The ids to keep are handed over in list order, without item 1, whose keepRequest is false.
    EXPECT_EQ(kept[0], (QList<QVariant>{QVariant(items[0]->id()), QVariant(items[2]->id())}));
    queue.setPreCacheQueue({wish(1)});
    EXPECT_TRUE(kept.last().isEmpty());  // an empty keep list cancels no per-item request
}

TEST_F(PreCacheQueueTest, DoneIsReportedWhenTheLastJobEnds)
{
    QSignalSpy done(&queue, &PreCacheQueue::preCacheJobDone);
    QSignalSpy doneForItem(&queue, &PreCacheQueue::preCacheJobDoneForItem);
    queue.setPreCacheQueue({wish(0), wish(1)});
    queue.requestFinished(QVariant(), PreCacheQueue::makeSpaceId());
    PreCacheEntry next;
    queue.takeNextReady(next);
    // The last argument marks the raster as made from a thumbnail; the queue passes that mark on
    // as the second argument of preCacheJobDoneForItem.
    auto fromThumbnail = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 4, 4), 1, true);
    queue.requestFinished(QVariant::fromValue(fromThumbnail), QVariant(items[0]->id()));
    EXPECT_EQ(done.count(), 0);  // more is ready
    ASSERT_EQ(doneForItem.count(), 1);
    EXPECT_TRUE(doneForItem.at(0).at(1).toBool());

    queue.takeNextReady(next);
    jobRunning = true;
    // An empty QVariant stands for a job without a raster. The item is still reported, with the
    // thumbnail mark false.
    queue.requestFinished(QVariant(), QVariant(items[1]->id()));  // a failed job counts as done
    EXPECT_EQ(done.count(), 0);  // another pre-cache job still runs
    EXPECT_FALSE(doneForItem.at(1).at(1).toBool());

    // A later list: done reports every item so far, each once.
    queue.setPreCacheQueue({wish(2)});
    queue.requestFinished(QVariant(), PreCacheQueue::makeSpaceId());
    queue.takeNextReady(next);
    // With nothing ready and no job running, the next finish meets both conditions for
    // preCacheJobDone. The two earlier finishes each missed one: first an entry was still ready,
    // then a job was running.
    jobRunning = false;
    queue.requestFinished(QVariant(), QVariant(items[2]->id()));
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<QList<QUuid>>(),
              (QList<QUuid>{items[0]->id(), items[1]->id(), items[2]->id()}));
}

TEST_F(PreCacheQueueTest, InterruptEmptiesEverythingOnce)
{
    QSignalSpy interrupted(&queue, &PreCacheQueue::preCacheJobInterrupted);
    queue.interruptPreCaching(items[0]->id());
    EXPECT_EQ(interrupted.count(), 0);  // idle
    queue.setPreCacheQueue({wish(0), wish(1)});
    queue.requestFinished(QVariant(), PreCacheQueue::makeSpaceId());
    // The first list has been admitted and this one still waits for space, so the interrupt
    // arrives with a space request under way and must leave both lists empty.
    queue.setPreCacheQueue({wish(2)});
    queue.interruptPreCaching(items[3]->id());
    EXPECT_EQ(interrupted.count(), 1);
    EXPECT_TRUE(queue.readyList().isEmpty());
    EXPECT_TRUE(queue.queue().isEmpty());
    // The item passed to the interrupt has its own request cancelled, even though it was in
    // neither list.
    EXPECT_TRUE(cancelled.contains(QVariant(items[3]->id())));
}

TEST_F(PreCacheQueueTest, MakeSpaceAdmitsWhatFitsTheBudget)
{
    // The budget below holds a plain pointer to this lane, so the lane has to outlive it.
    ImageCacheLane source(QStringLiteral("SourceLane"));
    // Item 1's preview is already held: it needs no room.
    auto held = std::make_shared<ImageCacheEntry>();
    held->setRaster(std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 64, 64), 1));
    source.insert(items[1]->id(), QStringLiteral("Preview"), held);

    CacheBudget budget;
    budget.lanes = {&source};
    // Room for three pending items. Items 0 and 2 take two shares, and the held raster uses part
    // of the third, so less than a full share is left for item 3.
    budget.capacity = [] { return uint64_t(PreCacheQueue::kPendingItemBytes) * 3; };
    queue.setPreCacheQueue({wish(0), wish(1), wish(2), wish(3), wish(4)});
    // Called directly, without finishing the request, so the result is read from queue() and not
    // from readyList().
    queue.makeSpace(budget, source, nullptr);
    // Wishes 0 and 2 fit beside the held entry; 3 and 4, further back, do not.
    EXPECT_EQ(idsOf(queue.queue()), (QList<QUuid>{items[0]->id(), items[1]->id(), items[2]->id()}));
}

}  // namespace
