#include "MediaCacheFixture.h"

#include "DiskCache.h"
#include "EditParameterKeys.h"
#include "ExternalTools.h"
#include "ImageIO2.h"
#include "MediaCacheActiveItems.h"
#include "MediaCompressor.h"
#include "MediaParams.h"
#include "PrePostReadCache.h"
#include "SegmentationRegion.h"
#include "StrokeList.h"
#include "UnreadableFiles.h"

#include <QFile>
#include <QSignalSpy>

#include <cstring>

namespace {

BFImageBufferPtr deepRaster(int width, int height)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1000);
    auto raster = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 2, false);
    raster->maxValue = 65535;
    std::memset(raster->data, 60, raster->bufferSize);
    return raster;
}

// Source reads with a disk cache of the test's own connected.
class MediaCacheSourceReadTest : public MediaCacheFixture
{
protected:
    void SetUp() override
    {
        disk = std::make_unique<DiskCache>(diskFolder.filePath(QStringLiteral("cache")));
        disk->pause();
        if (disk->maxSizeGB() == 0)
            disk->setMaxSizeGB(1);
        MediaCache::connectDiskCache(disk.get());
        makeCache(1, 1);
    }
    void TearDown() override
    {
        MediaCacheFixture::TearDown();
        cache.reset();
        MediaCache::connectDiskCache(nullptr);
        PrePostReadCache::instance().setCurrentItemProvider({});
        PrePostReadCache::instance().onCurrentChanged(QModelIndex(), QModelIndex());
        PrePostReadCache::instance().clear();
    }

    void read(ImageMediaItem& item, int kind, bool allowThumbnail, bool thumb, bool preview, bool full,
              BFImageBufferPtr& result)
    {
        cache->readStandardImageFromDisk(item, kind, allowThumbnail, result, thumb, preview, full, nullptr,
                                         MediaParams(), true);
    }

    QTemporaryDir diskFolder;
    std::unique_ptr<DiskCache> disk;
};

