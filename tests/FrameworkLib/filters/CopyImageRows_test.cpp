/*
 * Checks CopyImageRows by filling a source image with a value unique to each position and channel,
 * marking the target with -1, copying, and comparing every target sample. Samples inside the
 * intersection of the copy, source and target areas must hold the source's value, and those
 * outside must still hold -1. A second test expects std::invalid_argument when sample size or
 * channels differ.
 */
#include "CopyImageRows.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// With x below 4096 and c below 4, no two samples share a value, so a shifted row or swapped
// channel shows. Quarters are still exact in a float below 4194304, which covers the rows compared
// here (y up to 999).
float pattern(int x, int y, int c)
{
    return float(y * 4096 + x) + 0.25f * float(c);
}

struct Layout
{
    const char* name;
    PixelOrganization organization;
    IntRect sourceArea;
    IntRect targetArea;
    IntRect copyArea;
};

// Large enough that the rows go to several threads, and small ones that stay on one.
TEST(CopyImageRows, CopiesExactlyTheSharedAreaOfEveryChannel)
{
    // In the first layout the shared area is (100, 50, 1200, 1000): the target sets left, top and
    // bottom, the source sets right.
    const Layout layouts[] = {
        {"interleaved, large", PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 1200, 1100),
         IntRect(100, 50, 1300, 1000), IntRect(-10, 20, 1250, 1050)},
        {"planar, large", PixelOrganization(ColorModelPlanar, 3, false), IntRect(0, 0, 1500, 1000),
         IntRect(0, 0, 1500, 1000), IntRect(3, 7, 1497, 993)},
        {"interleaved, small", PixelOrganization(ColorModelRGB, 3, false), IntRect(2, 3, 40, 30),
         IntRect(0, 0, 20, 20), IntRect(0, 0, 100, 100)},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        BFImageBuffer source(layout.organization, layout.sourceArea, 4);
        BFImageBuffer target(layout.organization, layout.targetArea, 4);
        const int channels = layout.organization.totalChannels;
        for (int y = source.area.top; y < source.area.bottom; ++y)
            for (int x = source.area.left; x < source.area.right; ++x)
                for (int c = 0; c < channels; ++c)
                    *TypedSample<float>(source, x, y, c) = pattern(x, y, c);
        for (int y = target.area.top; y < target.area.bottom; ++y)
            for (int x = target.area.left; x < target.area.right; ++x)
                for (int c = 0; c < channels; ++c)
                    *TypedSample<float>(target, x, y, c) = -1.0f;

        CopyImageRows(target, source, layout.copyArea);

        const IntRect copied = layout.copyArea.Intersection(layout.sourceArea).Intersection(layout.targetArea);
        // Mismatches are counted so that a broken copy reports one failure per layout, not
        // millions.
        int wrong = 0;
        for (int y = target.area.top; y < target.area.bottom; ++y)
            for (int x = target.area.left; x < target.area.right; ++x)
                for (int c = 0; c < channels; ++c) {
                    const bool inside = x >= copied.left && x < copied.right && y >= copied.top && y < copied.bottom;
                    const float expected = inside ? pattern(x, y, c) : -1.0f;
                    wrong += *TypedSample<float>(target, x, y, c) != expected;
                }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CopyImageRows, RefusesImagesOfDifferentLayouts)
{
    BFImageBuffer floats(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 8, 8), 4);
    BFImageBuffer shorts(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 8, 8), 2);
    BFImageBuffer withAlpha(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 8, 8), 4);
    EXPECT_THROW(CopyImageRows(floats, shorts, floats.area), std::invalid_argument);
    EXPECT_THROW(CopyImageRows(floats, withAlpha, floats.area), std::invalid_argument);
}

}  // namespace
