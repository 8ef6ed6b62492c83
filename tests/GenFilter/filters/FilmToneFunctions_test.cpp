/*
 * Holds the grain, split toning and tone table functions to values worked out by hand. The grain
 * tests put values into the edit of the fixture's RenderSetup, so a value set early in a test
 * still counts in its later checks. Grain and tone table change the given tile in place, so the
 * tests keep an equal ramp or refill the tile to have something to compare with. Split toning gets
 * inks, strengths and positions as arguments and writes to a separate colour image or byte strip.
 */
#include "FilmToneFunctions.h"

#include "CreativeTestImages.h"
#include "DummyProgressUpdateSink.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace creativetest;

namespace {

class FilmToneFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override { setup.setArea(IntRect(0, 0, 6000, 4000)); }
    void set(const char (&code)[5], QVariant const& value) { setup.edit.setValue(fourCharCode(code), value); }

    // A gray ramp with an alpha channel that the grain must not touch.
    BFImageBufferPtr grayRamp(IntRect const& area)
    {
        auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, true), area, 4);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                // The remainder runs from 0 to 100, so samples lie in 0 to 1 in steps of 0.01: x
                // 3, y 5 gives 36 and thus 0.36. It depends on image coordinates alone, so a tile
                // and the whole image agree where they overlap.
                at(*image, x, y, 0) = float((x * 7 + y * 3) % 101) / 100.0f;
                at(*image, x, y, 1) = 0.25f;
            }
        return image;
    }

    RenderSetup setup;
};

