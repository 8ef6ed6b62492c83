/*
 * Drives the cache's source loading with readers that work from memory, and checks what ends up in
 * the source lane, on the item and in the edit given to the read. Most tests go through one
 * helper, which hands a target area to the cache and returns the raster or null; the lane is then
 * asked by item id and the frame key of that same area. Each test has a cache of its own, but the
 * read counter, the PSD thumbnail box, the disk cache and the settings belong to the whole
 * process. Tests therefore compare counters by difference and put the shared state back when they
 * end.
 */
#include "MediaCacheFixture.h"

#include "DiskCache.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ProgressAbortDelegate.h"
#include "PsdDocument.h"
#include "PsdReader.h"
#include "QPSDImageIO.h"
#include "SharedSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>
#include <thread>

namespace {

class MediaCacheSourceLoadingTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(); }

    // Null means that nothing was delivered, be it an abort or a failed read. Each call gets a
    // fresh abort delegate unless one is passed, so an abort asked for in one load cannot reach
    // the next. The organization and maximum value the cache reports are dropped.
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
    // The gate holds the reader inside its read until released, which keeps the first job
    // unfinished while the second starts.
    spec.gate = std::make_shared<MemoryImageIO2::Gate>();
    auto item = makeItem(QStringLiteral("a.jpg"), spec);
    const IntRect target(0, 0, 450, 300);
    // The counter is static and runs on across tests, so only the difference counts.
    const int readsBefore = MemoryImageIO2::reads.load();

    BFImageBufferPtr first, second;
    std::thread a([&] { first = load(*item, MediaCacheRequest::BatchThumbnail, target); });
    // The second thread may start only once the first is known to be inside the read; otherwise
    // either could be the reader.
    ASSERT_TRUE(waitFor([&] { return spec.gate->waiting.load() == 1; }));
    std::thread b([&] { second = load(*item, MediaCacheRequest::BatchThumbnail, target); });
    // Nothing signals that the second job has reached the cache, so it is given a moment. Should
    // it come later, it finds the stored raster and the count is still one.
    QThread::msleep(30);
    // This has to come before the joins: the first thread cannot end while the gate is shut.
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
    // The helper asked for storing, so it is the request's kind that keeps the raster out of the
    // lane.
    EXPECT_FALSE(cache->sourceLane().contains(item->id(), MediaCache::frameKey(target)));

    auto aborted = std::make_shared<ProgressAbortDelegate>();
    // Set before the load starts, so the abort is already there at the cache's first look.
    aborted->SetAbortRequested(true);
    auto other = makeItem(QStringLiteral("c.jpg"));
    EXPECT_FALSE(load(*other, MediaCacheRequest::BatchThumbnail, target, aborted));
    EXPECT_FALSE(cache->sourceLane().contains(other->id(), MediaCache::frameKey(target)));

    // A pre-cache job's entry is flagged as pre-cached.
    const IntRect between(0, 0, 450, 300);  // no standard size: resized and stored
    // The aborted load left nothing for this item under either area, so the entry found next comes
    // from this load.
    load(*other, MediaCacheRequest::PreCacheStandardSize, between);
    auto entry = cache->sourceLane().entry(other->id(), MediaCache::frameKey(between));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->preCache.load());
}

// The PSD writer's embedded thumbnail takes the program's preview box,
// which is doubled on a high-density display.
TEST_F(MediaCacheSourceLoadingTest, PsdThumbnailTakesThePreviewBox)
{
    MediaCache* process = MediaCache::instance();
    EXPECT_EQ(QPSDImageIO::thumbnailRectFor(IntRect(0, 0, 6000, 4000)),
              process->previewRectFor(IntRect(0, 0, 6000, 4000)));

    QTemporaryDir dir;
    const struct {
        double ratio;
        // The box is 2048 wide at a ratio of 1 and 4096 at 2. For 4200 x 1000 the heights are 1000
        // * 2048 / 4200 = 487.6, rounded to 488, and 1000 * 4096 / 4200 = 975.2, rounded to 975.
        QSize thumbnail;
    } cases[] = { { 1.0, QSize(2048, 488) }, { 2.0, QSize(4096, 975) } };
    for (const auto& c : cases) {
        MediaCache::Options options;
        options.workerCount = 1;
        options.devicePixelRatio = c.ratio;
        MediaCache display(options);
        // The box refers to this pass's cache, which is gone when the pass ends; it must be
        // replaced before another PSD is written.
        QPSDImageIO::setThumbnailBox([&display](const IntRect& image) { return display.previewRectFor(image); });
        PixelOrganization organization(ColorModelRGB, 3, false);
        auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, 4200, 1000), 1);
        image->maxValue = 255;
        std::memset(image->data, 128, size_t(image->rowStride) * 1000);
        const QString path = dir.filePath(QStringLiteral("x%1.psd").arg(c.ratio));
        ASSERT_TRUE(QPSDImageIO(QString()).writeImage(image, path, nullptr).Succeeded());
        PsdDocument document;
        PsdReader::Options read;
        read.readComposite = false;
        ASSERT_EQ(PsdReader::readFile(QFile::encodeName(path).toStdString(), document, read), PsdReader::Status::Ok);
        EXPECT_EQ(QSize(int(document.thumbnailWidth), int(document.thumbnailHeight)), c.thumbnail) << c.ratio;
    }
    // The box is static, so later tests would otherwise call into a destroyed cache.
    QPSDImageIO::setThumbnailBox([](const IntRect& image) { return MediaCache::instance()->previewRectFor(image); });
}

