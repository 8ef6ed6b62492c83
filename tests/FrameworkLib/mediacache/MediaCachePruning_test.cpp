#include "FirstRenderWarmUp.h"
#include "FourCharCode.h"
#include "HeapTrim.h"
#include "LiveItemCount.h"
#include "MediaCacheFixture.h"
#include "ProcessMemory.h"
#include "PruneCache.h"
#include "RasterBlockPool.h"
#include "ResidentMemory.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <malloc.h>

namespace {

class MediaCachePruningTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(1, 1, 4 * 1048576); }

    static std::shared_ptr<ImageCacheEntry> entryOf(int side, const QUuid& item = QUuid::createUuid())
    {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = item;
        entry->setRaster(makeRaster(side, side));
        entry->frameRect = entry->rasterRect;
        return entry;
    }

    // The rendered lane filled with small entries to just below the capacity.
    void fillJustBelowTheCapacity()
    {
        const uint64_t rasterBytes = makeRaster(200, 200)->bufferSize;
        while (held() + rasterBytes < cache->laneCapacity()) {
            auto entry = entryOf(200);
            cache->renderedLane().insert(entry->item, "k", entry);
        }
    }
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

TEST_F(MediaCachePruningTest, StoresFromManyThreadsMakeRoomThemselvesWhenPastTheCapacity)
{
    // Eight threads store at once while the event loop, which starts the
    // pruner, does not run: each store that takes the lanes past their
    // capacity makes room before its thread stores again, so they pass it
    // by a raster a thread at most.
    constexpr uint64_t MB = 1048576;
    constexpr int Threads = 8;
    constexpr int PerThread = 60;
    cache->setRamCacheBytes(int64_t(8 * MB));
    const uint64_t capacity = cache->laneCapacity();
    const uint64_t rasterBytes = makeRaster(200, 200)->bufferSize;
    ASSERT_GT(Threads * PerThread * rasterBytes, 4 * capacity);
    std::atomic<uint64_t> highest{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < PerThread; ++i) {
                auto entry = std::make_shared<ImageCacheEntry>();
                entry->item = QUuid::createUuid();
                entry->setRaster(makeRaster(200, 200));
                entry->frameRect = entry->rasterRect;
                (i % 2 ? cache->sourceLane() : cache->renderedLane()).insert(entry->item, "k", entry);
                uint64_t seen = highest.load();
                const uint64_t now = held();
                while (now > seen && !highest.compare_exchange_weak(seen, now)) {
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(highest.load(), capacity + Threads * rasterBytes) << highest.load() / MB << " MB held at most";
    // Room, not an empty cache: a pass takes off a quarter.
    EXPECT_GT(held(), capacity / 2);
}

TEST_F(MediaCachePruningTest, AThreadOfIdlePriorityLeavesMakingRoomToThePruner)
{
    // The disk precacher runs at idle priority: on a busy machine it gets
    // next to no processor, and workers storing past the capacity would wait
    // behind it for the room it makes. Its stores leave that to the pruner.
    constexpr uint64_t MB = 1048576;
    cache->setRamCacheBytes(int64_t(8 * MB));
    const uint64_t capacity = cache->laneCapacity();
    const uint64_t rasterBytes = makeRaster(200, 200)->bufferSize;
    const int count = int((capacity + 2 * MB) / rasterBytes) + 1;
    QThread* idle = QThread::create([&] {
        for (int i = 0; i < count; ++i) {
            auto entry = std::make_shared<ImageCacheEntry>();
            entry->item = QUuid::createUuid();
            entry->setRaster(makeRaster(200, 200));
            entry->frameRect = entry->rasterRect;
            cache->sourceLane().insert(entry->item, "k", entry);
        }
    });
    idle->start(QThread::IdlePriority);
    ASSERT_TRUE(idle->wait(60000));
    delete idle;
    // No event handled yet: nothing has pruned.
    EXPECT_GE(held(), uint64_t(count) * rasterBytes);
    EXPECT_TRUE(waitFor([&] { return cache->fillRatio() < 1.0f; }));
}

TEST_F(MediaCachePruningTest, AStoreThatMadeRoomItselfStartsNoSecondPass)
{
    // Lanes just below their capacity; one store from a worker takes them
    // past it. Its own pass takes a quarter off: the pruner that store asked
    // for finds the room made and takes nothing more.
    constexpr uint64_t MB = 1048576;
    cache->setRamCacheBytes(int64_t(8 * MB));
    const uint64_t capacity = cache->laneCapacity();
    fillJustBelowTheCapacity();
    std::thread([&] {
        auto entry = entryOf(400);
        cache->sourceLane().insert(entry->item, "k", entry);
    }).join();
    const uint64_t afterPass = held();
    ASSERT_LT(afterPass, capacity);
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitFor([&] { return !cache->pruner()->isPruning(); }));
    EXPECT_EQ(held(), afterPass);
}

TEST_F(MediaCachePruningTest, AWorkerMakingRoomKeepsTheRasterItHasJustStored)
{
    // Small entries to just below the capacity; a worker stores a raster
    // nine times their size, the least worth keeping by its size, which its
    // request is waiting for. The room comes from the others.
    constexpr uint64_t MB = 1048576;
    cache->setRamCacheBytes(int64_t(8 * MB));
    const uint64_t capacity = cache->laneCapacity();
    fillJustBelowTheCapacity();
    const QUuid stored = QUuid::createUuid();
    std::thread([&] {
        auto entry = entryOf(600, stored);
        cache->sourceLane().insert(stored, "k", entry);
    }).join();
    EXPECT_LT(held(), capacity);
    EXPECT_NE(cache->sourceLane().entry(stored, "k"), nullptr);
}

TEST_F(MediaCachePruningTest, ThumbnailPixmapsTakeUpToHalfTheBudgetFromTheLanes)
{
    constexpr uint64_t MB = 1048576;
    const struct {
        uint64_t pixmaps;
        uint64_t lanes;
    } cases[] = {{0, 4 * MB}, {1 * MB, 3 * MB}, {2 * MB, 2 * MB}, {3 * MB, 2 * MB}, {400 * MB, 2 * MB}};
    // The items the cache's own job entries hold take their few KB too.
    const uint64_t items = LiveItemCount::heldBytes();
    ASSERT_LT(items, 64 * 1024);
    for (const auto& c : cases) {
        cache->setThumbnailPixmapBytes(c.pixmaps);
        EXPECT_NEAR(double(cache->laneCapacity()), double(c.lanes), double(items)) << c.pixmaps / MB << " MB of pixmaps";
    }
    cache->setThumbnailPixmapBytes(0);

    // Six entries of about 0.5 MB: within the 4 MB until the views keep
    // 3 MB of pixmaps, of which 2 MB count.
    for (int i = 0; i < 6; ++i) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = QUuid::createUuid();
        entry->setRaster(makeRaster(400, 400));
        entry->frameRect = entry->rasterRect;
        cache->sourceLane().insert(entry->item, "k", entry);
    }
    ASSERT_LT(cache->fillRatio(), 1.0f);
    ASSERT_GT(held(), 2 * MB);
    cache->setThumbnailPixmapBytes(3 * MB);
    EXPECT_TRUE(waitFor([&] { return held() <= 2 * MB; })) << held() << " bytes held";
}

