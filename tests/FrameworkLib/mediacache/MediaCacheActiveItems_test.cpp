/*
 * Exercises a media cache's active item results, both through the render-side cache interface and
 * by direct calls on the cache. The fixture registers the cache's active items as the process-wide
 * MediaCacheInterface, so what the render side stores and loads ends up in this cache, where the
 * tests count keys and measure the lane. That registration has to precede the first store and is
 * withdrawn at teardown. The raw reread tests skip the render side and look at the raster they get
 * back, while the last test watches the lane's size with the brush tool on.
 */
#include "MediaCacheFixture.h"

#include "ActiveItemRenderCacheInterface.h"
#include "MediaCacheActiveItems.h"
#include "FourCharCode.h"
#include "MediaCacheInterface.h"
#include "MediaParams.h"

#include <algorithm>

namespace {

// The render framework's active item cache reaching a media cache installed
// as the process's MediaCacheInterface.
class MediaCacheActiveItemsTest : public MediaCacheFixture
{
protected:
    void SetUp() override
    {
        makeCache(1, 1);
        cache->setMaxActiveItemCacheSize(16 * 1048576);  // no screens here
        MediaCacheInterface::setInstance(&cache->activeItems());
        renderCache.itemId = QUuid::createUuid();
        renderCache.requestKind = MediaCacheRequest::FullResPreview;
    }
    void TearDown() override
    {
        // The registered pointer refers to a part of the cache, so it is withdrawn before the
        // fixture's own teardown. Left in place, the process-wide instance could outlive the cache
        // it points into.
        MediaCacheInterface::setInstance(nullptr);
        MediaCacheFixture::TearDown();
    }

    // Builds a stage result whose raster starts at the origin. The pixels are not filled in, so a
    // test may rely on the area and on the value, which travels as the single element of a list.
    static std::shared_ptr<ActiveImageCacheEntry> result(int width, int height, int value)
    {
        auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, width, height), 1);
        return std::make_shared<ActiveImageCacheEntry>(image, QVariantList{value});
    }

    ActiveItemRenderCacheInterface renderCache;
};

// A stored stage has two parts that are kept apart: the raster, which counts towards the lane's
// size, and the parameter values, which survive the raster's removal.
TEST_F(MediaCacheActiveItemsTest, StageResultsGoToTheActiveItemLane)
{
    const IntRect area(0, 0, 64, 48);
    renderCache.StoreStageResult(result(64, 48, 7), area, 2, QStringLiteral("Basic"), 0);
    EXPECT_GT(cache->activeItemLane().totalSize(), 0u);
    EXPECT_EQ(cache->activeItems().activeItemKeys(renderCache.itemId).size(), 1);

    // The lookup repeats the stage number, name and last argument given to the store.
    const auto found = renderCache.LoadStageResult(area, area, 2, QStringLiteral("Basic"), 0);
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->image);
    EXPECT_EQ(found->image->area, area);
    // A missing list element would read as 0, so a 7 shows that the stored value itself came back.
    EXPECT_EQ(found->parameterValues.toList().value(0).toInt(), 7);

    // The raster gone, the values stay and the stage runs for its pixels only.
    const QString key = cache->activeItems().activeItemKeys(renderCache.itemId).first();
    // Only the lane's raster goes here. The key comes from the active items, which go on knowing
    // the stage's values.
    cache->activeItemLane().removeKey(renderCache.itemId, key);
    const auto valuesOnly = renderCache.LoadStageResult(area, area, 2, QStringLiteral("Basic"), 0);
    ASSERT_TRUE(valuesOnly);
    // A result without an image differs from no result at all: callers have to check the image
    // separately before using it.
    EXPECT_FALSE(valuesOnly->image);
    EXPECT_EQ(valuesOnly->parameterValues.toList().value(0).toInt(), 7);
}

TEST_F(MediaCacheActiveItemsTest, AStoreForOneItemDropsOtherItemsLayerResults)
{
    const IntRect area(0, 0, 32, 32);
    ActiveItemRenderCacheInterface layers;
    layers.itemId = QUuid::createUuid();
    layers.requestKind = MediaCacheRequest::RenderAllLayers;
    layers.StoreStageResult(result(32, 32, 1), area, 0, QStringLiteral("Layer"), 0);
    // Without this check, the empty key list expected further down would also hold if the layer
    // result had never been stored.
    ASSERT_EQ(cache->activeItems().activeItemKeys(layers.itemId).size(), 1);

    renderCache.StoreStageResult(result(32, 32, 2), area, 0, QStringLiteral("Basic"), 0);
    EXPECT_TRUE(cache->activeItems().activeItemKeys(layers.itemId).isEmpty());
    EXPECT_EQ(cache->activeItems().activeItemKeys(renderCache.itemId).size(), 1);
}

