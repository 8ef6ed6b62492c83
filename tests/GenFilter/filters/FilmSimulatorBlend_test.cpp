/*
 * Checks the mix of an upper and a lower float image through an optional 16-bit mask, where 32768
 * is full weight. Each result sample is lower + (upper - lower) * weight * opacity. Where there is
 * no mask sample, or the pixel lies outside the given rectangle, the outside rule sets the weight
 * to 0 or 1. The destination's own area decides which pixels are written, so a picture can be
 * computed strip by strip through views. Destinations are mostly prefilled with -1, a value no
 * blend here yields, so that unwritten samples stand out.
 */
#include "FilmSimulatorBlend.h"

#include "BlendThroughMask.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

using FilmSimulatorUtils::blendThroughMask;

namespace
{

// Three colour channels give an RGB image, other counts a grey one. Samples are 4-byte floats, and
// the loop runs over the total channel count, so alpha gets the value too.
BFImageBuffer floats(int colorChannels, bool alpha, IntRect const& area, float value)
{
    BFImageBuffer b(PixelOrganization(colorChannels == 3 ? ColorModelRGB : ColorModelGray, colorChannels, alpha),
                    area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < b.organization.totalChannels; ++c)
                *TypedSample<float>(b, x, y, c) = value;
    return b;
}

float at(BFImageBuffer const& b, int x, int y, int c = 0)
{
    return *TypedSample<float>(b, x, y, c);
}

// Mask samples take 2 bytes and are read as uint16_t, so the sample size given here and the type
// in TypedSample must stay in step.
BFImageBuffer mask(IntRect const& area, uint16_t value)
{
    BFImageBuffer m(PixelOrganization::SingleChannel(), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(m, x, y, 0) = value;
    return m;
}

IntRect const kArea(0, 0, 8, 6);
// Far larger than the test images, so with this rectangle only the mask's own borders limit where
// the mask counts.
IntRect const kEverywhere(-1000, -1000, 1000, 1000);

}  // namespace

TEST(FilmSimulatorBlend, WithoutMaskTheOutsideRuleDecides)
{
    struct Case
    {
        bool outsideFull;
        float opacity;
        float expected;
    };
    // With upper 0.6 and lower 0.2, an opacity of 0.5 gives 0.2 + 0.4 * 0.5 = 0.4. When the
    // outside counts as empty, the lower image remains whatever the opacity. An opacity of
    // 0.9999995 differs from full by only 2e-7, well within the tolerance.
    Case const cases[] = {{false, 0.7f, 0.2f}, {true, 1.0f, 0.6f}, {true, 0.9999995f, 0.6f}, {true, 0.5f, 0.4f}};
    BFImageBuffer const upper = floats(3, false, kArea, 0.6f);
    BFImageBuffer const lower = floats(3, false, kArea, 0.2f);
    for (Case const& c : cases)
    {
        BFImageBuffer destination = floats(3, false, kArea, -1.0f);
        blendThroughMask(upper, lower, nullptr, kEverywhere, c.outsideFull, c.opacity, destination);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_NEAR(at(destination, x, y, 2), c.expected, 1e-6f) << c.outsideFull << " " << c.opacity;
    }
}

TEST(FilmSimulatorBlend, MaskInTheMiddleAndOutsideIt)
{
    BFImageBuffer const upper = floats(3, true, kArea, 1.0f);
    BFImageBuffer const lower = floats(3, true, kArea, 0.0f);
    // 16384 is half of full scale and blends to exactly 0.5 between 0 and 1, so the checks can ask
    // for equality.
    BFImageBuffer m = mask(IntRect(2, 2, 6, 4), 16384);
    *TypedSample<uint16_t>(m, 2, 2, 0) = 32768;
    *TypedSample<uint16_t>(m, 3, 2, 0) = 0;
    *TypedSample<uint16_t>(m, 4, 2, 0) = 65535;  // above full scale counts as full
    // The mask reaches past area on the right: those samples are not used.
    IntRect const area(0, 0, 5, 6);
    // The destination covers all eight columns although the rectangle ends at column 5. The
    // columns beyond it must still be written by the outside rule, not keep -1.
    BFImageBuffer destination = floats(3, true, kArea, -1.0f);
    blendThroughMask(upper, lower, &m, area, false, 1.0f, destination);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
        {
            float expected = 0.0f;
            if (y >= 2 && y < 4 && x >= 2 && x < 5)
                expected = 0.5f;
            if (y == 2 && (x == 2 || x == 4))
                expected = 1.0f;
            if (y == 2 && x == 3)
                expected = 0.0f;
            // Alpha is mixed like the colour channels, so index 3 is held to the same value.
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(at(destination, x, y, c), expected) << x << "," << y << " c" << c;
        }

    // With a full outside, the surroundings become the upper image.
    blendThroughMask(upper, lower, &m, area, true, 1.0f, destination);
    EXPECT_EQ(at(destination, 0, 0), 1.0f);
    EXPECT_EQ(at(destination, 7, 5), 1.0f);
    // Column 5 has a mask sample of one half but lies beyond the rectangle, so it follows the
    // outside rule and becomes 1.
    EXPECT_EQ(at(destination, 5, 3), 1.0f);
    EXPECT_EQ(at(destination, 3, 3), 0.5f);
}

TEST(FilmSimulatorBlend, DestinationMayBeTheUpperImage)
{
    BFImageBuffer upper = floats(1, false, kArea, 0.0f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            *TypedSample<float>(upper, x, y, 0) = float(x + y) * 0.1f;
    BFImageBuffer const lower = floats(1, false, kArea, 0.3f);
    // 8192 is a quarter of full scale, so with opacity 0.8 the upper image weighs 0.2 inside the
    // mask and 0.8 around it. At (1, 1) that turns 0.2 over 0.3 into 0.28.
    BFImageBuffer const m = mask(IntRect(1, 1, 7, 5), 8192);
    BFImageBuffer separate = floats(1, false, kArea, -1.0f);
    // This call has to come first, because the second one overwrites its own input.
    blendThroughMask(upper, lower, &m, kEverywhere, true, 0.8f, separate);
    blendThroughMask(upper, lower, &m, kEverywhere, true, 0.8f, upper);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(at(upper, x, y), at(separate, x, y)) << x << "," << y;
}

TEST(FilmSimulatorBlend, UnsupportedLayoutsAreLeftAlone)
{
    IntRect const area(0, 0, 2, 2);
    for (int colorChannels : {2, 4})
    {
        BFImageBuffer upper(PixelOrganization(ColorModelCMYK, colorChannels, false), area, 4);
        BFImageBuffer destination(PixelOrganization(ColorModelCMYK, colorChannels, false), area, 4);
        for (int c = 0; c < colorChannels; ++c)
        {
            *TypedSample<float>(upper, 0, 0, c) = 1.0f;
            *TypedSample<float>(destination, 0, 0, c) = 0.25f;
        }
        // With no mask, a full outside and full opacity, a supported layout would receive the
        // upper image's 1. The kept 0.25 shows that the call wrote nothing.
        blendThroughMask(upper, upper, nullptr, area, true, 1.0f, destination);
        EXPECT_EQ(at(destination, 0, 0), 0.25f);
    }
    // Images that do not cover the destination are not read past their end.
    BFImageBuffer const small = floats(3, false, IntRect(0, 0, 1, 1), 1.0f);
    BFImageBuffer destination = floats(3, false, area, 0.25f);
    blendThroughMask(small, small, nullptr, area, true, 1.0f, destination);
    // Pixel (1, 1) lies outside the one-pixel inputs, and the destination keeps its old value
    // there.
    EXPECT_EQ(at(destination, 1, 1), 0.25f);
}

// Uneven patterns, a mask that starts inside the image and a rectangle narrower than the mask make
// a wrong row or column offset visible. Splitting the work must not change a single bit.
TEST(FilmSimulatorBlend, StripsGiveTheWholeImageResult)
{
    IntRect const area(0, 0, 13, 11);
    BFImageBuffer upper = floats(3, true, area, 0.0f);
    BFImageBuffer lower = floats(3, true, area, 0.0f);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x)
            for (int c = 0; c < 4; ++c)
            {
                *TypedSample<float>(upper, x, y, c) = float((x * 3 + y * 5 + c) % 7) / 7.0f;
                *TypedSample<float>(lower, x, y, c) = float((x + y * 2 + c) % 5) / 5.0f;
            }
    BFImageBuffer m(PixelOrganization::SingleChannel(), IntRect(2, 3, 11, 9), 2);
    for (int y = 3; y < 9; ++y)
        for (int x = 2; x < 11; ++x)
            *TypedSample<uint16_t>(m, x, y, 0) = uint16_t((x * 4099 + y * 7919) % 40000);
    // The mask pattern runs up to 39999, so it also holds samples above full scale.
    BFImageBuffer whole = floats(3, true, area, -1.0f);
    blendThroughMask(upper, lower, &m, IntRect(0, 0, 9, 11), true, 0.7f, whole);
    for (unsigned strips : {1u, 3u, 8u})
    {
        BFImageBuffer tiled = floats(3, true, area, -1.0f);
        for (IntRect const& strip : area.DivideIntoHorizontalStrips(strips))
        {
            // The view shares the samples of the tiled image and only narrows the area, so each
            // call fills its own rows of the common result.
            BFImageBuffer view(tiled, strip);
            blendThroughMask(upper, lower, &m, IntRect(0, 0, 9, 11), true, 0.7f, view);
        }
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(at(tiled, x, y, c), at(whole, x, y, c)) << strips << " strips at " << x << "," << y;
    }
}

// The layer blender's entry mixes by the same rule: a mask partly outside
// the area, samples up to above full scale, both outside rules and two
// opacities give the same bits, a sample above 32768 counting as full.
TEST(FilmSimulatorBlend, LayerBlenderEntryMixesByTheSameRule)
{
    BFImageBuffer upper = floats(3, true, kArea, 0.0f);
    BFImageBuffer const lower = floats(3, true, kArea, 0.25f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                *TypedSample<float>(upper, x, y, c) = 0.5f + 0.05f * float(x) + 0.01f * float(y + c);
    // The mask hangs over the right border: the images end at column 8, the mask at column 10.
    BFImageBuffer m = mask(IntRect(6, 2, 10, 4), 0);
    uint16_t const samples[] = {0, 16384, 32768, 40000};
    for (int y = 2; y < 4; ++y)
        for (int x = 6; x < 10; ++x)
            *TypedSample<uint16_t>(m, x, y, 0) = samples[(x - 6 + y) % 4];
    for (bool outsideFull : {false, true})
        for (float opacity : {1.0f, 0.5f})
        {
            BFImageBuffer viaBlender = floats(3, true, kArea, -1.0f);
            BFImageBuffer direct = floats(3, true, kArea, -1.0f);
            BlendThroughMask(upper, lower, &m, kEverywhere, outsideFull, 0, opacity, viaBlender);
            blendThroughMask(upper, lower, &m, kEverywhere, outsideFull, opacity, direct);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    for (int c = 0; c < 4; ++c)
                        EXPECT_EQ(at(viaBlender, x, y, c), at(direct, x, y, c)) << x << "," << y << "," << c;
            // (7, 2) holds 40000: full weight, as 32768 would give.
            float const l = at(lower, 7, 2), u = at(upper, 7, 2);
            // At (7, 2) the first channel of upper is 0.5 + 0.35 + 0.02 = 0.87 and lower is 0.25.
            // Opacity 0.5 then gives 0.25 + 0.62 * 0.5 = 0.56.
            EXPECT_FLOAT_EQ(at(viaBlender, 7, 2), l + (u - l) * opacity);
        }
    BFImageBuffer grey = floats(1, false, kArea, 0.0f);
    // This entry reports a destination whose layout differs from the inputs by throwing, unlike
    // blendThroughMask, which leaves the destination as it was for the layouts refused above.
    EXPECT_THROW(BlendThroughMask(upper, lower, &m, kEverywhere, false, 0, 1.0f, grey), std::invalid_argument);
}
