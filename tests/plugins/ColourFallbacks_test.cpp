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
    const Case cases[] = {
        // K = 255 - max = 0; C = 255 - 255 = 0, M = 255 - 128 = 127, Y = 255.
        {lvSpaceRGB, {255, 128, 0, 0}, lvSpaceCMYK, {0, 127, 255, 0}},
        // K = 225; C = (255 - 10 - 225) x 255 / 30 = 170, M = 10 x 255 / 30 = 85, Y = 0.
        {lvSpaceRGB, {10, 20, 30, 0}, lvSpaceCMYK, {170, 85, 0, 225}},
        // Black is all black ink, no colour ink.
        {lvSpaceRGB, {0, 0, 0, 0}, lvSpaceCMYK, {0, 0, 0, 255}},
        // R = 55 x 127 / 255 = 27.4, G = 155 x 127 / 255 = 77.2, B = 205 x 127 / 255 = 102.1.
        {lvSpaceCMYK, {200, 100, 50, 128}, lvSpaceRGB, {27, 77, 102, -7}},
        // (10 + 20 + 30 + 1) / 3 = 20.
        {lvSpaceRGB, {10, 20, 30, 0}, lvSpaceGray, {20, -7, -7, -7}},
        {lvSpaceGray, {77, 0, 0, 0}, lvSpaceRGB, {77, 77, 77, -7}},
        // Grey 77 is 255 - 77 = 178 black ink.
        {lvSpaceGray, {77, 0, 0, 0}, lvSpaceCMYK, {0, 0, 0, 178}},
        // Through RGB (27, 77, 102): (27 + 77 + 102 + 1) / 3 = 69.
        {lvSpaceCMYK, {200, 100, 50, 128}, lvSpaceGray, {69, -7, -7, -7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " to " << c.target);
        int16_t out[4] = {-7, -7, -7, -7};
        ASSERT_TRUE(ColourFallbacks::convert(c.source, c.in.data(), c.target, out));
        EXPECT_EQ((std::array<int16_t, 4>{out[0], out[1], out[2], out[3]}), c.out);
    }
    int16_t out[4] = {};
    const int16_t lab[4] = {50, 0, 0, 0};
    EXPECT_FALSE(ColourFallbacks::convert(lvSpaceLab, lab, lvSpaceRGB, out));
    EXPECT_FALSE(ColourFallbacks::convert(lvSpaceRGB, lab, lvSpaceHSB, out));
}