TEST_F(MediaCacheActiveItemsTest, RawRereadsUseTheSourceLoading)
{
    auto item = makeItem(QStringLiteral("a.jpg"));
    auto abort = std::make_shared<ProgressAbortDelegate>();
    BFImageBufferPtr raster;
    const IntRect whole(0, 0, 600, 400);
    cache->activeItems().readRawImageFromDisk(*item, MediaParams(), whole, whole, MediaCacheRequest::FullResPreview,
                                              raster, abort.get(), false, PixelOrganization(), 255, false);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->area, whole);

    // The delegate is the one the first read used, and that read had to finish before the flag was
    // set. With the abort already requested, the read leaves the raster null.
    abort->SetAbortRequested(true);
    BFImageBufferPtr aborted;
    cache->activeItems().readRawImageFromDisk(*item, MediaParams(), whole, IntRect(0, 0, 300, 200),
                                              MediaCacheRequest::FullResPreview, aborted, abort.get(), false,
                                              PixelOrganization(), 255, false);
    EXPECT_FALSE(aborted);
}

// Rereads of the whole uncropped image (the spot finder's, say) carry the
// lens correction of the edit, as the render's source does; a part of the
// image and an edit without correction come as read.
TEST_F(MediaCacheActiveItemsTest, WholeImageRereadsAreLensCorrectedAsTheRendersSource)
{
    auto item = makeItem(QStringLiteral("flat.jpg"), sized(320, 240));
    MediaParams vignetting;
    vignetting.setValue(0, fourCharCode("LCev"), 3);
    vignetting.setValue(0, fourCharCode("LMvc"), 80);
    const IntRect whole(0, 0, 320, 240);
    // Reads channel 1 at whichever sample depth the raster has. The values are only compared
    // within one raster, so the two depths need no common scale.
    const auto green = [](const BFImageBufferPtr& image, int x, int y) {
        return image->bytesPerSample == 1 ? int(*TypedSample<uint8_t>(*image, x, y, 1))
                                          : int(*TypedSample<uint16_t>(*image, x, y, 1));
    };
    struct Case
    {
        const char* what;
        // A reference, not a copy: the edits in the table have to outlive it, which is why the
        // empty one is a named local too.
        const MediaParams& edit;
        IntRect area;
        bool corrected;
    };
    const MediaParams none;
    const Case cases[] = {
        {"whole image, vignetting corrected", vignetting, whole, true},
        {"whole image, no correction asked", none, whole, false},
        {"a block of the image", vignetting, IntRect(0, 0, 160, 120), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BFImageBufferPtr raster;
        cache->activeItems().readRawImageFromDisk(*item, c.edit, c.area, whole,
                                                  MediaCacheRequest::BatchThumbnail, raster, nullptr, false,
                                                  PixelOrganization(), 255, false);
        ASSERT_TRUE(raster);
        ASSERT_EQ(raster->area, c.area);
        // The block ends at the image's centre.
        const int corner = green(raster, 2, 2);
        // For the 160 x 120 block the clamps give (159, 119), its last pixel; for the whole image
        // they give (160, 120).
        const int centre = green(raster, std::min(160, c.area.right - 1), std::min(120, c.area.bottom - 1));
        // This works because the picture is uniform: uncorrected, corner and centre are equal, so
        // a difference can only come from the correction.
        EXPECT_EQ(corner != centre, c.corrected) << corner << " " << centre;
    }
}

TEST_F(MediaCacheActiveItemsTest, BrushResultsStayBelowWhereThePrunerStarts)
{
    // While the brush paints, the item's results may take the whole budget,
    // but no more than the pruner holds the lanes to: above that, every
    // store in any lane would launch a pass that drops the other lanes.
    constexpr int64_t MB = 1048576;
    cache->setRamCacheBytes(8 * MB);
    cache->setMaxActiveItemCacheSize(MB);
    MediaCacheActiveItems::setBrushToolActive(true);
    // The brush flag is static and would carry over into later tests, so a destructor resets it
    // however this test ends.
    struct BrushOff
    {
        ~BrushOff() { MediaCacheActiveItems::setBrushToolActive(false); }
    } brushOff;

    const QUuid item = QUuid::createUuid();
    const IntRect area(0, 0, 256, 256);
    const uint64_t size = result(256, 256, 0)->image->bufferSize;
    uint64_t largest = 0;
    // Offers twice the lane capacity, so the limit is really reached. The stage number rises by
    // one per round, since stored grows by size, and each store therefore has a name of its own.
    for (uint64_t stored = 0; stored < 2 * cache->laneCapacity(); stored += size) {
        cache->activeItems().storeActiveItemResult(item, result(256, 256, 1), area,
                                                   QStringLiteral("Stage%1").arg(stored / size), false);
        // The peak is taken after each store, because a final size within the limit could hide an
        // earlier overshoot.
        largest = std::max<uint64_t>(largest, cache->activeItemLane().totalSize());
    }
    EXPECT_GT(largest, uint64_t(MB)) << "the brush lifts the lane's own limit";
    EXPECT_LE(largest, cache->pruneCapacity());
}

}  // namespace
