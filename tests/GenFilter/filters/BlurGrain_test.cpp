/*
 * Applies addBlurGrain to planes of one grey value with a hand-made focus map, where 1 is sharp
 * and 0 fully blurred. The checks cover where grain appears, how strong it gets, and that it does
 * not depend on the tile being rendered.
 */
#include "BlurGrain.h"

#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

BlurPlaneList grey(const IntRect& area, float v)
{
    BlurPlaneList planes = BokehConvolution::makePlanes(3, area);
    for (const auto& p : planes)
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                *p->SampleAt(x, y) = v;
    return planes;
}

} // namespace

TEST(BlurGrain, SharpPixelsGetNoGrainAndBlurredOnesStayInTheAmplitude)
{
    const IntRect area(0, 0, 64, 48);
    BlurPlane depth(area);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            *depth.SampleAt(x, y) = x < 32 ? 1.0f : 0.0f;
    const BlurPlaneList planes = grey(area, 0.25f);
    const float diagonal = 2000.0f;  // cell (0.5 x 0.9 + 0.1) x 10 = 5.5 pixels
    addBlurGrain(planes, 3, depth, 20.0f, diagonal, 1.0f, 0.5f, 7, 2.0f, nullptr, nullptr);
    const float amplitude = 0.2f;
    int changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const float v = *planes[0]->SampleAt(x, y);
            if (x < 32) {
                ASSERT_EQ(v, 0.25f);
                continue;
            }
            // The grain is bounded in the encoded domain, here a square root: 0.25 encodes to 0.5,
            // so results lie between 0.3 and 0.7 encoded, or 0.09 and 0.49 linear.
            const float encoded = std::sqrt(v);
            ASSERT_LE(std::fabs(encoded - 0.5f), amplitude + 1e-6f);
            ASSERT_EQ(v, *planes[2]->SampleAt(x, y));  // one grain for every colour
            changed += v != 0.25f ? 1 : 0;
        }
    // Half the image, 32 x 48 = 1536 pixels, is blurred; without this check, adding no grain would
    // pass.
    EXPECT_GT(changed, 1000);
}

TEST(BlurGrain, GrainIsTheSameInEveryTile)
{
    const IntRect whole(0, 0, 40, 40);
    BlurPlane depth(whole);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            *depth.SampleAt(x, y) = 0.0f;
    const BlurPlaneList full = grey(whole, 0.5f);
    addBlurGrain(full, 3, depth, 30.0f, 1000.0f, 0.7f, 0.2f, 11, 1.8f, nullptr, nullptr);
    // The tile starts at (13, 7), so grain seeded from the tile's corner rather than from image
    // coordinates would differ from the full render.
    const BlurPlaneList part = grey(IntRect(13, 7, 29, 31), 0.5f);
    addBlurGrain(part, 3, depth, 30.0f, 1000.0f, 0.7f, 0.2f, 11, 1.8f, nullptr, nullptr);
    for (int y = 7; y < 31; ++y)
        for (int x = 13; x < 29; ++x)
            ASSERT_EQ(*part[1]->SampleAt(x, y), *full[1]->SampleAt(x, y));
}
