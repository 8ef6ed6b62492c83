/*
 * Runs a table of hand-worked colour conversions through ColourFallbacks::convert and compares
 * whole output buffers, so that both the values written and the components left alone are checked.
 * After the table come two pairs of spaces that convert must refuse by returning false.
 */
#include "ColourFallbacks.h"
#include "HostABI.h"

#include <gtest/gtest.h>

#include <array>

using hostplugin::ColourFallbacks;

TEST(ColourFallbacks, ColoursMoveBetweenRgbGreyAndInkByHand)
{
    struct Case
    {
        int32_t source;
        std::array<int16_t, 4> in;
        int32_t target;
        std::array<int16_t, 4> out; // -7: left as it was
    };
    // Here m is the largest of the three RGB components. The black channel rises with brightness:
    // at 255 it leaves the other three unscaled on the way back to RGB, so 50 stays 50.
    const Case cases[] = {
        // m = 255: (255 + 0, 128 + 0, 0 + 0, 255).
        {lvSpaceRGB, {255, 128, 0, 0}, lvSpaceCMYK, {255, 128, 0, 255}},
        // m = 30: (10 + 225, 20 + 225, 30 + 225, 30).
        {lvSpaceRGB, {10, 20, 30, 0}, lvSpaceCMYK, {235, 245, 255, 30}},
        // 200 x 128 / 255 + 0.5 = 100.9, 100 x 128 / 255 + 0.5 = 50.7, 50 x 128 / 255 + 0.5 = 25.6.
        {lvSpaceCMYK, {200, 100, 50, 128}, lvSpaceRGB, {100, 50, 25, -7}},
        // (10 + 20 + 30 + 1) / 3 = 20.
        {lvSpaceRGB, {10, 20, 30, 0}, lvSpaceGray, {20, -7, -7, -7}},
        {lvSpaceGray, {77, 0, 0, 0}, lvSpaceRGB, {77, 77, 77, -7}},
        {lvSpaceGray, {77, 0, 0, 0}, lvSpaceCMYK, {0, 0, 0, 77}},
        // Grey from CMYK is its black channel.
        {lvSpaceCMYK, {200, 100, 50, 128}, lvSpaceGray, {128, -7, -7, -7}},
        // Components outside 0..255 are taken at the nearest end: (255, 0, 50, 255).
        {lvSpaceCMYK, {300, -5, 50, 400}, lvSpaceRGB, {255, 0, 50, -7}},
        {lvSpaceCMYK, {0, 0, 0, 999}, lvSpaceGray, {255, -7, -7, -7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " to " << c.target);
        // The marker -7 lies outside 0..255, so it cannot be mistaken for a clamped result.
        int16_t out[4] = {-7, -7, -7, -7};
        ASSERT_TRUE(ColourFallbacks::convert(c.source, c.in.data(), c.target, out));
        EXPECT_EQ((std::array<int16_t, 4>{out[0], out[1], out[2], out[3]}), c.out);
    }
    int16_t out[4] = {};
    // The second call below passes these same numbers as RGB.
    const int16_t lab[4] = {50, 0, 0, 0};
    EXPECT_FALSE(ColourFallbacks::convert(lvSpaceLab, lab, lvSpaceRGB, out));
    EXPECT_FALSE(ColourFallbacks::convert(lvSpaceRGB, lab, lvSpaceHSB, out));
}
