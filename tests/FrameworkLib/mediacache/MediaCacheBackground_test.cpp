#include "MediaCacheFixture.h"

#include "DiskCache.h"
#include "DiskPrecachingThread.h"
#include "MediaCompressor.h"
#include "PruneCache.h"
#include "SlowCompressorThread.h"


namespace {

class MediaCacheBackgroundTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(1, 1, 4 * 1048576); }

    // Without the fill check's own launch: the test launches.
    void fill(int count, ImageCacheLane& lane)
    {
        for (int i = 0; i < count; ++i) {
            auto entry = std::make_shared<ImageCacheEntry>();
            entry->item = QUuid::createUuid();
            entry->setRaster(makeRaster(400, 400));
            entry->frameRect = entry->rasterRect;
            lane.store(entry->item, "k", entry);
        }
    }

    // Waits without running the main thread's events.
    static bool waitOffTheEventLoop(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(10000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(1);
        }
        return true;
    }
};

TEST_F(MediaCacheBackgroundTest, ThePrunerWorksOffTheMainThread)
{
    fill(20, cache->sourceLane());
    const uint64_t before = held();
    ASSERT_GE(cache->fillRatio(), 1.0f);
    cache->launchCachePrune();
    EXPECT_TRUE(cache->isPruning() || held() < before);
    cache->launchCachePrune();  // one run at a time
    ASSERT_TRUE(waitOffTheEventLoop([&] { return !cache->isPruning(); }));
    EXPECT_LE(held(), uint64_t(double(before) * PruneCache::kTargetRatio));
    EXPECT_GT(held(), 0u);  // not emptied by a second queued run
    EXPECT_NE(cache->pruner()->thread(), QThread::currentThread());
}

TEST_F(MediaCacheBackgroundTest, TheCompressorKeepsRastersAndShutdownJoinsEveryWorker)
{
    cache->setRamCacheBytes(64 * 1048576);
    fill(4, cache->sourceLane());
    for (int i = 0; i < 11; ++i)
        cache->countSourceRead();
    cache->startSlowCompressor();
    ASSERT_TRUE(waitOffTheEventLoop([&] { return !cache->isCompressing(); }));
    int compressed = 0;
    for (const CacheEntryRecord& record : cache->pruneOrder()) {
        auto entry = cache->sourceLane().entry(record.item, record.key);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->raster);
        compressed += entry->compressed != nullptr;
    }
    EXPECT_EQ(compressed, 4);

    cache->setRamCacheBytes(1048576);
    cache->launchCachePrune();
    cache->startSlowCompressor();
    cache->shutdown();
    EXPECT_FALSE(cache->isBusy());
    EXPECT_FALSE(cache->pruner());
    EXPECT_FALSE(cache->slowCompressor());
    cache->launchCachePrune();  // after shutdown: nothing to start
    cache->startSlowCompressor();
    EXPECT_FALSE(cache->isBusy());
}

// A close waits for the stopped cache's work: the compressor (at idle
// priority, so starved on a loaded machine) ends with it and does not start
// again until the cache resumes.
TEST_F(MediaCacheBackgroundTest, StoppingTheCacheEndsTheCompressorUntilItResumes)
{
    cache->setRamCacheBytes(256 * 1048576);
    fill(60, cache->sourceLane());
    cache->startSlowCompressor();
    cache->stopAll();
    ASSERT_TRUE(waitOffTheEventLoop([&] { return !cache->isBusy(); }));
    const auto compressedCount = [&] {
        int compressed = 0;
        for (const CacheEntryRecord& record : cache->pruneOrder())
            compressed += cache->sourceLane().entry(record.item, record.key)->compressed != nullptr;
        return compressed;
    };
    const int beforeResume = compressedCount();
    EXPECT_LT(beforeResume, 60) << "the stopped cache's compressor went on to the end";

    // The compressor timer's action while stopped starts nothing.
    cache->startSlowCompressor();
    EXPECT_FALSE(cache->isCompressing());
    EXPECT_FALSE(cache->isBusy());

    cache->resume();
    cache->startSlowCompressor();
    ASSERT_TRUE(waitOffTheEventLoop([&] { return !cache->isCompressing(); }));
    EXPECT_EQ(compressedCount(), 60);
}

