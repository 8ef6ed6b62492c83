/*
 * Exercises a small cache that keeps rasters of more than 8 bits for the current item and answers
 * by exact size or by nearest width. The fixture plays the selection: it sets the current item,
 * then notifies the cache, which asks the provider who that is. Rasters go in through addImage(),
 * and lookups return a result code and fill an output pointer. The tests cover when rasters are
 * refused, replaced or dropped.
 */
#include "PrePostReadCache.h"

#include "FourCharCode.h"
#include "ImageMediaItem.h"

#include <gtest/gtest.h>

namespace {

// Two bytes per sample by default, since the cache would refuse 1-byte rasters. The fromThumbnail
// argument is what later reads back as userFlag.
BFImageBufferPtr raster(int width, int height, int bytesPerSample = 2, bool fromThumbnail = false)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, width, height), bytesPerSample,
                                           fromThumbnail);
}

class PrePostReadCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The provider must be set before the first select(), because the notification makes the
        // cache ask for the current item.
        cache.setCurrentItemProvider([this] { return current; });
        select(itemA);
    }

    void select(const std::shared_ptr<ImageMediaItem>& item)
    {
        // Set before the notification, as the indexes passed are empty and the provider is the
        // cache's one source for the new item.
        current = item;
        cache.onCurrentChanged(QModelIndex(), QModelIndex());
    }

    static std::shared_ptr<ImageMediaItem> makeItem()
    {
        // A fresh id on each call, so two items are never taken for the same one.
        return std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
    }

    PrePostReadCache cache;
    std::shared_ptr<ImageMediaItem> itemA = makeItem();
    std::shared_ptr<ImageMediaItem> itemB = makeItem();
    std::shared_ptr<ImageMediaItem> current;
};

TEST_F(PrePostReadCacheTest, KeepsOnlyTheCurrentItemsDeepRasters)
{
    cache.addImage(*itemA, raster(300, 200, 1));
    EXPECT_EQ(cache.count(), 0);  // 8-bit rasters are never kept
    cache.addImage(*itemB, raster(300, 200));
    EXPECT_EQ(cache.count(), 0);  // not the current item
    cache.addImage(*itemA, raster(300, 200, 4));
    cache.addImage(*itemA, raster(2048, 1365));
    EXPECT_EQ(cache.count(), 2);

    BFImageBufferPtr out;
    EXPECT_TRUE(cache.findExactSize(*itemA, QSize(2048, 1365), out, false).Succeeded());
    EXPECT_EQ(out->Width(), 2048);
    // A separate, empty pointer shows that a miss leaves the output alone; out already holds a
    // raster from the hit.
    BFImageBufferPtr untouched;
    ReadImageResult miss = cache.findExactSize(*itemA, QSize(100, 100), untouched, false);
    EXPECT_EQ(miss.code, GenericResultCode::Failed);
    EXPECT_FALSE(untouched);

    // The previous item stays answerable until a raster of the new one arrives.
    select(itemB);
    EXPECT_TRUE(cache.findClosestWidth(*itemA, 1000, out, false).Succeeded());
    // The first raster of the new item clears the old item's two, hence a count of 1.
    cache.addImage(*itemB, raster(640, 480));
    EXPECT_FALSE(cache.findClosestWidth(*itemA, 1000, out, false).Succeeded());
    EXPECT_EQ(cache.count(), 1);
}

