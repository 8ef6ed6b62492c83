/*
 * Fills cache lanes with synthetic rasters and checks which entries pruning compresses, drops or
 * leaves alone. The fixture's three lanes are bundled with a capacity and two live callbacks into
 * a CacheBudget, which is then given to PruneCache, CacheRanking or SlowCompressorThread. Because
 * totals and record sizes are all that is read back, the tests tell an entry with a raster from a
 * compressed one by comparing its size with 1 MiB.
 */
#include "CacheRanking.h"
#include "ImageCacheLane.h"
#include "PruneCache.h"
#include "SlowCompressorThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

constexpr uint64_t MiB = 1048576;

// A smooth 16-bit raster (so compression pays) of about the given size.
BFImageBufferPtr rasterOfBytes(uint64_t bytes)
{
    const int width = 512;
    // A row takes 512 * 3 channels * 2 bytes = 3072 bytes, hence width * 6. The division rounds
    // down: 1 MiB gives 341 rows or 1047552 bytes, just under the size asked for. Tiny requests
    // still get one row.
    const int height = std::max<int>(1, int(bytes / (width * 6)));
    auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, width, height), 2);
    raster->maxValue = 32768;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(*raster, x, y, c) = uint16_t(16000 + 8000 * std::sin(x * 0.01 + y * 0.02 + c));
    return raster;
}

ImageCacheEntryPtr entryOf(const BFImageBufferPtr& raster)
{
    auto entry = std::make_shared<ImageCacheEntry>();
    entry->frameRect = raster->area;
    entry->setRaster(raster);
    return entry;
}

class CacheRankingTest : public ::testing::Test
{
protected:
    // The capacity is copied into its callback, but order and brushActive are read through this at
    // each call, so a budget sees later changes and must not outlive the fixture. The flag is
    // atomic since a budget also goes to the compressor's thread.
    CacheBudget budget(uint64_t capacity)
    {
        CacheBudget b;
        b.lanes = {&rendered, &source, &active};
        b.activeItemLane = &active;
        b.capacity = [capacity] { return capacity; };
        b.preCacheOrder = [this] { return order; };
        b.skipActiveItemLane = [this] { return brushActive.load(); };
        return b;
    }

    // count entries of equal size and use, so that all score the same.
    void fill(ImageCacheLane& lane, int count, uint64_t bytes)
    {
        for (int i = 0; i < count; ++i) {
            ImageCacheEntryPtr entry = entryOf(rasterOfBytes(bytes));
            lane.insert(QUuid::createUuid(), QStringLiteral("Preview"), entry);
            // Twenty minutes back is long enough for recent use to add nothing to the score, as
            // ScoreTerms shows.
            entry->lastUsed = ImageCacheEntry::clockNow() - 20 * 60000;
        }
    }

    ImageCacheLane rendered{QStringLiteral("RenderedLane")};
    ImageCacheLane source{QStringLiteral("SourceLane")};
    ImageCacheLane active{QStringLiteral("ActiveItemLane")};
    QHash<QUuid, int> order;
    std::atomic<bool> brushActive{false};
};

TEST_F(CacheRankingTest, ScoreTerms)
{
    const int64_t now = 10000000;
    // 30 MiB lies beyond the 26214400 bytes at which the size part reaches 0, so about 100 is left
    // for use one second ago. In the next line recency has run out and 1 MiB costs 4 points,
    // giving 96.
    EXPECT_NEAR(CacheRanking::score(false, now - 1000, 30 * MiB, -1, now), 100.0f, 0.2f);
    EXPECT_NEAR(CacheRanking::score(false, now - 20 * 60000, 1 * MiB, -1, now), 96.0f, 0.01f);
    const float sizeTerm = float(100.0 - 100.0 * double(4 * MiB) / 26214400.0);
    // Size gives 84 and position 3 gives 97, in total 181: with true as first argument the recent
    // use adds nothing. Below, a last use of -1 counts in full, so 100 each for size, position and
    // use make 300.
    EXPECT_NEAR(CacheRanking::score(true, now, 4 * MiB, 3, now), sizeTerm + 97.0f, 0.01f);
    EXPECT_FLOAT_EQ(CacheRanking::score(false, -1, 0, 0, now), 300.0f);
}

