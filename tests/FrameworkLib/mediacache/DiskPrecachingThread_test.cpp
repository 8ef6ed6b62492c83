#include "MediaCacheFixture.h"

#include "DiskCache.h"
#include "DiskPrecachingThread.h"

namespace {

class DiskPrecachingThreadTest : public MediaCacheFixture
{
protected:
    void SetUp() override
    {
        makeCache();
        disk = std::make_unique<DiskCache>(diskFolder.filePath(QStringLiteral("cache")));
        disk->pause();
        if (disk->maxSizeGB() == 0)
            disk->setMaxSizeGB(1);
        thread = std::make_unique<DiskPrecachingThread>(cache.get(), disk.get());
    }

    void runFor(const std::shared_ptr<ImageMediaItem>& item)
    {
        thread->setItem(item);
        thread->start();
        ASSERT_TRUE(thread->wait(20000));
    }

    QTemporaryDir diskFolder;
    std::unique_ptr<DiskCache> disk;
    std::unique_ptr<DiskPrecachingThread> thread;
};

TEST_F(DiskPrecachingThreadTest, StoresTheMissingSizesFromOneRead)
{
    auto item = makeItem(QStringLiteral("a.jpg"), sized(3000, 2000));
    const int before = MemoryImageIO2::reads.load();
    runFor(item);
    EXPECT_EQ(MemoryImageIO2::reads.load() - before, 1);
    for (const char* key : {"OneToOne", "Preview", "Thumb"})
        EXPECT_TRUE(QFile::exists(disk->cacheFilePath(item->id(), QLatin1String(key)))) << key;

    BFImageBufferPtr preview;
    ASSERT_TRUE(disk->loadImage(item->id(), QStringLiteral("Preview"), false, preview));
    EXPECT_EQ(preview->area, IntRect(0, 0, 2048, 1365));

    // Everything on disk: the next run reads nothing.
    const int afterFirst = MemoryImageIO2::reads.load();
    runFor(item);
    EXPECT_EQ(MemoryImageIO2::reads.load(), afterFirst);
}

TEST_F(DiskPrecachingThreadTest, UnusableItemsAreSkipped)
{
    auto item = makeItem(QStringLiteral("b.jpg"));
    item->setMediaFileValidity(3);
    const int before = MemoryImageIO2::reads.load();
    runFor(item);
    auto sidecar = makeItem(QStringLiteral("c.jpg"));
    sidecar->setSidecarValidity(1);
    runFor(sidecar);
    EXPECT_EQ(MemoryImageIO2::reads.load(), before);
    EXPECT_FALSE(QFile::exists(disk->cacheFilePath(item->id(), QStringLiteral("Thumb"))));
}

TEST_F(DiskPrecachingThreadTest, InvalidatedDuringTheRunSkipsTheRestAndInvalidatesAtTheEnd)
{
    FileSpec spec = sized(1200, 800);
    spec.gate = std::make_shared<MemoryImageIO2::Gate>();
    auto item = makeItem(QStringLiteral("d.jpg"), spec);
    thread->setItem(item);
    thread->start();
    ASSERT_TRUE(waitFor([&] { return spec.gate->waiting.load() == 1; }));
    EXPECT_EQ(thread->item()->id(), item->id());
    thread->cancelIfCurrent(*item);
    spec.gate->release();
    ASSERT_TRUE(thread->wait(20000));
    EXPECT_FALSE(QFile::exists(disk->cacheFilePath(item->id(), QStringLiteral("Preview"))));
    EXPECT_TRUE(disk->invalidEntries().contains(item->id()));
}

TEST_F(DiskPrecachingThreadTest, CompressedEntriesLeavingMemoryGoToDisk)
{
    MediaCache::connectDiskCache(disk.get());
    const QUuid id = QUuid::createUuid();
    {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = id;
        entry->diskKind = QStringLiteral("Thumb");
        auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 64, 48), 2);
        raster->maxValue = 32768;
        entry->compressed = std::make_shared<MediaCompressor>();
        ASSERT_TRUE(entry->compressed->compress(raster));
    }
    MediaCache::connectDiskCache(nullptr);
    EXPECT_TRUE(QFile::exists(disk->cacheFilePath(id, QStringLiteral("Thumb"))));
}

}  // namespace
