#include "DenoiseMarginTask.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

// A task missing its image or its margins is a fault of the stage that made
// it: it fails instead of leaving the tile with no margins.
TEST(DenoiseMarginTask, WithoutImageOrMarginsThrows)
{
    BFImageBuffer const image(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 8, 8), 4);
    for (bool const withImage : {false, true})
        for (bool const withMargins : {false, true})
        {
            SCOPED_TRACE(testing::Message() << withImage << " " << withMargins);
            SharpenMargins margins;
            DenoiseMarginTask task(nullptr, nullptr);
            task.image = withImage ? &image : nullptr;
            task.margins = withMargins ? &margins : nullptr;
            task.tile = IntRect(2, 2, 6, 6);
            task.depth = 2;
            if (withImage && withMargins)
            {
                task.Run();
                ASSERT_TRUE(margins.above);
                EXPECT_EQ(margins.above->organization.totalChannels, 1);
            }
            else
                EXPECT_THROW(task.Run(), std::logic_error);
        }
}

// A tile with a chroma step reads every sample around it: those margins are
// copies of the input's samples, the luma ones a single plane.
TEST(DenoiseMarginTask, MarginsHoldTheYOrEverySample)
{
    BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 8, 8), 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(image, x, y, c) = float(100 * y + 10 * x + c);
    for (bool const lumaOnly : {true, false})
    {
        SCOPED_TRACE(lumaOnly);
        SharpenMargins margins;
        DenoiseMarginTask task(nullptr, nullptr);
        task.image = &image;
        task.margins = &margins;
        task.tile = IntRect(2, 2, 6, 6);
        task.depth = 2;
        task.lumaOnly = lumaOnly;
        task.Run();
        ASSERT_TRUE(margins.above && margins.below && margins.left && margins.right);
        EXPECT_EQ(margins.above->area, IntRect(0, 0, 8, 2));
        EXPECT_EQ(margins.right->area, IntRect(6, 2, 8, 6));
        EXPECT_EQ(margins.left->organization.totalChannels, lumaOnly ? 1 : 3);
        if (!lumaOnly) {
            EXPECT_EQ(*TypedSample<float>(*margins.below, 7, 7, 2), 772.0f);
        }
    }
}
