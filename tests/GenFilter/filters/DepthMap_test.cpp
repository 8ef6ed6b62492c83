/*
 * Checks how a depth map is filled from a grey mask, changed by painted focus regions and drawn as
 * a grey picture. The helpers build masks in three sample formats and float planes of one level.
 * That starting level is chosen to differ from the expected result where a write matters, so a
 * sample left alone can be told from one written. The region tests then probe single pixels just
 * inside, on and just beyond an edge.
 */
#include "DepthMap.h"

#include "BFImageBuffer.h"
#include "MultipleRegions.h"
#include "SingleChannelImage.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes value as a fraction from 0 to 1 and stores it at the full scale of the format: 255, 32768
// or 1.0. Adding 0.5 rounds to nearest, so 0.3 becomes 77 in one byte, which reads back as about
// 0.302; the tolerances below allow for that.
std::shared_ptr<BFImageBuffer> greyMask(const IntRect& area, int bytes, float (*value)(int x, int y))
{
    PixelOrganization grey(ColorModelGray, 1, false);
    auto mask = std::make_shared<BFImageBuffer>(grey, area, bytes);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const float v = value(x, y);
            if (bytes == 1)
                *TypedSample<uint8_t>(*mask, x, y, 0) = uint8_t(v * 255.0f + 0.5f);
            else if (bytes == 2)
                *TypedSample<uint16_t>(*mask, x, y, 0) = uint16_t(v * 32768.0f + 0.5f);
            else
                *TypedSample<float>(*mask, x, y, 0) = v;
        }
    return mask;
}

SingleChannelImage<float> plane(const IntRect& area, float value)
{
    SingleChannelImage<float> p(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *p.SampleAt(x, y) = value;
    return p;
}

} // namespace

TEST(DepthMap, MaskPlaneSharpensInvertsAndReadsZeroOutside)
{
    // A ramp 0..1 across ten columns.
    for (int bytes : {1, 2, 4}) {
        const auto mask = greyMask(IntRect(0, 0, 11, 1), bytes, [](int x, int) { return float(x) / 10.0f; });
        // Starts two columns left of the mask and is prefilled with 0.5, so a 0 at column -1
        // proves that samples outside the mask are written, not skipped.
        SingleChannelImage<float> out = plane(IntRect(-2, 0, 11, 1), 0.5f);
        FillMaskPlane(out, *mask, false, 0.0f);
        EXPECT_NEAR(*out.SampleAt(3, 0), 0.3f, 2e-3f) << bytes;
        EXPECT_EQ(*out.SampleAt(-1, 0), 0.0f);
        FillMaskPlane(out, *mask, false, 1.0f);  // a hard threshold at 0.5
        EXPECT_EQ(*out.SampleAt(4, 0), 0.0f);
        EXPECT_EQ(*out.SampleAt(6, 0), 1.0f);
        FillMaskPlane(out, *mask, true, 0.5f);  // (v - 0.25) / 0.5, inverted
        EXPECT_NEAR(*out.SampleAt(5, 0), 0.5f, 5e-3f);
        // Column 9 gives (0.9 - 0.25) / 0.5 = 1.3, which is held at 1 before the inversion makes
        // it 0.
        EXPECT_EQ(*out.SampleAt(9, 0), 0.0f);
        // Outside the mask the value is 0 before the inversion, hence 1 here.
        EXPECT_EQ(*out.SampleAt(-2, 0), 1.0f);
    }
    PixelOrganization grey(ColorModelGray, 1, false);
    // Three bytes per sample matches none of the formats above, and the plane must keep its 0.25.
    BFImageBuffer odd(grey, IntRect(0, 0, 2, 2), 3);
    SingleChannelImage<float> untouched = plane(IntRect(0, 0, 2, 2), 0.25f);
    FillMaskPlane(untouched, odd, false, 0.0f);
    EXPECT_EQ(*untouched.SampleAt(1, 1), 0.25f);
}

