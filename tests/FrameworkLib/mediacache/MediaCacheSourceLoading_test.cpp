#include "MediaCacheFixture.h"

#include "DiskCache.h"
#include "MediaParams.h"
#include "ProgressAbortDelegate.h"
#include "SharedSettings.h"

#include <QSettings>

#include <thread>

namespace {

class MediaCacheSourceLoadingTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(); }

    BFImageBufferPtr load(ImageMediaItem& item, int kind, const IntRect& target,
                          std::shared_ptr<ProgressAbortDelegate> abort = std::make_shared<ProgressAbortDelegate>(),
                          bool store = true)
    {
        BFImageBufferPtr image;
        PixelOrganization organization;
        int maxValue = 0;
        cache->loadSourceImage(item, MediaParams(), target, target, kind, image, abort, false, organization, maxValue,
                               store);
        return image;
    }
};

TEST_F(MediaCacheSourceLoadingTest, TwoJobsMissingTheCacheReadTheFileOnce)
{
    FileSpec spec;
    spec.gate = std::make_shared<MemoryImageIO2::Gate>();
    auto item = makeItem(QStringLiteral("a.jpg"), spec);
    const IntRect target(0, 0, 450, 300);
    const int readsBefore = MemoryImageIO2::reads.load();

    BFImageBufferPtr first, second;
    std::thread a([&] { first = load(*item, MediaCacheRequest::BatchThumbnail, target); });
    ASSERT_TRUE(waitFor([&] { return spec.gate->waiting.load() == 1; }));
    std::thread b([&] { second = load(*item, MediaCacheRequest::BatchThumbnail, target); });
    QThread::msleep(30);
    spec.gate->release();
    a.join();
    b.join();

    EXPECT_EQ(MemoryImageIO2::reads.load() - readsBefore, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->area, target);
    EXPECT_EQ(second->area, target);
    EXPECT_TRUE(cache->sourceLane().contains(item->id(), MediaCache::frameKey(target)));
}

TEST_F(MediaCacheSourceLoadingTest, FinalRenderingsStoreNothingAndAbortsDeliverNothing)
{
    auto item = makeItem(QStringLiteral("b.jpg"));
    const IntRect target(0, 0, 300, 200);
    BFImageBufferPtr image = load(*item, MediaCacheRequest::FinalRendering, target);
    ASSERT_TRUE(image);
    EXPECT_FALSE(cache->sourceLane().contains(item->id(), MediaCache::frameKey(target)));

    auto aborted = std::make_shared<ProgressAbortDelegate>();
    aborted->SetAbortRequested(true);
    auto other = makeItem(QStringLiteral("c.jpg"));
    EXPECT_FALSE(load(*other, MediaCacheRequest::BatchThumbnail, target, aborted));
    EXPECT_FALSE(cache->sourceLane().contains(other->id(), MediaCache::frameKey(target)));

    // A pre-cache job's entry is flagged as pre-cached.
    const IntRect between(0, 0, 450, 300);  // no standard size: resized and stored
    load(*other, MediaCacheRequest::PreCacheStandardSize, between);
    auto entry = cache->sourceLane().entry(other->id(), MediaCache::frameKey(between));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->preCache.load());
}

TEST_F(MediaCacheSourceLoadingTest, InvalidationForgetsTheItemEverywhere)
{
    auto item = makeItem(QStringLiteral("d.jpg"));
    const IntRect target(0, 0, 300, 200);
    load(*item, MediaCacheRequest::BatchThumbnail, target);
    auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(), target, 1);
    cache->storeRendered(item->id(), 42, target, raster, MediaCacheRequest::BatchThumbnail, nullptr);
    EXPECT_TRUE(cache->findRendered(item->id(), 42, target, target));
    EXPECT_FALSE(cache->findRendered(item->id(), 43, target, target));

    DiskCache* disk = DiskCache::instance();
    disk->pause();
    cache->invalidate(*item);
    EXPECT_FALSE(cache->sourceLane().contains(item->id(), MediaCache::frameKey(target)));
    EXPECT_FALSE(cache->findRendered(item->id(), 42, target, target));
    EXPECT_TRUE(disk->invalidEntries().contains(item->id()));
    disk->resume();
}

TEST_F(MediaCacheSourceLoadingTest, SmallOperations)
{
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::BatchThumbnail;
    EXPECT_EQ(MediaCache::threadCountForRequest(request), 1);
    request.kind = MediaCacheRequest::FullResPreviewBackground;
    EXPECT_EQ(MediaCache::threadCountForRequest(request), MediaCache::renderThreadCount());
    EXPECT_EQ(cache->previewRectFor(IntRect(0, 0, 1000, 500)), IntRect(0, 0, 1000, 500));
    EXPECT_EQ(cache->previewRectFor(IntRect(0, 0, 6000, 4000)), IntRect(0, 0, 2048, 1365));

    auto item = makeItem(QStringLiteral("e.jpg"));
    const IntRect target(0, 0, 450, 300);
    load(*item, MediaCacheRequest::BatchThumbnail, target);
    ASSERT_GT(cache->sourceLane().totalSize(), 0u);
    cache->clearRasterFromCache();
    EXPECT_EQ(cache->sourceLane().totalSize(), 0u);

    const quint64 before = MediaCache::previewRequestCount(true);
    MediaCache::countPreviewRequest(true);
    EXPECT_EQ(MediaCache::previewRequestCount(true), before + 1);
}

TEST_F(MediaCacheSourceLoadingTest, LoweringTheBudgetPrunesRaisingItDoesNot)
{
    for (const char* name : {"f.jpg", "g.jpg", "h.jpg"})
        load(*makeItem(QLatin1String(name), sized(2000, 1500)), MediaCacheRequest::BatchThumbnail,
             IntRect(0, 0, 1200, 900));
    const QList<CacheEntryRecord> order = cache->pruneOrder();
    ASSERT_GE(order.size(), 3);
    const uint64_t before = cache->sourceLane().totalSize();
    QSettings().setValue(SettingsKey::RamCacheSize, 4096);
    cache->updateRamCacheSize();
    EXPECT_EQ(cache->sourceLane().totalSize(), before);
    QSettings().setValue(SettingsKey::RamCacheSize, 1);
    cache->updateRamCacheSize();
    EXPECT_EQ(cache->ramCacheBytes(), 1048576);
    // The pruner works on its own thread.
    EXPECT_TRUE(waitFor([&] { return !cache->isPruning(); }));
    EXPECT_LT(cache->sourceLane().totalSize(), before);
    QSettings().remove(SettingsKey::RamCacheSize);
}

}  // namespace
