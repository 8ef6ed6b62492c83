#include "MediaCacheFixture.h"

#include "ActiveItemRenderCacheInterface.h"
#include "MediaCacheActiveItems.h"
#include "MediaCacheInterface.h"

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
        MediaCacheInterface::setInstance(nullptr);
        MediaCacheFixture::TearDown();
    }

    static std::shared_ptr<ActiveImageCacheEntry> result(int width, int height, int value)
    {
        auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, width, height), 1);
        return std::make_shared<ActiveImageCacheEntry>(image, QVariantList{value});
    }

    ActiveItemRenderCacheInterface renderCache;
};

TEST_F(MediaCacheActiveItemsTest, StageResultsGoToTheActiveItemLane)
{
    const IntRect area(0, 0, 64, 48);
    renderCache.StoreStageResult(result(64, 48, 7), area, 2, QStringLiteral("Basic"), 0);
    EXPECT_GT(cache->activeItemLane().totalSize(), 0u);
    EXPECT_EQ(cache->activeItems().activeItemKeys(renderCache.itemId).size(), 1);

    const auto found = renderCache.LoadStageResult(area, area, 2, QStringLiteral("Basic"), 0);
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->image);
    EXPECT_EQ(found->image->area, area);
    EXPECT_EQ(found->parameterValues.toList().value(0).toInt(), 7);

    // The raster gone, the values stay and the stage runs for its pixels only.
    const QString key = cache->activeItems().activeItemKeys(renderCache.itemId).first();
    cache->activeItemLane().removeKey(renderCache.itemId, key);
    const auto valuesOnly = renderCache.LoadStageResult(area, area, 2, QStringLiteral("Basic"), 0);
    ASSERT_TRUE(valuesOnly);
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

    abort->SetAbortRequested(true);
    BFImageBufferPtr aborted;
    cache->activeItems().readRawImageFromDisk(*item, MediaParams(), whole, IntRect(0, 0, 300, 200),
                                              MediaCacheRequest::FullResPreview, aborted, abort.get(), false,
                                              PixelOrganization(), 255, false);
    EXPECT_FALSE(aborted);
}

}  // namespace