TEST_F(CacheRankingTest, PruningReachesItsTargetWithEqualScores)
{
    // About 20 MiB in ten entries against a target of 15: dropping two leaves 16, the third
    // reaches 14. The lower bound makes sure that equal scores do not take more entries along than
    // needed.
    fill(source, 10, 2 * MiB);
    const uint64_t start = source.totalSize();
    // 120 % of the budget: nothing may be compressed, entries go.
    PruneCache::prune(budget(uint64_t(double(start) / 1.2)), {});
    EXPECT_LT(source.totalSize(), uint64_t(double(start) * 0.75));
    EXPECT_GE(source.totalSize(), uint64_t(double(start) * 0.75) - 3 * MiB);
    for (const CacheEntryRecord& record : source.records())
        EXPECT_GT(record.size, MiB);  // survivors still hold their rasters
}

TEST_F(CacheRankingTest, NearTheBudgetPruningCompressesAndStillStopsAtItsTarget)
{
    fill(source, 6, 2 * MiB);
    const uint64_t start = source.totalSize();
    // At 105 % of the budget compressing is still allowed, so all six entries must survive, at
    // least one of them below 1 MiB.
    PruneCache::prune(budget(uint64_t(double(start) / 1.05)), {});
    EXPECT_LT(source.totalSize(), uint64_t(double(start) * 0.75));
    int compressed = 0;
    for (const CacheEntryRecord& record : source.records())
        compressed += record.size < MiB ? 1 : 0;
    EXPECT_GE(compressed, 1);
    EXPECT_EQ(source.records().size(), 6);  // compressed, not dropped
}

TEST_F(CacheRankingTest, StoresPastTheCompressionLimitDuringAPassTurnItToDropping)
{
    fill(source, 6, 2 * MiB);
    const uint64_t start = source.totalSize();
    bool stored = false;
    // A job stores a large raster while the pass works on its first entry.
    PruneCache::prune(budget(uint64_t(double(start) / 1.05)), [&] {
        // The callback runs repeatedly during the pass, so the flag limits it to one store.
        // Together with the 12 MiB in source the new 4 MiB make about 140 % of the budget.
        // Returning false lets the pass go on.
        if (!stored)
            fill(rendered, 1, 4 * MiB);
        stored = true;
        return false;
    });
    int compressed = 0;
    for (const CacheEntryRecord& record : source.records())
        compressed += record.size < MiB ? 1 : 0;
    // Just the entry in work when the raster came in is compressed; after that entries are
    // dropped, so fewer than six remain.
    EXPECT_EQ(compressed, 1);
    EXPECT_LT(source.records().size(), 6);
}

TEST_F(CacheRankingTest, ActiveItemLaneIsLeftAloneWhileTheBrushIsActive)
{
    fill(active, 4, 2 * MiB);
    fill(rendered, 1, 2 * MiB);
    brushActive = true;
    const uint64_t activeBytes = active.totalSize();
    // The active lane alone holds about 8 MiB against a capacity of 1, yet only rendered is
    // emptied.
    PruneCache::prune(budget(MiB), {});
    EXPECT_EQ(active.totalSize(), activeBytes);
    EXPECT_EQ(rendered.totalSize(), 0u);
    brushActive = false;
    // With the flag off the same four entries are candidates again; rendered is empty by now and
    // adds none.
    EXPECT_EQ(CacheRanking::pruneOrder(budget(MiB), {}, ImageCacheEntry::clockNow()).size(), 4);
}

TEST_F(CacheRankingTest, SlowCompressorKeepsRastersAndCompressesAll)
{
    fill(source, 3, 1 * MiB);
    SlowCompressorThread compressor(budget(100 * MiB));
    compressor.start();
    // The thread ends by itself once it has no more to compress; the records are read only after
    // that.
    ASSERT_TRUE(compressor.wait(20000));
    for (const CacheEntryRecord& record : source.records())
        EXPECT_GT(record.size, MiB);  // raster kept, compressed form beside it
    // The pruner now only drops rasters: entries keep their compressed forms.
    const uint64_t before = source.totalSize();
    // Usage is twice the capacity, where entries without a compressed form would be dropped; here
    // all three must stay.
    PruneCache::prune(budget(before / 2), {});
    EXPECT_LT(source.totalSize(), uint64_t(double(before) * 0.75));
    ASSERT_EQ(source.records().size(), 3);
    int rasterless = 0;
    for (const CacheEntryRecord& record : source.records())
        rasterless += record.size < MiB ? 1 : 0;
    EXPECT_GE(rasterless, 1);
}

}  // namespace