TEST_F(MediaCachePruningTest, ItemsArrivingWithoutAStorePruneTheLanesOnceTheQueueHasWorked)
{
    constexpr uint64_t MB = 1048576;
    ASSERT_TRUE(submit(makeItem("a.jpg"), request(MediaCacheRequest::Kind::BatchThumbnail), 1));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }));
    // Just below where a store would start the pruner; no event is handled
    // from here until the items are there.
    const uint64_t capacity = cache->pruneCapacity();
    while (held() + 200 * 1024 < capacity) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = QUuid::createUuid();
        entry->setRaster(makeRaster(200, 200));
        entry->frameRect = entry->rasterRect;
        cache->sourceLane().insert(entry->item, "k", entry);
    }
    ASSERT_FALSE(cache->pruner()->isPruning());
    const uint64_t before = held();
    // A folder's items arrive: 1 MB of the budget is theirs.
    std::vector<std::shared_ptr<ImageMediaItem>> items;
    for (uint64_t i = 0; i < MB / LiveItemCount::kHeldBytesPerItem; ++i)
        items.push_back(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(-1, -1)));
    ASSERT_GT(double(before) * PruneCache::kCompressBelowRatio, double(cache->laneCapacity()));
    EXPECT_TRUE(waitFor([&] { return held() < before; })) << held() << " of " << before << " bytes held";
}