TEST_F(PrePostReadCacheTest, ClosestWidthAndTheSixthRaster)
{
    // Heights 100 to 104 keep the two rasters of width 1200 from sharing an area, which would get
    // the second one dropped, and tell which of them was returned.
    const int widths[] = {800, 1200, 1200, 4000, 600};
    for (int i = 0; i < 5; ++i)
        cache.addImage(*itemA, raster(widths[i], 100 + i));
    BFImageBufferPtr out;
    ASSERT_TRUE(cache.findClosestWidth(*itemA, 1000, out, false).Succeeded());
    // 800 and 1200 are both 200 away from 1000, yet 1200 wins: a raster narrower than requested is
    // no answer. For the same reason 4001 finds nothing, as the widest is 4000.
    EXPECT_EQ(out->Width(), 1200);
    EXPECT_EQ(out->Height(), 101);  // the earlier of two equally close
    EXPECT_FALSE(cache.findClosestWidth(*itemA, 4001, out, false).Succeeded());

    // Five rasters are held, so a sixth empties the cache and stays as its one entry.
    cache.addImage(*itemA, raster(5000, 10));
    EXPECT_EQ(cache.count(), 1);
    ASSERT_TRUE(cache.findClosestWidth(*itemA, 1, out, false).Succeeded());
    EXPECT_EQ(out->Width(), 5000);
}

TEST_F(PrePostReadCacheTest, FullRastersDisplaceThumbnailMadeOnes)
{
    cache.addImage(*itemA, raster(300, 200, 2, true));
    cache.addImage(*itemA, raster(300, 200, 2, true));
    EXPECT_EQ(cache.count(), 1);  // a second thumbnail-made raster of that area
    BFImageBufferPtr out;
    // The last argument says whether a thumbnail-made raster will do; with false the lookup fails
    // although the size matches.
    EXPECT_FALSE(cache.findExactSize(*itemA, QSize(300, 200), out, false).Succeeded());
    EXPECT_TRUE(cache.findExactSize(*itemA, QSize(300, 200), out, true).Succeeded());
    // The count stays at 1 because the full raster takes the place of the thumbnail-made one.
    cache.addImage(*itemA, raster(300, 200));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.findExactSize(*itemA, QSize(300, 200), out, false).Succeeded());
    EXPECT_FALSE(out->userFlag);
    cache.addImage(*itemA, raster(300, 200));
    EXPECT_EQ(cache.count(), 1);  // an area already held in full
}

TEST_F(PrePostReadCacheTest, NoiseOrOrientationChangesEmptyIt)
{
    cache.addImage(*itemA, raster(300, 200));
    // This parameter does not affect the kept raster, so the invalidation must leave it; the NPlm
    // change below must not.
    itemA->params().setValue(fourCharCode("EXva"), 1.5);
    cache.onItemInvalidated(*itemA);
    EXPECT_EQ(cache.count(), 1);

    itemA->params().setValue(fourCharCode("NPlm"), 40);
    cache.onItemInvalidated(*itemA);
    EXPECT_EQ(cache.count(), 0);

    cache.addImage(*itemA, raster(300, 200));
    // The same id with 6 in place of 1 as the third argument. Copying the parameters makes the
    // orientation the one difference the cache can react to.
    ImageMediaItem turned(itemA->id(), 1, 6, QSize(6000, 4000));
    turned.setParams(itemA->params());
    cache.onItemInvalidated(turned);
    EXPECT_EQ(cache.count(), 0);

    // New file content: a new hash.
    cache.onItemInvalidated(*itemA);
    cache.addImage(*itemA, raster(300, 200));
    // Nothing has changed since the call before, so the raster stays. This shows that the drop
    // below comes from the hash alone.
    cache.onItemInvalidated(*itemA);
    EXPECT_EQ(cache.count(), 1);
    itemA->mediaFile().setHash(QUuid::createUuid());
    cache.onItemInvalidated(*itemA);
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(PrePostReadCacheTest, UnusableCurrentItemIsNotFollowed)
{
    auto unreadable = makeItem();
    unreadable->setMediaFileValidity(3);
    select(unreadable);
    // SetUp had selected itemA, so a null id shows that the cache let go of it and did not take on
    // the unusable item.
    EXPECT_TRUE(cache.currentId().isNull());
    cache.addImage(*unreadable, raster(300, 200));
    EXPECT_EQ(cache.count(), 0);
}

}  // namespace
