/*
 * Checks when SidecarWriteQueue hands out queued items, with time passed in as milliseconds to
 * takeDue() instead of being waited for. Items go into numbered lanes, each with its own delay,
 * and come out through takeDue(), take() or takeAll(), which also remove them. The tests cover
 * merging of repeated additions, independent countdowns, the upper limit on postponement and
 * removal by item.
 */
#include "SidecarWriteQueue.h"

#include "MediaItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

VirtualMediaItem entryFor(const MediaItemPtr& item)
{
    return VirtualMediaItem(MediaList{item});
}

MediaItemPtr newItem()
{
    // A fresh id for each call keeps items apart, since the queue holds an id once.
    return std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::ImageItem);
}

// Ticks of one second until something is due; the number of ticks taken.
int secondsUntilDue(SidecarWriteQueue& queue, QList<VirtualMediaItem>* due = nullptr, int limit = 200)
{
    // Counts from this call, not from when the item was added, and removes what it finds. On -1
    // the caller's list keeps its earlier contents.
    for (int s = 1; s <= limit; ++s) {
        const QList<VirtualMediaItem> taken = queue.takeDue(1000);
        if (!taken.isEmpty()) {
            if (due)
                *due = taken;
            return s;
        }
    }
    return -1;
}

} // namespace

TEST(SidecarWriteQueue, ABurstIsWrittenOnceAfterTheLastChange)
{
    SidecarWriteQueue queue;
    queue.setInterval(0, 60000);
    queue.setInterval(1, 5000);
    const MediaItemPtr item = newItem();
    for (int i = 0; i < 10; ++i)
        queue.add(1, {entryFor(item)});
    // Ten additions of one item leave a single entry.
    EXPECT_EQ(queue.size(), 1);
    QList<VirtualMediaItem> due;
    EXPECT_EQ(secondsUntilDue(queue, &due), 5);
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due.first().item(), item);
    EXPECT_TRUE(queue.isEmpty());
}

TEST(SidecarWriteQueue, LanesCountDownApartAndAnItemInBothIsWrittenOnce)
{
    SidecarWriteQueue queue;
    queue.setInterval(0, 10000);
    queue.setInterval(1, 5000);
    const MediaItemPtr edited = newItem();
    const MediaItemPtr rated = newItem();
    queue.add(0, {entryFor(edited)});
    // These two ticks bring lane 0 from 10 s down to 8 s; after the 5 s that lane 1 needs, 3 s
    // remain for the edited item.
    queue.takeDue(1000);
    queue.takeDue(1000);
    // An addition to lane 1 does not restart lane 0.
    queue.add(1, {entryFor(rated)});
    QList<VirtualMediaItem> due;
    EXPECT_EQ(secondsUntilDue(queue, &due), 5);
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due.first().item(), rated);
    EXPECT_EQ(secondsUntilDue(queue, &due), 3);
    EXPECT_EQ(due.first().item(), edited);

    // Queued in lane 0 and then in lane 1: written with lane 1, not again.
    queue.add(0, {entryFor(edited)});
    queue.add(1, {entryFor(edited)});
    EXPECT_EQ(secondsUntilDue(queue, &due), 5);
    EXPECT_EQ(due.size(), 1);
    // 30 ticks outlast lane 0's 10 s delay, so a leftover entry there would have shown up.
    EXPECT_EQ(secondsUntilDue(queue, nullptr, 30), -1);
}

TEST(SidecarWriteQueue, SteadyEditingCannotPostponeAWriteBeyondTwiceTheDelay)
{
    SidecarWriteQueue queue;
    queue.setInterval(0, 5000);
    const MediaItemPtr first = newItem();
    queue.add(0, {entryFor(first)});
    int seconds = 0;
    QList<VirtualMediaItem> due;
    // The 60 s bound ends the loop even if additions could postpone the write forever. With a 5 s
    // delay the first batch must come between 5 and 10 s.
    while (due.isEmpty() && seconds < 60) {
        queue.add(0, {entryFor(newItem())}); // another edit every second
        due = queue.takeDue(1000);
        ++seconds;
    }
    EXPECT_LE(seconds, 10);
    EXPECT_GE(seconds, 5);
}

TEST(SidecarWriteQueue, CountdownsStandStillWhileEmptyAndTakeWorksById)
{
    SidecarWriteQueue queue;
    queue.setInterval(1, 3000);
    // Ten idle seconds exceed the 3 s delay, yet yield nothing.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(queue.takeDue(1000).isEmpty());
    const MediaItemPtr a = newItem();
    const MediaItemPtr b = newItem();
    queue.add(1, {entryFor(a), entryFor(b), entryFor(std::make_shared<MediaItem>())});
    EXPECT_EQ(queue.size(), 2); // the null id is never queued

    // The new item was never queued and is skipped; b stays behind for takeAll().
    const QList<VirtualMediaItem> taken = queue.take({a, newItem()});
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.first().item(), a);
    EXPECT_EQ(queue.takeAll().size(), 1);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(queue.takeDue(-1).isEmpty());
}