TEST_F(MediaCachePruningTest, FillRatioOfAnExactlyFullCacheIsOne)
{
    // The items alive (the cache's own job entries) take their share.
    cache->setRamCacheBytes(int64_t(makeRaster(100, 100)->bufferSize + LiveItemCount::heldBytes()));
    auto entry = std::make_shared<ImageCacheEntry>();
    entry->item = QUuid::createUuid();
    entry->setRaster(makeRaster(100, 100));
    cache->activeItemLane().store(entry->item, "k", entry);
    EXPECT_FLOAT_EQ(cache->fillRatio(), 1.0f);
}

TEST_F(MediaCachePruningTest, ItemsTakeTheirShareFromTheLanesBesideThePixmaps)
{
    constexpr uint64_t MB = 1048576;
    const uint64_t perItem = LiveItemCount::kHeldBytesPerItem;
    const uint64_t before = cache->laneCapacity();
    std::vector<std::shared_ptr<ImageMediaItem>> items;
    for (uint64_t i = 0; i < MB / perItem; ++i)
        items.push_back(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(-1, -1)));
    EXPECT_EQ(cache->laneCapacity(), before - MB);
    // Together with the pixmaps, still half the budget at most.
    cache->setThumbnailPixmapBytes(2 * MB);
    EXPECT_EQ(cache->laneCapacity(), 2 * MB);
    cache->setThumbnailPixmapBytes(0);
    items.resize(items.size() / 2);
    EXPECT_EQ(cache->laneCapacity(), before - MB / 2);
    items.clear();
    EXPECT_EQ(cache->laneCapacity(), before);
}

// A cache that counts the process's memory, with a budget large enough that
// half of it is never reached.
class MediaCacheProcessMemoryTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(1, 1, 8192LL * 1048576, true); }

    // A fresh process reads in its libraries' pages for a while as the
    // cache's threads start: they count, and are no part of a test's step.
    // The first cache's warm-up starts the compute runtime, which is first
    // tried in a child process: the warm-up stands still meanwhile, then
    // loads the runtime and starts its threads, so a pause in the growth
    // before it has ended says nothing.
    static void waitForResidentMemoryToSettle()
    {
        ASSERT_TRUE(waitFor([] { return FirstRenderWarmUp::hasEnded(); }, 60000))
            << "the first render's warm-up did not end";
        waitFor([] {
            const uint64_t before = ProcessMemory::residentBytes();
            QThread::msleep(50);
            return ProcessMemory::residentBytes() < before + 1048576;
        });
        QThread::msleep(2 * ResidentBesideLanes::kSampleMs);
    }
};