TEST_F(MediaCacheSourceLoadingTest, InvalidationForgetsTheItemEverywhere)
{
    auto item = makeItem(QStringLiteral("d.jpg"));
    const IntRect target(0, 0, 300, 200);
    load(*item, MediaCacheRequest::BatchThumbnail, target);
    auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(), target, 1);
    // The number 42 is part of the key: the same item and area asked for with 43 find nothing.
    cache->storeRendered(item->id(), 42, target, raster, MediaCacheRequest::BatchThumbnail, nullptr);
    IntRect found;
    EXPECT_TRUE(cache->findRendered(item->id(), 42, target, target, false, found));
    EXPECT_EQ(found, target);
    EXPECT_FALSE(cache->findRendered(item->id(), 43, target, target, false, found));

    DiskCache* disk = DiskCache::instance();
    // Paused, so that the item is still among the invalid entries when they are looked at.
    disk->pause();
    cache->invalidate(*item);
    EXPECT_FALSE(cache->sourceLane().contains(item->id(), MediaCache::frameKey(target)));
    EXPECT_FALSE(cache->findRendered(item->id(), 42, target, target, false, found));
    EXPECT_TRUE(disk->invalidEntries().contains(item->id()));
    // The disk cache is the process's own and would stay paused for the tests that follow.
    disk->resume();
}

TEST_F(MediaCacheSourceLoadingTest, SmallOperations)
{
    MediaCacheRequest request;
    // Only the full renders, kinds 0 to 2, get the render threads.
    const struct {
        int kind;
        bool renderThreads;
    } kinds[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, false}, {12, false}, {13, false}};
    for (const auto& k : kinds) {
        request.kind = k.kind;
        EXPECT_EQ(cache->threadCountForRequest(request), k.renderThreads ? cache->renderThreads() : 1) << k.kind;
    }
    // A picture that fits is not enlarged. 6000 x 4000 is scaled by 2048 / 6000, and its height of
    // 1365.3 becomes 1365.
    EXPECT_EQ(cache->previewRectFor(IntRect(0, 0, 1000, 500)), IntRect(0, 0, 1000, 500));
    EXPECT_EQ(cache->previewRectFor(IntRect(0, 0, 6000, 4000)), IntRect(0, 0, 2048, 1365));

    auto item = makeItem(QStringLiteral("e.jpg"));
    const IntRect target(0, 0, 450, 300);
    load(*item, MediaCacheRequest::BatchThumbnail, target);
    // Shows that the load stored something; without it the zero after the clear would prove
    // nothing.
    ASSERT_GT(cache->sourceLane().totalSize(), 0u);
    cache->clearRasterFromCache();
    EXPECT_EQ(cache->sourceLane().totalSize(), 0u);

    const quint64 before = MediaCache::previewRequestCount(true);
    MediaCache::countPreviewRequest(true);
    EXPECT_EQ(MediaCache::previewRequestCount(true), before + 1);
}

TEST_F(MediaCacheSourceLoadingTest, LoweringTheBudgetPrunesRaisingItDoesNot)
{
    // The temporary item lives only until its load returns, while its entry stays in the lane.
    for (const char* name : {"f.jpg", "g.jpg", "h.jpg"})
        load(*makeItem(QLatin1String(name), sized(2000, 1500)), MediaCacheRequest::BatchThumbnail,
             IntRect(0, 0, 1200, 900));
    const QList<CacheEntryRecord> order = cache->pruneOrder();
    ASSERT_GE(order.size(), 3);
    const uint64_t before = cache->sourceLane().totalSize();
    // The setting counts in units of 1048576 bytes, and the cache takes it up when
    // updateRamCacheSize is called.
    QSettings().setValue(SettingsKey::RamCacheSize, 4096);
    cache->updateRamCacheSize();
    EXPECT_EQ(cache->sourceLane().totalSize(), before);
    QSettings().setValue(SettingsKey::RamCacheSize, 1);
    // A single 1200 x 900 raster has 1,080,000 pixels, so even at one byte each it exceeds the new
    // budget of 1,048,576 bytes.
    cache->updateRamCacheSize();
    EXPECT_EQ(cache->ramCacheBytes(), 1048576);
    // The pruner works on its own thread.
    EXPECT_TRUE(waitFor([&] { return !cache->isPruning(); }));
    EXPECT_LT(cache->sourceLane().totalSize(), before);
    // Settings outlive the cache, and a budget of 1 left behind would starve later tests.
    QSettings().remove(SettingsKey::RamCacheSize);
}

