#include "MediaCacheFixture.h"


namespace {

class MediaCachePruningTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(1, 1, 4 * 1048576); }
};

TEST_F(MediaCachePruningTest, FullCachePrunesBelowItsLimitOnTheEventLoop)
{
    // Twenty entries of about 0.5 MB in two lanes: 10 MB against 4 MB.
    for (int i = 0; i < 20; ++i) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = QUuid::createUuid();
        entry->setRaster(makeRaster(400, 400));
        entry->frameRect = entry->rasterRect;
        ImageCacheLane& lane = i % 2 ? cache->sourceLane() : cache->renderedLane();
        lane.insert(entry->item, "k", entry);
    }
    EXPECT_GE(cache->fillRatio(), 1.0f);
    ASSERT_TRUE(waitFor([&] { return cache->fillRatio() < 1.0f; }));
    EXPECT_LE(held(), uint64_t(cache->ramCacheBytes()));
}

TEST_F(MediaCachePruningTest, FillRatioOfAnExactlyFullCacheIsOne)
{
    cache->setRamCacheBytes(int64_t(makeRaster(100, 100)->bufferSize));
    auto entry = std::make_shared<ImageCacheEntry>();
    entry->item = QUuid::createUuid();
    entry->setRaster(makeRaster(100, 100));
    cache->activeItemLane().store(entry->item, "k", entry);
    EXPECT_FLOAT_EQ(cache->fillRatio(), 1.0f);
}

}  // namespace