TEST_F(FilmToneFunctionsTest, GrainAmountsFollowStrengthAndPush)
{
    set("CGst", 50.0);
    EXPECT_FLOAT_EQ(grainShadowAmount(setup.edit), 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(grainMidtoneAmount(setup.edit), 0.5f * 0.35f);
    EXPECT_FLOAT_EQ(grainRoughness(setup.edit), 0.5f);
    set("BWpu", 3.0);  // push 1
    EXPECT_FLOAT_EQ(pushProcessingStep(setup.edit), 1.0f);
    EXPECT_FLOAT_EQ(grainShadowAmount(setup.edit), 0.5f * 0.45f);
    EXPECT_FLOAT_EQ(grainRoughness(setup.edit), 0.8f);
    // Values beyond the controls are taken at their ends.
    set("CGst", 1e9);
    set("CGsh", -40.0);
    set("BWpu", std::nan(""));
    EXPECT_FLOAT_EQ(grainShadowAmount(setup.edit), 0.0f);
    // Strength stops at 2, which gives 0.7. The weight is the one seen before a push was set, so
    // the NaN push counts as none.
    EXPECT_FLOAT_EQ(grainMidtoneAmount(setup.edit), 2.0f * 0.35f);
}

TEST_F(FilmToneFunctionsTest, GrainSizeFromFilmFormatAndScale)
{
    float factor = 0.0f;
    // Short side 4000 on 35 mm film: 2.5 x 4000 / 24 / 125.
    EXPECT_NEAR(grainSize(setup.edit, factor, setup.parameters, 1.0), 10.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(factor, 1.0f);
    set("CGff", fourCharCode("fiF3"));
    // Large format: 2.5 x 4000 / 101.6 / 125 = 0.79, raised to the smallest
    // automatic size 1.5.
    EXPECT_FLOAT_EQ(grainSize(setup.edit, factor, setup.parameters, 1.0), 1.5f);
    set("CGsr", 3.0);
    // The factor 3 comes before the lower limit: 0.787 x 3 = 2.36 is above 1.5 and stays, where
    // limiting first would give 4.5.
    EXPECT_NEAR(grainSize(setup.edit, factor, setup.parameters, 1.0), 3.0f * 2.5f * 4000 / 101.6f / 125, 1e-5f);
    set("CGau", false);
    set("CGsa", 2.0);
    set("BWpu", 3.0);
    // With the automatic size off the film format no longer matters: the set size 2 is taken,
    // enlarged by 1.4 at push 1, giving 2.8.
    EXPECT_NEAR(grainSize(setup.edit, factor, setup.parameters, 1.0), 2.0f * 1.4f, 1e-5f);
    // A strongly reduced preview: the period stops at one pixel and the
    // amounts shrink instead.
    EXPECT_FLOAT_EQ(grainSize(setup.edit, factor, setup.parameters, 5.6), 1.0f);
    // 2.8 / 5.6 is half a pixel, so the period is held at 1 and the missing half goes into the
    // factor.
    EXPECT_NEAR(factor, 0.5f, 1e-6f);
}

TEST_F(FilmToneFunctionsTest, ZeroAmountsLeaveTheTileAlone)
{
    auto tile = grayRamp(IntRect(0, 0, 40, 30));
    auto const before = grayRamp(IntRect(0, 0, 40, 30));
    applyMonochromeGrain(setup.parameters, 5, *tile);
    EXPECT_EQ(firstDifference(*tile, *before, 2), -1);
}

TEST_F(FilmToneFunctionsTest, GrainIsTheSameForAnyTileLayout)
{
    set("CGst", 120.0);
    set("CGgo", 80);
    IntRect const area(3, 5, 93, 71);
    auto const whole = grayRamp(area);
    applyMonochromeGrain(setup.parameters, 17, *whole);
    auto const before = grayRamp(area);
    // Without this check a grain that did nothing would pass the comparison of tiles below.
    EXPECT_NE(firstDifference(*whole, *before, 1), -1);
    for (unsigned n : {4u, 9u})
    {
        auto const tiled = grayRamp(area);
        for (IntRect const& r : area.DivideIntoSquares(n))
        {
            BFImageBuffer view(*tiled, r);
            applyMonochromeGrain(setup.parameters, 17, view);
        }
        EXPECT_EQ(firstDifference(*whole, *tiled, 2), -1) << n;
    }
}

TEST_F(FilmToneFunctionsTest, GrainStaysANumberInRangeForDegenerateBands)
{
    set("CGst", 200.0);
    set("CGsh", 100.0);
    set("CGmi", 100.0);
    set("CGhi", 100.0);
    struct Bands
    {
        double midtone, highlight;
    };
    // Equal positions leave a band no width, 0.9 before 0.2 turns the order round, and -3 and 7
    // lie outside the range of the tones.
    for (Bands b : {Bands{0.0, 1.0}, Bands{0.5, 0.5}, Bands{0.0, 0.0}, Bands{0.9, 0.2}, Bands{-3.0, 7.0}})
    {
        set("GrMi", b.midtone);
        set("GrHi", b.highlight);
        // In 101 pixels x * 7 takes each remainder of 101 once, so a row covers the tones 0 to 1
        // before the five samples below replace some of them.
        auto tile = grayRamp(IntRect(0, 0, 101, 3));
        at(*tile, 0, 0, 0) = 0.0f;
        at(*tile, 50, 0, 0) = 0.5f;
        at(*tile, 1, 0, 0) = -0.3f;
        at(*tile, 2, 0, 0) = 1.7f;
        at(*tile, 3, 0, 0) = std::nanf("");
        applyMonochromeGrain(setup.parameters, 1, *tile);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 101; ++x)
            {
                float const v = at(*tile, x, y, 0);
                // A NaN fails both comparisons, so this one condition rules it out too.
                ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << b.midtone << " " << b.highlight << " at " << x;
                ASSERT_EQ(at(*tile, x, y, 1), 0.25f);
            }
    }
}

TEST_F(FilmToneFunctionsTest, SplitToningInkWeights)
{
    IntRect const area(0, 0, 3, 1);
    auto gray = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 4);
    auto color = makeImage(area);
    at(*gray, 0, 0, 0) = 0.0f;
    at(*gray, 1, 0, 0) = 0.4f;
    at(*gray, 2, 0, 0) = 0.15f;
    QString const ink1 = QStringLiteral("RGB: 252 202 0");
    QString const ink2 = QStringLiteral("RGB: 0 0 60");

    // Ink 2 at 0.15 weighs smooth(0.7) = 0.784 at black: the pixel becomes
    // 0.784 of the ink itself; at its own position the full ink, faded
    // towards white by 0.8 x 0.15.
    splitToneGray(*gray, *color, ink1, ink2, 0.0f, 1.0f, 1.0f, 0.15f);
    EXPECT_NEAR(at(*color, 0, 0, 0), 0.0f, 1e-7f);
    EXPECT_NEAR(at(*color, 0, 0, 2), 0.784f * 60.0f / 255.0f, 1e-6f);
    float const q = 0.8f * 0.15f;
    EXPECT_NEAR(at(*color, 2, 0, 2), 60.0f / 255.0f + (1.0f - 60.0f / 255.0f) * q, 1e-6f);
    EXPECT_NEAR(at(*color, 2, 0, 0), q, 1e-6f);

    // Ink 1 at 1.0 only tints grays above 0.5: 0.4 stays exactly neutral.
    splitToneGray(*gray, *color, ink1, ink2, 1.0f, 0.0f, 1.0f, 0.15f);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(at(*color, 1, 0, c), 0.4f);
    // Both strengths 0: every pixel neutral.
    splitToneGray(*gray, *color, ink1, ink2, 0.0f, 0.0f, 1.0f, 0.15f);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(at(*color, x, 0, c), at(*gray, x, 0, 0));
}