TEST_F(MediaCacheProcessMemoryTest, MemoryBesideTheLanesTakesItsShareTheirOwnEntriesDoNot)
{
    constexpr uint64_t MB = 1048576;
    // The process's own threads come and go meanwhile by some MB: each step
    // is measured from the one before it.
    constexpr uint64_t Slack = 16 * MB;
    waitForResidentMemoryToSettle();
    const uint64_t before = cache->laneCapacity();
    uint64_t with = before;
    {
        // Written, so resident.
        const std::vector<char> elsewhere(128 * MB, 1);
        EXPECT_TRUE(waitFor([&] {
            with = cache->laneCapacity();
            return with + 128 * MB <= before + Slack;
        })) << (before - with) / MB << " MB less";
        ASSERT_EQ(elsewhere[64 * MB], 1);
    }
    // Freed: its room comes back once the burst's hold is over.
    uint64_t freed = with;
    EXPECT_TRUE(waitFor([&] {
        freed = cache->laneCapacity();
        return freed + Slack >= with + 128 * MB;
    })) << (freed - with) / MB << " MB more";

    // About 125 MB of entries in the lanes: their capacity stays as it was.
    for (int i = 0; i < 270; ++i) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = QUuid::createUuid();
        entry->setRaster(makeRaster(400, 400));
        entry->frameRect = entry->rasterRect;
        (i % 2 ? cache->sourceLane() : cache->renderedLane()).insert(entry->item, "k", entry);
    }
    ASSERT_GE(held(), 120 * MB);
    QThread::msleep(2 * ResidentBesideLanes::kSampleMs);
    EXPECT_NEAR(double(cache->laneCapacity()), double(freed), double(Slack));
}

// Rasters the lanes let go of and the block pool keeps for the next ones
// are the lanes' own memory: counted beside them, each pass would shrink the
// lanes' room by what it freed and call for another pass.
TEST_F(MediaCacheProcessMemoryTest, BlocksKeptForTheNextRastersAreNoMemoryBesideTheLanes)
{
    constexpr uint64_t MB = 1048576;
    // The cache's threads come and go by some MB on a loaded machine; the
    // blocks kept are well over the slack, so counting them still fails.
    constexpr uint64_t Slack = 24 * MB;
    constexpr uint64_t BlockBytes = 512 * 1024;
    RasterBlockPool& pool = RasterBlockPool::instance();
    pool.releaseKept();
    waitForResidentMemoryToSettle();
    const uint64_t before = cache->laneCapacity();
    std::vector<void*> blocks(44 * MB / BlockBytes);
    for (void*& block : blocks) {
        block = pool.take(BlockBytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, BlockBytes); // resident
    }
    // Sampled while in use, as the cache's own threads may sample at any
    // time: they are work in flight then.
    EXPECT_TRUE(waitFor([&] { return cache->laneCapacity() + 44 * MB <= before + Slack; }, 30000));
    for (void* block : blocks)
        pool.give(block, BlockBytes);
    ASSERT_GE(pool.keptBytes(), 44 * MB);
    // A sample taken while the blocks were in use counts them, as work in
    // flight, for the hold that follows it; once samples taken after they
    // were given rule, the room is back while they are still kept.
    uint64_t after = 0;
    EXPECT_TRUE(waitFor([&] {
        after = cache->laneCapacity();
        return after + Slack >= before;
    }, 30000)) << (before - after) / MB << " MB less";
    EXPECT_GE(pool.keptBytes(), 44 * MB) << "the blocks were let go while waited for";
    pool.releaseKept();
}

TEST_F(MediaCachePruningTest, ProcessMemoryCountsOnlyWhenAsked)
{
    constexpr uint64_t MB = 1048576;
    cache->setRamCacheBytes(8192LL * 1048576);
    const uint64_t before = cache->laneCapacity();
    const std::vector<char> elsewhere(128 * MB, 1);
    QThread::msleep(2 * ResidentBesideLanes::kSampleMs);
    // The cache's own job entries may hold an item more or less meanwhile.
    EXPECT_NEAR(double(cache->laneCapacity()), double(before), 64 * 1024.0);
    ASSERT_EQ(elsewhere[64 * MB], 1);
}

