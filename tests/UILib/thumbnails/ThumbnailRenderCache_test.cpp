// The pixel-bounded LRU of thumbnail pixmaps: replacement, recency, the prune
// down to 80 % of the maximum, and speculative entries evicted first.
#include "ThumbnailRenderCache.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QUuid>
#include <vector>

namespace {

// Only the dimensions matter to these tests, since an entry weighs width times height in pixels.
// The fill gives the pixmap defined content, which QPixmap's constructor leaves uninitialised.
QPixmap pixmap(int width, int height)
{
    QPixmap result(width, height);
    result.fill(Qt::red);
    return result;
}

// Tests insert these in index order, so id[0] starts as the least recently used entry and the last
// id as the most recent.
std::vector<QUuid> ids(int count)
{
    std::vector<QUuid> result;
    for (int i = 0; i < count; ++i)
        result.push_back(QUuid::createUuid());
    return result;
}

// This goes through find(), so a hit also moves the entry to the most recent place. Calling it
// before a prune changes what gets evicted; after the last prune it is a plain check.
bool has(ThumbnailRenderCache& cache, const QUuid& id)
{
    QPixmap found;
    bool fromData = false;
    return cache.find(id, found, fromData);
}

TEST(ThumbnailRenderCache, TellsItsPixelCountAsItChanges)
{
    ThumbnailRenderCache cache;
    cache.setMax(10000);
    std::vector<qint64> told;
    // A connection to a lambda without a context object runs directly inside the emit, so told is
    // complete as soon as each cache call returns.
    QObject::connect(&cache, &ThumbnailRenderCache::sizeChanged, [&](qint64 pixels) { told.push_back(pixels); });
    cache.insert(QUuid::createUuid(), pixmap(100, 50), false, false);
    cache.insert(QUuid::createUuid(), pixmap(100, 40), false, false);
    // 11,000 pixels over 10,000: the prune down to 8,000 takes the oldest.
    cache.insert(QUuid::createUuid(), pixmap(100, 20), false, false);
    cache.clear();
    // 100 x 50 gives 5000, and 100 x 40 brings it to 9000. The third insert reaches 11,000, loses
    // the oldest 5000 and reports 6000. The value is told once, after the prune, so 11,000 never
    // appears.
    EXPECT_EQ(told, (std::vector<qint64>{5000, 9000, 6000, 0}));
}

TEST(ThumbnailRenderCache, StoresAndReplacesByIdCountingPixels)
{
    ThumbnailRenderCache cache;
    const QUuid id = QUuid::createUuid();
    cache.insert(id, pixmap(1000, 1000), true, false);
    QPixmap found;
    bool fromData = false;
    ASSERT_TRUE(cache.find(id, found, fromData));
    EXPECT_EQ(found.size(), QSize(1000, 1000));
    EXPECT_TRUE(fromData);
    EXPECT_EQ(cache.size(), 1000000);
    EXPECT_EQ(cache.count(), 1);

    // Same id again: the old 1,000,000 pixels must be subtracted, giving 4,000,000 rather than
    // 5,000,000, and the from-data flag is replaced along with the pixmap.
    cache.insert(id, pixmap(2000, 2000), false, false);
    ASSERT_TRUE(cache.find(id, found, fromData));
    EXPECT_EQ(found.size(), QSize(2000, 2000));
    EXPECT_FALSE(fromData);
    EXPECT_EQ(cache.size(), 4000000);
    EXPECT_EQ(cache.count(), 1);

    // A miss must leave both output arguments alone, so they start at values that a reset to a
    // null pixmap or false would visibly change.
    QPixmap untouched = pixmap(3, 3);
    bool flag = true;
    EXPECT_FALSE(cache.find(QUuid::createUuid(), untouched, flag));
    EXPECT_EQ(untouched.size(), QSize(3, 3));
    EXPECT_TRUE(flag);

    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_FALSE(has(cache, id));
    // Clearing drops the entries but keeps the limit.
    EXPECT_EQ(cache.max(), ThumbnailRenderCache::DefaultMax);
}

TEST(ThumbnailRenderCache, AFullCacheIsNotPrunedUntilItIsAboveItsMaximum)
{
    ThumbnailRenderCache cache;
    cache.setMax(8000000);
    const auto id = ids(2);
    cache.insert(id[0], pixmap(2000, 2000), false, false);
    cache.insert(id[1], pixmap(2000, 2000), false, false);
    // 8,000,000 is not above 8,000,000: both stay.
    EXPECT_EQ(cache.count(), 2);
    // An explicit prune goes to 6,400,000: the older entry goes.
    cache.prune();
    // Whole entries are evicted, so the result can land well under the target: 8,000,000 less one
    // entry is 4,000,000.
    EXPECT_EQ(cache.size(), 4000000);
    EXPECT_FALSE(has(cache, id[0]));
    EXPECT_TRUE(has(cache, id[1]));
}

TEST(ThumbnailRenderCache, AFindMakesAnEntryTheMostRecentlyUsed)
{
    ThumbnailRenderCache cache;
    cache.setMax(12000000);
    const auto id = ids(3);  // P, Q, R
    for (const QUuid& each : id)
        cache.insert(each, pixmap(2000, 2000), false, false);
    // This lookup is the step under test: it changes the eviction order from P, Q, R to Q, R, P.
    ASSERT_TRUE(has(cache, id[0]));
    // 12 M down to at most 9.6 M: one 4 M entry goes, the least recent, Q.
    cache.prune();
    EXPECT_EQ(cache.size(), 8000000);
    EXPECT_TRUE(has(cache, id[0]));
    EXPECT_FALSE(has(cache, id[1]));
    EXPECT_TRUE(has(cache, id[2]));
}

TEST(ThumbnailRenderCache, PruningEvictsTheLeastRecentlyFoundFirst)
{
    ThumbnailRenderCache cache;
    cache.setMax(10000000);
    const auto id = ids(10);
    for (const QUuid& each : id)
        cache.insert(each, pixmap(1000, 1000), false, false);
    // Entry 3 is skipped because even checking for it would count as a use.
    for (int i = 0; i < 10; ++i) {
        if (i != 3) {
            ASSERT_TRUE(has(cache, id[i]));
        }
    }
    // Recency now runs 3, 0, 1, 2, 4, ... 9; 10 M down to 8 M drops 3 and 0.
    cache.prune();
    // Eviction stops once the size is at the target, so exactly 8 M stays.
    EXPECT_EQ(cache.count(), 8);
    EXPECT_FALSE(has(cache, id[3]));
    EXPECT_FALSE(has(cache, id[0]));
    for (int i : {1, 2, 4, 5, 6, 7, 8, 9})
        EXPECT_TRUE(has(cache, id[i])) << i;
}

TEST(ThumbnailRenderCache, SpeculativeEntriesAreEvictedBeforeVisibleOnes)
{
    ThumbnailRenderCache cache;
    cache.setMax(10000000);
    const auto visible = ids(8);
    for (const QUuid& each : visible)
        cache.insert(each, pixmap(1000, 1000), false, false);
    // Re-inserting the oldest makes it the most recent.
    cache.insert(visible[0], pixmap(1000, 1000), false, false);
    // Inserted last, these are the most recent entries; by recency alone the prune would take
    // visible[1] and visible[2] instead.
    const auto speculative = ids(2);
    for (const QUuid& each : speculative)
        cache.insert(each, pixmap(1000, 1000), false, true);
    // The re-insert added no pixels, and 10 M is not above the maximum, so nothing has been
    // evicted yet.
    ASSERT_EQ(cache.size(), 10000000);
    cache.prune();
    EXPECT_EQ(cache.count(), 8);
    for (const QUuid& each : speculative)
        EXPECT_FALSE(has(cache, each));
    for (const QUuid& each : visible)
        EXPECT_TRUE(has(cache, each));
}

TEST(ThumbnailRenderCache, OneInsertPastTheMaximumPrunesToEightyPercent)
{
    ThumbnailRenderCache cache;
    // Five entries fill this exactly; the sixth insert triggers the prune without an explicit
    // call.
    cache.setMax(5000000);
    const auto id = ids(6);
    for (const QUuid& each : id)
        cache.insert(each, pixmap(1000, 1000), false, false);
    // 6 M above 5 M: evicted down to at most 4 M, the two oldest first.
    EXPECT_EQ(cache.size(), 4000000);
    EXPECT_FALSE(has(cache, id[0]));
    EXPECT_FALSE(has(cache, id[1]));
    EXPECT_TRUE(has(cache, id[2]));
}

TEST(ThumbnailRenderCache, ZeroLeavesTheMaximumAndALowerOnePrunesAtOnce)
{
    ThumbnailRenderCache cache;
    const auto id = ids(4);
    for (const QUuid& each : id)
        cache.insert(each, pixmap(1000, 1000), false, false);
    // Zero is ignored rather than taken as a limit that would empty the cache.
    cache.setMax(0);
    EXPECT_EQ(cache.max(), ThumbnailRenderCache::DefaultMax);
    EXPECT_EQ(cache.count(), 4);
    // Below 4 M: down to 0.8 × 2.5 M = 2 M.
    cache.setMax(2500000);
    // Lowering the limit prunes by itself: 4 M is above 2.5 M, so the two oldest entries go.
    EXPECT_EQ(cache.size(), 2000000);
    EXPECT_TRUE(has(cache, id[3]));
    EXPECT_FALSE(has(cache, id[1]));
}

}  // namespace
