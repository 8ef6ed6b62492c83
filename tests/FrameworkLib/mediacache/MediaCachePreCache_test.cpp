/*
 * Drives pre-caching from a wish list to its signals. A test hands entries to setPreCacheQueue,
 * the cache works through them with its own jobs, and signal spies record whether the work
 * finished or was interrupted. The spies must exist before the queue is set, or early signals
 * would be missed.
 */
#include "MediaCacheFixture.h"

#include "PreCacheQueue.h"

#include <QSignalSpy>

namespace {

class MediaCachePreCacheTest : public MediaCacheFixture
{
protected:
    void SetUp() override
    {
        // A QSignalSpy can only record an argument whose type the meta-object system knows.
        qRegisterMetaType<QList<QUuid>>("QList<QUuid>");
        makeCache(2, 2);
    }

    PreCacheEntry wish(const std::shared_ptr<ImageMediaItem>& item)
    {
        PreCacheEntry entry;
        entry.item = item;
        entry.fullImageScaled = IntRect(0, 0, 600, 400);
        entry.desiredArea = entry.fullImageScaled;
        return entry;
    }
};

TEST_F(MediaCachePreCacheTest, AWishListIsAdmittedThenRenderedByTheCachesOwnJobs)
{
    QSignalSpy done(cache.get(), &MediaCache::preCacheJobDone);
    QSignalSpy doneForItem(cache.get(), &MediaCache::preCacheJobDoneForItem);
    const auto a = makeItem(QStringLiteral("a.jpg"));
    const auto b = makeItem(QStringLiteral("b.jpg"));
    cache->setPreCacheQueue({wish(a), wish(b)});
    // Positions count from zero, so the second wish has 1; the fallback -1 would mean b is not
    // queued.
    EXPECT_EQ(cache->preCacheOrder().value(b->id(), -1), 1);
    ASSERT_TRUE(waitFor([&] { return done.count() >= 1; }));

    EXPECT_EQ(doneForItem.count(), 2);
    const QList<QUuid> items = done.takeLast().at(0).value<QList<QUuid>>();
    EXPECT_TRUE(items.contains(a->id()));
    EXPECT_TRUE(items.contains(b->id()));
    EXPECT_TRUE(cache->preCacheQueue()->readyList().isEmpty());
    EXPECT_FALSE(cache->preCacheQueue()->makeSpaceInFlight());
    // Nothing of the cache's own reached the test's client.
    EXPECT_TRUE(client.results.isEmpty());
}

TEST_F(MediaCachePreCacheTest, InvalidatingAnItemInterruptsPreCaching)
{
    QSignalSpy interrupted(cache.get(), &MediaCache::preCacheJobInterrupted);
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    FileSpec spec;
    // The gate holds back the read of a.jpg, so pre-caching cannot finish before invalidate
    // interrupts it.
    spec.gate = gate;
    const auto a = makeItem(QStringLiteral("a.jpg"), spec);
    cache->setPreCacheQueue({wish(a)});
    cache->invalidate(*a);
    EXPECT_EQ(interrupted.count(), 1);
    EXPECT_TRUE(cache->preCacheQueue()->queue().isEmpty());
    gate->release();
    cache->invalidate(*a);  // idle: nothing to report
    EXPECT_EQ(interrupted.count(), 1);
}

}  // namespace
