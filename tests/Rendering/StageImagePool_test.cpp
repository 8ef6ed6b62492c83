/*
 * Checks that a pool hands out images laid out like directly constructed ones, and that a block of
 * memory comes back only once its last holder is gone. Reuse is observed from outside, by
 * comparing the data address of a later image with a remembered one. The remaining tests cover
 * images that outlive their pool, and MakeImage with and without a pool in the parameters.
 */
#include "BFImageBuffer.h"
#include "RenderParameters.h"
#include "StageImagePool.h"

#include <gtest/gtest.h>

namespace {

// Leaves out the data pointer and the sample values, because two separate images differ there even
// when their layouts agree.
void ExpectSameLayout(BFImageBuffer const& made, BFImageBuffer const& fresh)
{
    EXPECT_EQ(made.area, fresh.area);
    EXPECT_EQ(made.bufferSize, fresh.bufferSize);
    EXPECT_EQ(made.rowStride, fresh.rowStride);
    EXPECT_EQ(made.pixelStride, fresh.pixelStride);
    EXPECT_EQ(made.channelStride, fresh.channelStride);
    EXPECT_EQ(made.bytesPerSample, fresh.bytesPerSample);
    EXPECT_EQ(made.rowStep, fresh.rowStep);
    EXPECT_EQ(made.channelStep, fresh.channelStep);
    EXPECT_EQ(made.ownsMemory, fresh.ownsMemory);
    EXPECT_EQ(made.maxValue, fresh.maxValue);
    EXPECT_EQ(made.userFlag, fresh.userFlag);
    EXPECT_EQ(made.organization.totalChannels, fresh.organization.totalChannels);
    EXPECT_EQ(made.IsPlanar(), fresh.IsPlanar());
}

TEST(StageImagePool, LaysOutImagesAsFreshOnes)
{
    StageImagePool pool;
    struct Case
    {
        PixelOrganization organization;
        IntRect area;
        int bytesPerSample;
        bool userFlag;
    };
    // Two of the areas start away from the origin, one at a negative coordinate, so a layout that
    // assumes a start at (0, 0) would show up.
    Case const cases[] = {
        {PixelOrganization(), IntRect(0, 0, 37, 11), 4, false},
        {PixelOrganization(ColorModelRGB, 3, true), IntRect(-5, 7, 20, 30), 2, true},
        {PixelOrganization(ColorModelPlanar, 3, false), IntRect(10, 10, 43, 29), 4, false},
        {PixelOrganization::SingleChannel(), IntRect(0, 0, 1, 1), 1, false},
    };
    for (Case const& c : cases)
    {
        auto const made = pool.Take(c.organization, c.area, c.bytesPerSample, c.userFlag);
        BFImageBuffer const fresh(c.organization, c.area, c.bytesPerSample, c.userFlag);
        ExpectSameLayout(*made, fresh);
    }
}

TEST(StageImagePool, ReusesMemoryOnlyWhenNothingHoldsIt)
{
    StageImagePool pool;
    PixelOrganization const rgb;
    IntRect const area(0, 0, 64, 48);

    auto first = pool.Take(rgb, area, 4);
    // A plain address does not count as a holder, so remembering it does not keep the block in
    // use.
    void* const memory = first->data;
    {
        // Still held: a second image gets other memory.
        auto second = pool.Take(rgb, area, 4);
        EXPECT_NE(second->data, memory);
    }

    // A view of the image keeps its memory in use after the image is gone,
    // as does any other holder of the image (a cache entry).
    auto view = std::make_shared<BFImageBuffer>(*first, IntRect(0, 0, 8, 8));
    std::shared_ptr<BFImageBuffer> cached = first;
    first.reset();
    EXPECT_NE(pool.Take(rgb, area, 4)->data, memory);
    // From here only the view refers to the memory, so the next check isolates that case.
    cached.reset();
    EXPECT_NE(pool.Take(rgb, area, 4)->data, memory);
    view.reset();

    // Free now; a smaller image fits too.
    auto reused = pool.Take(rgb, IntRect(0, 0, 32, 48), 4);
    // 32 x 48 needs half the samples of the original 64 x 48, so the old block is large enough.
    EXPECT_EQ(reused->data, memory);
}

TEST(StageImagePool, ImagesOutliveThePool)
{
    // Declared outside the inner block so that the image is still held when the pool is destroyed.
    std::shared_ptr<BFImageBuffer> image;
    {
        StageImagePool pool;
        image = pool.Take(PixelOrganization(), IntRect(0, 0, 16, 16), 4);
    }
    *TypedSample<float>(*image, 0, 0, 0) = 1.5f;
    *TypedSample<float>(*image, 15, 15, 2) = 2.5f;
    EXPECT_EQ(*TypedSample<float>(*image, 0, 0, 0), 1.5f);
    EXPECT_EQ(*TypedSample<float>(*image, 15, 15, 2), 2.5f);
}

TEST(StageImagePool, MakeImageWithoutPoolAllocates)
{
    RenderParameters parameters;
    auto const image = StageImagePool::MakeImage(parameters, PixelOrganization(), IntRect(0, 0, 9, 9), 4);
    // Stops the test on null, since the next line dereferences the image.
    ASSERT_TRUE(image);
    ExpectSameLayout(*image, BFImageBuffer(PixelOrganization(), IntRect(0, 0, 9, 9), 4));

    parameters.imagePool = std::make_shared<StageImagePool>();
    void* memory = nullptr;
    {
        // The image must die at the closing brace. If it were still held, the next request could
        // not get the same memory.
        auto const pooled = StageImagePool::MakeImage(parameters, PixelOrganization(), IntRect(0, 0, 9, 9), 4);
        memory = pooled->data;
    }
    EXPECT_EQ(StageImagePool::MakeImage(parameters, PixelOrganization(), IntRect(0, 0, 9, 9), 4)->data, memory);
}

}  // namespace