TEST(DepthMap, RadialRegionPullsTowardsItsTarget)
{
    // A 300 x 400 image has the diagonal 500: radius 0.1 is 50 pixels.
    const IntRect image(0, 0, 300, 400);
    MultipleRegions regions;
    regions.fromString(QStringLiteral("1 0 1 0 0 0.1 0.1 0 0.2"));
    SingleChannelImage<float> map = plane(image, 0.25f);
    PaintFocusRegions(regions, map, image);
    EXPECT_EQ(*map.SampleAt(150, 200), 1.0f);
    // With feather 0.2 the full effect ends at 50 * 0.8 = 40 pixels and the falloff at 50 * 1.2 =
    // 60, so 39 and 61 lie just past either end.
    EXPECT_EQ(*map.SampleAt(150 + 39, 200), 1.0f);      // inside 1 - feather
    EXPECT_EQ(*map.SampleAt(150, 200 + 61), 0.25f);     // beyond 1 + feather
    const float edge = *map.SampleAt(150 + 50, 200);    // on the radius: half way
    EXPECT_NEAR(edge, 0.25f + 0.75f * 0.5f, 0.02f);

    // Erasing pulls towards 0 instead of 1, and opacity 0.5 goes half the way: 0.8 becomes 0.4.
    regions.region(0)->setErasing(true);
    regions.region(0)->opacity = 0.5f;
    SingleChannelImage<float> inverted = plane(image, 0.8f);
    PaintFocusRegions(regions, inverted, image);
    EXPECT_FLOAT_EQ(*inverted.SampleAt(150, 200), 0.4f);
    EXPECT_FLOAT_EQ(*inverted.SampleAt(0, 0), 0.8f);
}

TEST(DepthMap, HalfPlanarRegionFocusesOneSide)
{
    // Angle 0: the band runs across; the half plane covers the side below
    // its line (y down in the image), one unit of the diagonal deep.
    const IntRect image(0, 0, 300, 400);
    MultipleRegions regions;
    regions.fromString(QStringLiteral("1 0 3 0 0 0.5 0.05 0 0.5"));
    SingleChannelImage<float> map = plane(image, 0.0f);
    PaintFocusRegions(regions, map, image);
    // The band reaches 25 pixels either side of y = 200; the half plane's
    // edge runs over its upper part, from y = 150 to 200.
    EXPECT_EQ(*map.SampleAt(150, 399), 1.0f);
    EXPECT_NEAR(*map.SampleAt(20, 200), 1.0f, 1e-6f);
    EXPECT_EQ(*map.SampleAt(150, 149), 0.0f);
    // Row 175 is midway along the edge; the wide bounds leave the exact shape of the falloff open.
    EXPECT_GT(*map.SampleAt(150, 175), 0.25f);
    EXPECT_LT(*map.SampleAt(150, 175), 0.75f);
}

TEST(DepthMap, DisplayWritesGreyWithOpaqueAlpha)
{
    SingleChannelImage<float> map = plane(IntRect(0, 0, 4, 2), 0.5f);
    *map.SampleAt(1, 0) = 1.5f;
    PixelOrganization rgba(ColorModelRGB, 3, true);
    for (int bytes : {1, 2, 4}) {
        // The tile starts at column 1 of the map, so samples must be matched by image coordinates,
        // not by offset from each buffer's corner.
        BFImageBuffer tile(rgba, IntRect(1, 0, 6, 2), bytes);
        ShowDepthMap(map, tile);
        auto read = [&](int x, int c) -> double {
            const void* p = tile(Vector2<int>(x, 0), c);
            return bytes == 1 ? *static_cast<const uint8_t*>(p)
                              : bytes == 2 ? *static_cast<const uint16_t*>(p) : *static_cast<const float*>(p);
        };
        const double full = bytes == 1 ? 255 : bytes == 2 ? 32768 : 1;
        // Integer formats round down: 0.5 * 255 = 127.5 is stored as 127.
        EXPECT_EQ(read(2, 0), bytes == 4 ? 0.5 : std::floor(0.5 * full)) << bytes;
        EXPECT_EQ(read(2, 2), read(2, 0));
        // The 1.5 is held at full scale in the integer formats but passes unchanged into float.
        EXPECT_EQ(read(1, 1), bytes == 4 ? 1.5 : full);
        EXPECT_EQ(read(2, 3), full);
    }
}