// A cache made later (a test program makes several) takes the workers'
// names in the thread pool; a job of the first still runs on its own worker
// and comes back, or the cache would stay busy and hold every close.
TEST_F(MediaCacheBackgroundTest, AJobComesBackAfterAnotherCacheTookTheWorkersNames)
{
    MediaCache::Options options;
    options.workerCount = 1;
    options.renderThreads = 1;
    options.devicePixelRatio = 1.0;
    auto other = std::make_unique<MediaCache>(options);
    ASSERT_TRUE(submit(makeItem(QStringLiteral("a.jpg")), request(MediaCacheRequest::BatchThumbnail), 1));
    EXPECT_TRUE(waitFor([&] { return client.results.size() == 1 && !cache->isBusy(); }))
        << cache->runningJobDescriptions().join(QStringLiteral(" | ")).toStdString();
    other->shutdown();
}

TEST_F(MediaCacheBackgroundTest, DiskPrecachingNeedsAConnectedDiskCache)
{
    EXPECT_FALSE(cache->diskPrecacher());
    EXPECT_FALSE(cache->isDiskPrecaching());

    QTemporaryDir diskFolder;
    DiskCache disk(diskFolder.filePath(QStringLiteral("cache")));
    disk.pause();
    MediaCache::connectDiskCache(&disk);
    cache->shutdown();
    makeCache(1, 1);
    MediaCache::connectDiskCache(nullptr);
    ASSERT_TRUE(cache->diskPrecacher());

    // Its end gives it an empty item and lets the queue go on.
    auto item = makeItem(QStringLiteral("a.jpg"));
    cache->diskPrecacher()->setItem(item);
    cache->diskPrecacher()->abort();
    cache->diskPrecacher()->start();
    ASSERT_TRUE(cache->diskPrecacher()->wait(10000));
    ASSERT_TRUE(waitFor([&] { return !cache->diskPrecacher()->item(); }));
    cache->shutdown();
    EXPECT_FALSE(cache->diskPrecacher());
}

TEST_F(MediaCacheBackgroundTest, AnIdleQueueFillsTheDiskWithTheItemsOfTheSource)
{
    QTemporaryDir diskFolder;
    DiskCache disk(diskFolder.filePath(QStringLiteral("cache")));
    disk.pause();
    if (disk.maxSizeGB() == 0)
        disk.setMaxSizeGB(1);
    MediaCache::connectDiskCache(&disk);
    cache->shutdown();
    makeCache(1, 1);
    MediaCache::connectDiskCache(&disk);  // the source reads consult it too

    const auto done = makeItem(QStringLiteral("done.jpg"));
    const auto missing = makeItem(QStringLiteral("missing.jpg"));
    auto form = std::make_shared<MediaCompressor>();
    ASSERT_TRUE(form->compress(makeRaster(30, 20)));
    for (const char* key : {"OneToOne", "Preview", "Thumb"})
        disk.writeToDisk(done->id(), QLatin1String(key), form);
    cache->setDiskPrecacheSource([&] { return QList<std::shared_ptr<ImageMediaItem>>{done, missing}; });

    MemoryImageIO2::reads = 0;
    cache->ProcessQueue();
    // The item's whole render (a raw-like denoise among it) takes seconds on a
    // loaded machine; a minute bounds a hang.
    ASSERT_TRUE(
        waitFor([&] { return QFile::exists(disk.cacheFilePath(missing->id(), QStringLiteral("Thumb"))); }, 60000));
    ASSERT_TRUE(waitFor([&] { return !cache->isDiskPrecaching() && !cache->diskPrecacher()->item(); }, 60000));
    EXPECT_EQ(MemoryImageIO2::reads, 1);
    EXPECT_TRUE(QFile::exists(disk.cacheFilePath(missing->id(), QStringLiteral("OneToOne"))));
    cache->shutdown();
    MediaCache::connectDiskCache(nullptr);
}

}  // namespace