TEST_F(MediaCachePruningTest, LanesNearlyFullArePrunedBeforeAPassCanRunThemPastTheirCapacity)
{
    // Rasters of 120 KB up to 95 % of the lanes' capacity: a pass that
    // compresses may let stores run on to 110 % of where it started.
    const uint64_t capacity = cache->laneCapacity();
    uint64_t stored = 0;
    while (stored < capacity * 95 / 100) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = QUuid::createUuid();
        entry->setRaster(makeRaster(200, 200));
        entry->frameRect = entry->rasterRect;
        cache->sourceLane().insert(entry->item, "k", entry);
        stored = held();
    }
    ASSERT_LT(stored, capacity);
    ASSERT_TRUE(waitFor([&] { return held() < stored; })) << held() << " of " << capacity << " bytes held";
    EXPECT_TRUE(waitFor([&] { return !cache->pruner()->isPruning(); }));
    EXPECT_LE(double(held()) * PruneCache::kCompressBelowRatio, double(capacity));
}

TEST_F(MediaCachePruningTest, APruneGivesTheMemoryItFreedBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps its own heaps, which a trim does not reach";
#endif
    // Once the program has freed a large buffer, the allocator serves
    // rasters of this size from its heaps rather than mapping each alone.
    mallopt(M_MMAP_THRESHOLD, 32 * 1048576);
    cache->setRamCacheBytes(1024LL * 1048576);
    // 240 rasters of 480 KB: 112 MB, the oldest first in the heap.
    for (int i = 0; i < 240; ++i) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = QUuid::createUuid();
        entry->setRaster(makeRaster(400, 400));
        entry->frameRect = entry->rasterRect;
        cache->sourceLane().insert(entry->item, "k", entry);
    }
    const uint64_t full = held();
    ASSERT_GE(full, 110ull * 1048576);
    const double before = anonymousMemoryMB();
    // The user lowers the budget to half: the older half goes, leaving a
    // hole below the entries that stay.
    cache->setRamCacheBytes(int64_t(full / 2));
    cache->launchCachePrune();
    ASSERT_TRUE(waitFor([&] { return !cache->pruner()->isPruning(); }));
    const double freedMB = double(full - held()) / 1048576.0;
    ASSERT_GE(freedMB, 50.0);
    EXPECT_LE(anonymousMemoryMB(), before - 0.5 * freedMB) << "freed " << freedMB << " MB";
}

// Heap pages freed in the middle of the main heap, which the allocator
// keeps: a hole of holeMB below a block still in use.
std::vector<void*> leaveAHole(int holeMB)
{
    std::vector<void*> blocks;
    for (int i = 0; i < holeMB * 2; ++i) {
        blocks.push_back(std::malloc(512 * 1024));
        std::memset(blocks.back(), 1, 512 * 1024);
    }
    void* above = std::malloc(512 * 1024);
    std::memset(above, 1, 512 * 1024);
    for (void* block : blocks)
        std::free(block);
    return {above};
}

TEST_F(MediaCachePruningTest, TheQueuesWorkGivesTheHeapsFreePagesBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps its own heaps, which a trim does not reach";
#endif
    mallopt(M_MMAP_THRESHOLD, 32 * 1048576);
    cache->setRamCacheBytes(512LL * 1048576);
    // A first request sets up the workers and their heaps; its trim passes.
    ASSERT_TRUE(submit(makeItem("a.jpg"), request(MediaCacheRequest::Kind::BatchThumbnail), 1));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }));
    waitFor([] { return false; }, MediaCache::kTrimMs + 500);

    const std::vector<void*> kept = leaveAHole(100);
    const double withHole = anonymousMemoryMB();
    ASSERT_TRUE(submit(makeItem("b.jpg"), request(MediaCacheRequest::Kind::BatchThumbnail), 2));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 2; }));
    // Half of the hole at least: the request's own work may reuse some.
    EXPECT_TRUE(waitFor([&] { return anonymousMemoryMB() < withHole - 50; }, 4000 + MediaCache::kTrimMs))
        << anonymousMemoryMB() << " MB against " << withHole << " with the hole";
    for (void* block : kept)
        std::free(block);
}

