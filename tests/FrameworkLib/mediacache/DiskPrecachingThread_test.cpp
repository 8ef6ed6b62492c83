#include "MediaCacheFixture.h"

#include "DiskCache.h"
#include "DiskPrecachingThread.h"
#include "FourCharCode.h"
#include "MediaParams.h"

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

// A picture whose whole decode would take more than half the decode budget
// gets only its smaller classes ahead, each read reduced.
TEST_F(DiskPrecachingThreadTest, APictureBeyondHalfTheBudgetGetsNoWholeDecodeAhead)
{
    // 2000 x 1500 takes 36 MB to decode whole; half the budget is 32 MB.
    cache->setRamCacheBytes(64LL * 1048576);
    auto item = makeItem(QStringLiteral("large.jpg"), sized(2000, 1500));
    runFor(item);
    EXPECT_FALSE(QFile::exists(disk->cacheFilePath(item->id(), QStringLiteral("OneToOne"))));
    for (const char* key : {"Preview", "Thumb"})
        EXPECT_TRUE(QFile::exists(disk->cacheFilePath(item->id(), QLatin1String(key)))) << key;

    // Within half the budget the whole picture is decoded ahead.
    auto smaller = makeItem(QStringLiteral("smaller.jpg"), sized(1600, 1200));
    runFor(smaller);
    EXPECT_TRUE(QFile::exists(disk->cacheFilePath(smaller->id(), QStringLiteral("OneToOne"))));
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

// A cropped item's preview and thumbnail are the whole image at the scale
// that lets the crop fill the standard sizes; a later read of the item
// takes them from disk instead of reading the file.
TEST_F(DiskPrecachingThreadTest, ACroppedItemsPrecachedSizesServeItsReads)
{
    auto item = makeItem(QStringLiteral("crop.jpg"), sized(3000, 2000));
    MediaParams edit;
    edit.setValue(fourCharCode("CrRt"), "{0,0,0,0.5,1}");  // the left half
    item->setParams(edit);
    item->setCroppedSize(QSize(1500, 2000));
    runFor(item);

    // Preview: 1500 x 2000 fitted into 2048 x 1440 is 1080 x 1440, so the
    // whole image at 1080/1500.
    BFImageBufferPtr preview;
    ASSERT_TRUE(disk->loadImage(item->id(), QStringLiteral("Preview"), false, preview));
    EXPECT_EQ(preview->area, IntRect(0, 0, 2160, 1440));
    // Thumb: 225 x 300, so the whole image at 225/1500 (0.15 as a float
    // rounds 450 up).
    BFImageBufferPtr thumb;
    ASSERT_TRUE(disk->loadImage(item->id(), QStringLiteral("Thumb"), false, thumb));
    EXPECT_EQ(thumb->area, IntRect(0, 0, 451, 300));

    MediaCache::connectDiskCache(disk.get());
    struct Case {
        const char* name;
        bool thumb, preview, allowThumbnail;
        IntRect frame;
    };
    const Case cases[] = {
        {"preview", false, true, false, IntRect(0, 0, 2160, 1440)},
        {"thumbnail", true, false, true, IntRect(0, 0, 451, 300)},
    };
    for (const Case& c : cases) {
        cache->sourceLane().removeItem(item->id());
        const int before = MemoryImageIO2::reads.load();
        BFImageBufferPtr result;
        cache->readStandardImageFromDisk(*item, MediaCacheRequest::BatchThumbnail, c.allowThumbnail, result, c.thumb,
                                         c.preview, false, nullptr, item->params(), true);
        EXPECT_EQ(MemoryImageIO2::reads.load(), before) << c.name;
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->area, c.frame) << c.name;
    }
    MediaCache::connectDiskCache(nullptr);
}

}  // namespace
