#include "ColorSplitToning.h"

#include "CreativeTestImages.h"

#include <gtest/gtest.h>

using namespace creativetest;

TEST(ColorSplitToning, StrengthsZeroAndWhiteInksChangeNothing)
{
    auto image = makeImage(IntRect(0, 0, 3, 1));
    setPixel(*image, 0, 0, 0.2f, 0.5f, 0.7f);
    setPixel(*image, 1, 0, 0.9f, 0.1f, 0.3f);
    setPixel(*image, 2, 0, 0.05f, 0.05f, 0.05f);
    float const ink1[3] = {252 / 255.0f, 202 / 255.0f, 0.0f};
    float const white[3] = {1, 1, 1};
    auto out = makeImage(IntRect(0, 0, 3, 1));
    splitToneColor(*image, *out, ink1, ink1, 0.0f, 0.0f, 1.0f, 0.15f);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(*out, x, 0, c), at(*image, x, 0, c), 1e-6f);
    splitToneColor(*image, *out, white, white, 1.0f, 1.0f, 1.0f, 0.15f);
    EXPECT_NEAR(at(*out, 1, 0, 0), 0.9f, 1e-6f);
}

TEST(ColorSplitToning, StripFromBlackToWhite)
{
    unsigned char out[6] = {7, 7, 7, 7, 7, 7};
    renderColorSplitToningStrip(100, 15, 0, 0, "RGB: 252 202 0", "RGB: 0 0 60", 1, out);
    EXPECT_EQ(out[0], 7);
    renderColorSplitToningStrip(100, 15, 0, 0, "RGB: 252 202 0", "RGB: 0 0 60", 2, out);
    unsigned char const ramp[6] = {0, 0, 0, 255, 255, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], ramp[i]);
    // Ink 1 at full strength on white keeps white's lightness, so white stays white.
    renderColorSplitToningStrip(100, 15, 100, 0, "RGB: 252 202 0", "RGB: 0 0 60", 2, out);
    EXPECT_EQ(out[3], 255);
}

TEST(ColorSplitToning, InkAtItsPositionTintsAtFullBump)
{
    // Lightness 0.5 grey with ink 1 at position 0.5 alone: t = 1, factor =
    // (ink - 1) x 0.75 + 1, then the lightness 0.5 is given back.
    auto image = makeImage(IntRect(0, 0, 1, 1));
    setPixel(*image, 0, 0, 0.5f, 0.5f, 0.5f);
    float const red[3] = {1, 0, 0};
    splitToneColor(*image, *image, red, red, 1.0f, 0.0f, 0.5f, 0.15f);
    // Toned (0.5, 0.125, 0.125): hue 0, saturation 0.6 at lightness 0.3125;
    // at lightness 0.5 that is (0.8, 0.2, 0.2).
    EXPECT_NEAR(at(*image, 0, 0, 0), 0.8f, 1e-5f);
    EXPECT_NEAR(at(*image, 0, 0, 1), 0.2f, 1e-5f);
}
