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