// A missing file is marked on every item, whatever its sidecar or size; a
// file that is there and fails its read is marked only when the item could
// otherwise be shown from it.
TEST_F(MediaCacheSourceLoadingTest, OnlyAnItemShownFromItsFileIsMarkedUnreadable)
{
    struct Case {
        const char* name;
        bool exists;
        QSize size;
        int sidecar;
        int validity;
        int expected;
    };
    // The last two rows start from different validities, 0 and 8191, to show that the old value is
    // kept and not reset.
    const Case cases[] = {
        {"missing", false, QSize(10, 10), 0, 8191, 4},
        {"missing checked", false, QSize(10, 10), 0, 0, 4},
        {"missing, sidecar broken", false, QSize(10, 10), 1, 8191, 4},
        {"missing, size unknown", false, QSize(-1, -1), 0, 8191, 4},
        {"missing, sidecar refused", false, QSize(10, 10), 2, 8191, 4},
        {"broken, sidecar broken", true, QSize(10, 10), 1, 0, 0},
        {"broken, size unknown", true, QSize(-1, 10), 0, 8191, 8191},
    };
    for (const Case& c : cases) {
        FileSpec spec;
        spec.behaviour = MemoryImageIO2::ThrowError;
        auto item = makeItem(QStringLiteral("%1.jpg").arg(QLatin1String(c.name)), spec);
        // Only the file goes; the item and its reader's spec stay, so the missing file has to be
        // noticed on the disk.
        if (!c.exists)
            QFile::remove(item->filePath());
        item->setImageSize(c.size);
        item->setSidecarValidity(c.sidecar);
        item->setMediaFileValidity(c.validity);
        // The reader throws, yet the error must not leave the load: it comes back as no image.
        EXPECT_FALSE(load(*item, MediaCacheRequest::BatchThumbnail, IntRect(0, 0, 300, 200))) << c.name;
        EXPECT_EQ(item->mediaFileValidity(), c.expected) << c.name;
    }
}

// The read gets the edit with the automatic lens modes of the file: a raw's
// distortion and vignetting become "Profile", other files' "Off", and an
// automatic chromatic aberration "Off"; modes set by the user stay.
TEST_F(MediaCacheSourceLoadingTest, TheReadEditHasTheLensModesOfTheFile)
{
    struct Case {
        const char* name;
        int set;  // 0: automatic
        int distortion;
        int vignette;
        int chromatic;
    };
    // An automatic 0 becomes 1 for "Profile" or 2 for "Off"; the 3 in the last row stands for a
    // mode set by the user and passes through.
    const Case cases[] = {
        {"a.NEF", 0, 1, 1, 2},
        {"a.dng", 0, 1, 1, 2},
        {"a.jpg", 0, 2, 2, 2},
        {"a.jpg", 3, 3, 3, 3},
    };
    // In the order of the expected fields: distortion, vignetting, chromatic aberration.
    const int keys[] = {fourCharCode("LCep"), fourCharCode("LCev"), fourCharCode("LCec")};
    for (const Case& c : cases) {
        // The item's type is 3 in every row and no file is made, so the name alone tells a raw
        // from a JPEG.
        ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(10, 10));
        item.setFolder(folder.path());
        item.setFileName(QLatin1String(c.name));
        MediaParams params;
        for (const int key : keys)
            params.setValue(key, c.set);
        const MediaParams edit = MediaCache::sourceReadEdit(item, params);
        EXPECT_EQ(edit.value(keys[0]).toInt(), c.distortion) << c.name;
        EXPECT_EQ(edit.value(keys[1]).toInt(), c.vignette) << c.name;
        EXPECT_EQ(edit.value(keys[2]).toInt(), c.chromatic) << c.name;
        // The caller's edit is left as it was.
        EXPECT_EQ(params.value(keys[0]).toInt(), c.set) << c.name;
    }
}

}  // namespace