TEST_F(MediaCacheSourceReadTest, APreviewOnDiskIsUsedInsteadOfTheFile)
{
    FileSpec spec;
    spec.width = 3000;
    spec.height = 2000;
    auto item = makeItem(QStringLiteral("a.jpg"), spec);
    auto onDisk = deepRaster(2048, 1365);
    onDisk->userFlag = true;  // made from a thumbnail once; served as a source
    auto form = std::make_shared<MediaCompressor>();
    ASSERT_TRUE(form->compress(onDisk));
    disk->writeToDisk(item->id(), QStringLiteral("Preview"), form);

    MemoryImageIO2::reads = 0;
    BFImageBufferPtr result;
    read(*item, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
    EXPECT_EQ(MemoryImageIO2::reads, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->area, IntRect(0, 0, 2048, 1365));
    EXPECT_FALSE(result->userFlag);
    const auto entry = cache->sourceLane().entry(item->id(), QStringLiteral("Preview"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->compressed);  // leaves memory without being written again

    // A final rendering never asks the disk.
    BFImageBufferPtr final;
    read(*item, MediaCacheRequest::FinalRendering, false, false, false, true, final);
    EXPECT_EQ(MemoryImageIO2::reads, 1);
}

// An item whose mask holds a segmentation region reads its file, not the
// disk's lossy preview, and the disk keeps its copy.
TEST_F(MediaCacheSourceReadTest, ASegmentationRegionReadsTheFileInsteadOfTheDisk)
{
    for (const bool region : { false, true }) {
        FileSpec spec;
        spec.width = 3000;
        spec.height = 2000;
        auto item = makeItem(QStringLiteral("s%1.jpg").arg(region), spec);
        if (region) {
            item->params().appendLayer();
            StrokeList strokes;
            strokes.addStroke(SegmentationRegion());
            item->params().setValue(1, EditKey::BrushStrokes, QVariant::fromValue(strokes));
        }
        auto form = std::make_shared<MediaCompressor>();
        ASSERT_TRUE(form->compress(deepRaster(2048, 1365)));
        disk->writeToDisk(item->id(), QStringLiteral("Preview"), form);

        MemoryImageIO2::reads = 0;
        BFImageBufferPtr result;
        read(*item, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
        ASSERT_TRUE(result) << region;
        EXPECT_EQ(MemoryImageIO2::reads, region ? 1 : 0) << region;
        EXPECT_TRUE(QFile::exists(disk->cacheFilePath(item->id(), QStringLiteral("Preview")))) << region;
    }
}

TEST_F(MediaCacheSourceReadTest, APreviewOnDiskForAnotherShapeIsReadAgain)
{
    FileSpec spec;
    spec.width = 3000;
    spec.height = 2000;
    auto item = makeItem(QStringLiteral("crop.jpg"), spec);
    item->setCroppedSize(QSize(1500, 2000));
    auto form = std::make_shared<MediaCompressor>();
    ASSERT_TRUE(form->compress(deepRaster(2048, 1365)));
    disk->writeToDisk(item->id(), QStringLiteral("Preview"), form);

    MemoryImageIO2::reads = 0;
    BFImageBufferPtr result;
    read(*item, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
    EXPECT_EQ(MemoryImageIO2::reads, 1);
    ASSERT_TRUE(result);
    EXPECT_NE(result->Width(), 2048);
    const auto entry = cache->sourceLane().entry(item->id(), QStringLiteral("Preview"));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->compressed);
}

TEST_F(MediaCacheSourceReadTest, DamagedDiskFilesAreReadFromTheFileAgain)
{
    auto item = makeItem(QStringLiteral("b.jpg"));
    QFile damaged(disk->cacheFilePath(item->id(), QStringLiteral("OneToOne")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a raster");
    damaged.close();

    MemoryImageIO2::reads = 0;
    BFImageBufferPtr result;
    read(*item, MediaCacheRequest::BatchThumbnail, false, false, false, true, result);
    EXPECT_EQ(MemoryImageIO2::reads, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->area, IntRect(0, 0, 600, 400));
    EXPECT_FALSE(QFile::exists(damaged.fileName()));
}

TEST_F(MediaCacheSourceReadTest, TheReadCacheServesTheCurrentItemAtFullSize)
{
    auto item = makeItem(QStringLiteral("c.jpg"));
    PrePostReadCache& readCache = PrePostReadCache::instance();
    readCache.setCurrentItemProvider([item] { return item; });
    readCache.onCurrentChanged(QModelIndex(), QModelIndex());
    readCache.addImage(*item, deepRaster(600, 400));
    ASSERT_EQ(readCache.count(), 1);

    MemoryImageIO2::reads = 0;
    BFImageBufferPtr result;
    read(*item, MediaCacheRequest::BatchThumbnail, false, false, false, true, result);
    EXPECT_EQ(MemoryImageIO2::reads, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->area, IntRect(0, 0, 600, 400));
    EXPECT_EQ(readCache.count(), 1);  // not offered back to itself
}

// Running out of memory is said once per failed read (the window shows it
// once); the file keeps its validity.
TEST_F(MediaCacheSourceReadTest, AReadOutOfMemoryIsReported)
{
    FileSpec spec;
    spec.behaviour = MemoryImageIO2::ThrowBadAlloc;
    auto item = makeItem(QStringLiteral("huge.jpg"), spec);
    const int validity = item->mediaFileValidity();
    QSignalSpy told(cache.get(), &MediaCache::sourceReadOutOfMemory);
    BFImageBufferPtr result;
    read(*item, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
    EXPECT_FALSE(result);
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(item->mediaFileValidity(), validity);
}

// The window decodes a whole picture only within its budget (the RAM
// cache's size): beyond it a preview's read serves where one is asked for,
// reduced within the same budget, and a read that only the whole picture
// could serve is refused with why, the file's validity untouched. A final
// rendering decodes the whole picture whatever its size.
TEST_F(MediaCacheSourceReadTest, AWholeDecodeBeyondTheBudgetIsNotMadeForTheWindow)
{
    constexpr int64_t kBudget = 16LL * 1048576;
    cache->setRamCacheBytes(kBudget);
    struct Case {
        const char* what;
        int kind;
        bool preview;
        bool read;
        IntRect area;  // of the result; empty: none
    };
    const Case cases[] = {
        {"full size alone", MediaCacheRequest::FullResPreview, false, false, IntRect()},
        {"full size and preview", MediaCacheRequest::FullResPreview, true, true, IntRect(0, 0, 1920, 1440)},
        {"final rendering", MediaCacheRequest::FinalRendering, false, true, IntRect(0, 0, 2000, 1500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 2000 x 1500 takes 36 MB to decode whole.
        auto item = makeItem(QStringLiteral("%1.jpg").arg(c.what).replace(' ', '-'), sized(2000, 1500));
        const int validity = item->mediaFileValidity();
        MemoryImageIO2::reads = 0;
        MemoryImageIO2::lastBudget = 1;
        BFImageBufferPtr result;
        QString refusal;
        cache->readStandardImageFromDisk(*item, c.kind, false, result, false, c.preview, true, nullptr, MediaParams(),
                                         true, &refusal);
        EXPECT_EQ(MemoryImageIO2::reads > 0, c.read);
        EXPECT_EQ(result ? result->area : IntRect(), c.area);
        EXPECT_FALSE(cache->sourceLane().contains(item->id(), QStringLiteral("OneToOne")));
        EXPECT_EQ(item->mediaFileValidity(), c.read ? 0 : validity);
        if (c.kind == MediaCacheRequest::FinalRendering) {
            EXPECT_EQ(MemoryImageIO2::lastBudget.load(), 0u);
        } else if (c.preview) {
            EXPECT_EQ(MemoryImageIO2::lastBudget.load(), uint64_t(kBudget));
            EXPECT_TRUE(refusal.isEmpty());
        } else {
            EXPECT_EQ(refusal, QStringLiteral("the image is too large to show at full size: decoding it needs 35 MB, "
                                              "more than the 16 MB of the Image RAM Cache"));
        }
    }
}

// A reduced read the window's budget refuses (a progressive JPEG holds all
// its coefficients while it decodes: here more than a tiny Image RAM Cache)
// is not the file's fault: its thumbnail is refused with the reason, the
// file keeps its validity, and an export's rendering, which takes no
// budget, still reads it.
TEST_F(MediaCacheSourceReadTest, AThumbnailTheBudgetRefusesLeavesThePhotoExportable)
{
    if (!ExternalTools::present(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick's convert is needed";
    const QString name = QStringLiteral("progressive.jpg");
    const QString path = folder.filePath(name);
    // 4:4:4 at 3000 x 2000: about 36 MB of coefficients.
    ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                   {QStringLiteral("-size"), QStringLiteral("3000x2000"), QStringLiteral("plasma:"),
                                    QStringLiteral("-interlace"), QStringLiteral("JPEG"),
                                    QStringLiteral("-sampling-factor"), QStringLiteral("1x1"), path}));
    cache->setReaderFactory([](const QString& file) { return ImageIO2::create(file); });
    cache->setRamCacheBytes(16LL * 1048576);
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(3000, 2000));
    item->setFolder(folder.path());
    item->setFileName(name);
    item->setMediaFileValidity(0);

    ASSERT_TRUE(submit(item, request(MediaCacheRequest::BatchThumbnail), 1));
    ASSERT_TRUE(waitFor([&] { return !client.results.isEmpty(); }, 60000));
    const QString why = client.results.first().information.value(MediaCacheJobEntry::ErrorResult).toString();
    EXPECT_FALSE(client.results.first().result.value<BFImageBufferPtr>());
    EXPECT_TRUE(why.startsWith(QStringLiteral("the image is too large to show: decoding it needs ")))
        << why.toStdString();
    EXPECT_TRUE(why.endsWith(QStringLiteral("more than the 16 MB of the Image RAM Cache"))) << why.toStdString();
    // The tile's placeholder names the same reason.
    EXPECT_TRUE(UnreadableFiles::reasonFor(path).endsWith(QStringLiteral("more than the 16 MB of the Image RAM Cache")))
        << UnreadableFiles::reasonFor(path).toStdString();
    EXPECT_EQ(item->mediaFileValidity(), 0);
    EXPECT_TRUE(item->isRenderable());

    client.results.clear();
    ASSERT_TRUE(submit(item, request(MediaCacheRequest::FinalRendering, QSize(3000, 2000)), 2));
    ASSERT_TRUE(waitFor([&] { return !client.results.isEmpty(); }, 60000));
    const BFImageBufferPtr rendered = client.results.first().result.value<BFImageBufferPtr>();
    ASSERT_TRUE(rendered) << client.results.first()
                                 .information.value(MediaCacheJobEntry::ErrorResult)
                                 .toString()
                                 .toStdString();
    EXPECT_EQ(rendered->area, IntRect(0, 0, 3000, 2000));
}

// A file that is gone, has no reader or fails to read says so even on an
// item that cannot otherwise be shown (refused sidecar, unknown size).
TEST_F(MediaCacheSourceReadTest, AnUnreadableFileIsMarkedWhateverTheItemsState)
{
    struct Case {
        const char* name;
        std::function<void(ImageMediaItem&)> spoil;
    };
    const QList<Case> items = {
        {"refused sidecar", [](ImageMediaItem& i) { i.setSidecarValidity(1); }},
        {"unknown size", [](ImageMediaItem& i) { i.setImageSize(QSize()); }},
    };
    FileSpec failing;
    failing.behaviour = MemoryImageIO2::Fail;
    for (const Case& c : items) {
        auto missing = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(10, 10));
        missing->setFolder(folder.path());
        missing->setFileName(QStringLiteral("gone.jpg"));
        c.spoil(*missing);
        BFImageBufferPtr result;
        read(*missing, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
        EXPECT_EQ(missing->mediaFileValidity(), 4) << c.name;
        EXPECT_EQ(missing->validityMessage(), QStringLiteral("Missing file")) << c.name;

        auto unknown = makeItem(QStringLiteral("unknown%1.xyz").arg(c.name));
        specs.remove(unknown->filePath());  // no reader for it
        c.spoil(*unknown);
        read(*unknown, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
        EXPECT_EQ(unknown->mediaFileValidity(), 2) << c.name;

        auto broken = makeItem(QStringLiteral("broken%1.jpg").arg(c.name), failing);
        c.spoil(*broken);
        read(*broken, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(broken->mediaFileValidity(), 3) << c.name;
    }
}

// The first full read drops what thumbnail-based work left of the item,
// the values recorded for its stage results too; a second read drops
// nothing.
TEST_F(MediaCacheSourceReadTest, TheFirstFullReadForgetsTheItemsStageValues)
{
    auto item = makeItem(QStringLiteral("p.jpg"));
    ActiveItemStageStore& store = cache->activeItems().store();
    const IntRect area(0, 0, 10, 10);
    auto stage = [&] {
        auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), area, 2);
        store.store(item->id(), QStringLiteral("tone"), std::make_shared<ActiveImageCacheEntry>(image, 7), area,
                    false);
    };
    stage();
    store.removeResults(item->id(), QStringLiteral("tone"));  // the raster is gone, its values stay
    ASSERT_TRUE(store.load(item->id(), QStringLiteral("tone"), area, area));

    BFImageBufferPtr result;
    read(*item, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
    ASSERT_TRUE(result);
    EXPECT_FALSE(store.load(item->id(), QStringLiteral("tone"), area, area));
    EXPECT_EQ(store.itemsWithValues(), 0);

    stage();
    result.reset();
    read(*item, MediaCacheRequest::BatchThumbnail, false, false, true, false, result);
    ASSERT_TRUE(result);
    EXPECT_TRUE(store.load(item->id(), QStringLiteral("tone"), area, area));
}

}  // namespace
