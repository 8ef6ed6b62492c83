#include "MediaCacheFixture.h"

namespace {

class MediaCacheShutdownTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(3, 3); }
};

TEST_F(MediaCacheShutdownTest, ShutdownStopsRunningJobsAndWaitsForEveryWorker)
{
    auto gate = std::make_shared<MemoryImageIO2::Gate>();  // never opened
    FileSpec spec;
    spec.gate = gate;
    for (int id = 0; id < 5; ++id)
        ASSERT_TRUE(submit(makeItem(QStringLiteral("%1.jpg").arg(id), spec),
                           request(MediaCacheRequest::BatchThumbnail), id));
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 3; }));

    cache->shutdown();
    // No job thread is left inside a read, no worker is left, nothing queued.
    EXPECT_EQ(gate->waiting, 0);
    EXPECT_EQ(cache->workerCount(), 0);
    EXPECT_TRUE(cache->runningEntries().isEmpty());
    EXPECT_TRUE(cache->queuedEntries().isEmpty());
    EXPECT_FALSE(cache->isBusy());
    EXPECT_FALSE(submit(makeItem("late.jpg"), request(MediaCacheRequest::BatchThumbnail), 9));
    cache->resume();
    EXPECT_TRUE(cache->isStopped());

    // Completions still in flight reach nobody.
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.results.isEmpty());
    cache.reset();
}

TEST_F(MediaCacheShutdownTest, DestroyingTheCacheWithWorkQueuedIsClean)
{
    const auto item = makeItem("a.jpg");
    for (int id = 0; id < 20; ++id)
        ASSERT_TRUE(submit(item, request(MediaCacheRequest::BatchThumbnail), id));
    cache->ProcessQueue();
    cache.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

}  // namespace