// A trim gives back only pages no one uses: a render held across it keeps
// its pixels, and the same render made after it comes out the same.
TEST_F(MediaCachePruningTest, ARenderHeldAcrossATrimAndOneMadeAfterItAreTheSame)
{
    // Both renders after the warm-up: while it still starts the compute
    // runtime, a render may be drawn by another engine than later ones.
    ASSERT_TRUE(waitFor([] { return FirstRenderWarmUp::hasEnded(); }, 60000))
        << "the first render's warm-up did not end";
    cache->setRamCacheBytes(512LL * 1048576);
    auto render = [&](const QString& name, int id) -> BFImageBufferPtr {
        const auto item = makeItem(name, sized(320, 240));
        item->params().setValue(0, fourCharCode("CFex"), 0.5);
        MediaCacheRequest preview = request(MediaCacheRequest::Kind::FullResPreviewBackground, QSize(320, 240));
        preview.applyCurrentEdit = true;
        if (!submit(item, preview, id) || !waitFor([&] { return client.results.size() == id; }, 30000))
            return nullptr;
        return client.results.last().result.value<BFImageBufferPtr>();
    };
    const BFImageBufferPtr before = render(QStringLiteral("a.jpg"), 1);
    ASSERT_TRUE(before);
    const auto* bytes = static_cast<const unsigned char*>(before->data);
    const std::vector<unsigned char> pixels(bytes, bytes + before->bufferSize);
    // Free pages below the render's, for the trim to give back.
    const std::vector<void*> kept = leaveAHole(50);
    HeapTrim::trim();
    EXPECT_EQ(std::memcmp(before->data, pixels.data(), pixels.size()), 0);
    const BFImageBufferPtr after = render(QStringLiteral("b.jpg"), 2);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->bufferSize, before->bufferSize);
    EXPECT_EQ(std::memcmp(after->data, pixels.data(), pixels.size()), 0);
    for (void* block : kept)
        std::free(block);
}

TEST_F(MediaCachePruningTest, AScrollOfShortBurstsGivesTheFreePagesBackWhileItLasts)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps its own heaps, which a trim does not reach";
#endif
    mallopt(M_MMAP_THRESHOLD, 32 * 1048576);
    cache->setRamCacheBytes(512LL * 1048576);
    ASSERT_TRUE(submit(makeItem("first.jpg"), request(MediaCacheRequest::Kind::BatchThumbnail), 0));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }));
    waitFor([] { return false; }, MediaCache::kTrimMs + 500);

    const std::vector<void*> kept = leaveAHole(100);
    const double withHole = anonymousMemoryMB();
    // A row's thumbnail at a time, each done before the next is asked for:
    // the queue falls quiet far more often than a trim's wait. Small files,
    // so that what the cache keeps of them does not fill the hole again.
    bool gaveBack = false;
    QElapsedTimer scrolling;
    scrolling.start();
    // At least 8 s: a loaded machine delays the trim's thread.
    for (int row = 1; !gaveBack && scrolling.elapsed() < std::max(8000, 4 * MediaCache::kTrimMs); ++row) {
        ASSERT_TRUE(submit(makeItem(QStringLiteral("row%1.jpg").arg(row), sized(60, 40)),
                           request(MediaCacheRequest::Kind::BatchThumbnail), row));
        ASSERT_TRUE(waitFor([&] { return client.results.size() == row + 1; }));
        waitFor([] { return false; }, 100);
        gaveBack = anonymousMemoryMB() < withHole - 50;
    }
    EXPECT_TRUE(gaveBack) << anonymousMemoryMB() << " MB against " << withHole << " with the hole";
    for (void* block : kept)
        std::free(block);
}

}  // namespace