TEST_F(FilmToneFunctionsTest, SplitToningStrip)
{
    // The strip takes percentages, positions first and strengths after them, while splitToneGray
    // takes the strengths first. The ones in the buffer show whether a byte was written.
    unsigned char out[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Fewer than two samples cannot make a ramp: nothing is written.
    renderSplitToningStrip(100, 15, 50, 50, "RGB: 252 202 0", "RGB: 0 0 60", 1, out);
    renderSplitToningStrip(100, 15, 50, 50, "RGB: 252 202 0", "RGB: 0 0 60", 0, out);
    for (unsigned char v : out)
        EXPECT_EQ(v, 1);
    renderSplitToningStrip(100, 15, 0, 0, "RGB: 252 202 0", "RGB: 0 0 60", 3, out);
    // The samples sit at 0, 0.5 and 1. 127.5 is cut to 127, not rounded to 128.
    unsigned char const gray[9] = {0, 0, 0, 127, 127, 127, 255, 255, 255};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], gray[i]) << i;
    // Ink 2 alone darkens black towards its blue.
    renderSplitToningStrip(100, 15, 0, 100, "RGB: 252 202 0", "RGB: 0 0 60", 3, out);
    EXPECT_EQ(out[2], static_cast<unsigned char>(0.784f * 60.0f / 255.0f * 255.0f));
}

TEST_F(FilmToneFunctionsTest, ToneTableLookup)
{
    int const n = 10000;
    auto table = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, n, 1), 4);
    auto tile = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, true), IntRect(0, 0, 7, 1), 4);
    float const inputs[7] = {0.0f, 0.25f, 0.6180339f, 1.0f, 1.5f, -2.0f, std::nanf("")};
    auto fill = [&] {
        for (int i = 0; i < 7; ++i)
        {
            at(*tile, i, 0, 0) = inputs[i];
            at(*tile, i, 0, 1) = 0.5f;
        }
    };
    DummyProgressUpdateSink sink;
    for (int i = 0; i < n; ++i)
        at(*table, i, 0, 0) = float(i) / float(n - 1);
    fill();
    applyToneTable(*table, *tile, sink);
    // 0.6180339 falls at about 6179.7, between two entries; the nearest one is off by about 3e-5,
    // so the tolerance of 1e-6 calls for interpolation.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(at(*tile, i, 0, 0), inputs[i], 1e-6f) << i;
    // Inputs above 1 take the last entry; those below 0 and NaN take the first.
    EXPECT_EQ(at(*tile, 4, 0, 0), 1.0f);
    EXPECT_EQ(at(*tile, 5, 0, 0), 0.0f);
    EXPECT_EQ(at(*tile, 6, 0, 0), 0.0f);
    EXPECT_EQ(at(*tile, 0, 0, 1), 0.5f);

    // An inverting table.
    for (int i = 0; i < n; ++i)
        at(*table, i, 0, 0) = 1.0f - float(i) / float(n - 1);
    fill();
    applyToneTable(*table, *tile, sink);
    EXPECT_NEAR(at(*tile, 1, 0, 0), 0.75f, 1e-6f);
    // 1.5 gives 0 here, the last entry: it is the input that is limited, not the result.
    EXPECT_EQ(at(*tile, 4, 0, 0), 0.0f);
}

}  // namespace
