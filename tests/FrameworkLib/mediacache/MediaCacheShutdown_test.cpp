#include "MediaCacheFixture.h"

#include <QMutex>
#include <QSet>
#include <QWaitCondition>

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

// A full cache's entries each write their form to the disk as they leave:
// the clear lets them go side by side, every one once, and one still held
// elsewhere when its last holder lets go.
TEST_F(MediaCacheShutdownTest, ClearingTheRamCacheHandsEveryPendingFormOverSideBySide)
{
    QMutex mutex;
    QWaitCondition secondWriter;
    QList<QUuid> offered;
    int inside = 0;
    bool overlapped = false;
    ImageCacheEntry::setDiskOffer([&](const QUuid& item, const QString&, const MediaCompressorPtr&) {
        QMutexLocker locker(&mutex);
        offered.append(item);
        if (++inside > 1) {
            overlapped = true;
            secondWriter.wakeAll();
        }
        // The first writer waits for a second: one after another, it would
        // wait in vain.
        if (!overlapped)
            secondWriter.wait(&mutex, 30000);
        --inside;
    });
    const auto entryOf = [](const QUuid& item) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = item;
        entry->diskKind = QStringLiteral("Preview");
        entry->compressed = std::make_shared<MediaCompressor>();
        entry->compressed->setCompressedData(QByteArray("form"));
        return entry;
    };
    QList<QUuid> items;
    ImageCacheLane* lanes[] = {&cache->renderedLane(), &cache->sourceLane(), &cache->activeItemLane()};
    for (int i = 0; i < 120; ++i) {
        items.append(QUuid::createUuid());
        lanes[i % 3]->insert(items.last(), QStringLiteral("Preview"), entryOf(items.last()));
    }
    const QUuid held = QUuid::createUuid();
    ImageCacheEntryPtr holder = entryOf(held);
    cache->sourceLane().insert(held, QStringLiteral("Preview"), holder);

    cache->clearRamCache();

    for (ImageCacheLane* lane : lanes) {
        EXPECT_EQ(lane->totalSize(), 0u) << lane->name().toStdString();
        EXPECT_TRUE(lane->records().isEmpty()) << lane->name().toStdString();
    }
    {
        QMutexLocker locker(&mutex);
        EXPECT_TRUE(overlapped);
        EXPECT_EQ(QSet<QUuid>(offered.begin(), offered.end()), QSet<QUuid>(items.begin(), items.end()));
        EXPECT_EQ(offered.size(), items.size());
    }
    holder.reset();
    ImageCacheEntry::setDiskOffer({});
    EXPECT_EQ(offered.size(), items.size() + 1);
    EXPECT_EQ(offered.last(), held);
}

}  // namespace
