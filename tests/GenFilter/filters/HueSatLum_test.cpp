/*
 * Exercises the pass that shifts hue, saturation and luminance by colour band, together with the
 * Hermite curves and the colour edit list it works with. The fixture holds one edit setup; tests
 * change its settings by four-character code and send either a single pixel or a whole image
 * through the pass. Expected colours are mostly hand-computed in terms of lightness, chroma and
 * hue. Further tests compare runs with each other: tiled against whole, in place against separate
 * output, and through the colour filter step.
 */
#include "HueSatLum.h"

#include "ColorTransform3D.h"
#include "CreativeTestImages.h"
#include "FilmSimulatorColourFilter.h"
#include "FourCharCode.h"
#include "HermiteCurve.h"
#include "HermiteCurve3.h"
#include "ProgressUpdateSink.h"
#include "ColorEditList.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace creativetest;

namespace {

using Rgb = std::array<float, 3>;

// Keeps the fractions in the order they arrive, so a test can check the number and order of the
// reports as well as their values.
class RecordingSink : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override { reports.push_back(fraction); }
    std::vector<double> reports;
};

class HueSatLumTest : public ::testing::Test
{
protected:
    // The array reference accepts only literals of four characters plus the terminator, so a code
    // of the wrong length does not compile.
    void set(const char (&code)[5], QVariant const& value) { setup.edit.setValue(fourCharCode(code), value); }

    // One pixel through the pass.
    Rgb mixed(Rgb const& p)
    {
        // Source and destination are separate images, so the result is read from what the pass
        // wrote. The null sink shows that progress reporting is optional.
        auto in = makeImage(IntRect(0, 0, 1, 1));
        setPixel(*in, 0, 0, p[0], p[1], p[2]);
        auto out = makeImage(IntRect(0, 0, 1, 1));
        ApplyHueSatLum(*in, *out, setup.edit, nullptr, setup.abortTester);
        return {at(*out, 0, 0, 0), at(*out, 0, 0, 1), at(*out, 0, 0, 2)};
    }

    RenderSetup setup;
};

void ExpectRgb(Rgb const& actual, Rgb const& expected, float tolerance = 1e-5f)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[size_t(c)], expected[size_t(c)], tolerance) << "channel " << c;
}

// A random image with alpha, pixels inside [0, 1].
BFImageBufferPtr RandomImage(IntRect const& area, unsigned seed)
{
    // Alpha is random as well, so comparisons over four channels also notice a lost or changed
    // alpha. The seed makes a failure repeatable.
    auto image = makeImage(area, 3, true);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 4; ++c)
                at(*image, x, y, c) = unit(random);
    return image;
}

// Halves the lightness of greenish colours (hue 2.5 to 3.1 radians in LCh).
QString HalveGreenishEdit()
{
    ColorEdit edit;
    // The inner pair is the hue range named above; the outer pair lies 0.2 radians beyond it on
    // either side.
    edit.from.hue.setPoints(2.3f, 2.5f, 3.1f, 3.3f);
    edit.to.hue = edit.from.hue;
    edit.from.sat.setPoints(-0.07f, 0.0f, 0.77f, 0.77f);
    edit.to.sat = edit.from.sat;
    // Hue and saturation have equal source and target ranges, so only lightness is remapped, from
    // the default source range to one that ends at 0.5.
    edit.to.lum.setPoints(0.0f, 0.0f, 0.5f, 0.5f);
    ColorEditList list;
    list.append(edit);
    return list.toJson();
}

}  // namespace

TEST(HermiteCurve, EasesBetweenPointsAndHoldsTheEnds)
{
    HermiteCurve curve;
    // A curve without points evaluates to 0.
    EXPECT_EQ(curve.evaluate(0.5f), 0.0f);
    curve.addPoint(0.1f, 0.0f);
    curve.addPoint(0.4f, 1.0f);
    curve.addPoint(0.95f, 3.0f);
    EXPECT_TRUE(curve.changed);
    EXPECT_EQ(curve.evaluate(-4.0f), 0.0f);
    EXPECT_EQ(curve.evaluate(2.0f), 3.0f);
    // NaN gives the value of the last point, so a bad input cannot spread through the curve.
    EXPECT_EQ(curve.evaluate(std::nanf("")), 3.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(0.4f), 1.0f);
    // t = 0.5: 3t^2 - 2t^3 = 0.5; t = 0.25: 0.15625.
    EXPECT_NEAR(curve.evaluate(0.25f), 0.5f, 1e-6f);
    // 0.175 is a quarter of the way from 0.1 to 0.4: 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    EXPECT_NEAR(curve.evaluate(0.175f), 0.15625f, 1e-6f);
    // Each segment eases on its own: 0.675 is half-way from 0.4 to 0.95, giving 1 + 0.5 * (3 - 1)
    // = 2.
    EXPECT_NEAR(curve.evaluate(0.675f), 2.0f, 1e-6f);

    HermiteCurve3 three;
    three.addPoint(0.0f, 1.0f, 2.0f, 3.0f);
    three.addPoint(1.0f, 3.0f, 2.0f, -1.0f);
    // One position drives all three values: half-way, 1 to 3 gives 2, 2 stays 2, and 3 to -1 gives
    // 1.
    std::array<float, 3> const half = three.evaluate(0.5f);
    EXPECT_NEAR(half[0], 2.0f, 1e-6f);
    EXPECT_NEAR(half[1], 2.0f, 1e-6f);
    EXPECT_NEAR(half[2], 1.0f, 1e-6f);
    EXPECT_EQ(three.evaluate(7.0f)[2], -1.0f);
}

TEST_F(HueSatLumTest, NeededOnlyInColourModeWithSomethingToDo)
{
    EXPECT_FALSE(HueSatLumNeeded(setup.edit));
    set("CLum", 5);
    EXPECT_TRUE(HueSatLumNeeded(setup.edit));
    set("FiMO", fourCharCode("e4bw"));
    // The luminance slider is still at 5 here, so the mode alone switches the pass off.
    EXPECT_FALSE(HueSatLumNeeded(setup.edit));
    set("FiMO", fourCharCode("e4cf"));
    set("CFen", false);
    EXPECT_FALSE(HueSatLumNeeded(setup.edit));
    set("CFen", true);
    set("CLum", 0);
    set("CHel", QStringLiteral("not json"));
    // Text that does not parse as an edit list counts as no edits and raises no error.
    EXPECT_FALSE(HueSatLumNeeded(setup.edit));
    set("CHel", HalveGreenishEdit());
    EXPECT_TRUE(HueSatLumNeeded(setup.edit));
    set("CHel", QString());
    set("CFsb", QStringLiteral("-12"));
    // A slider value stored as text is converted to a number, so "-12" counts as a real setting.
    EXPECT_TRUE(HueSatLumNeeded(setup.edit));
}

TEST_F(HueSatLumTest, NeutralBandsLeaveEveryPixelAsItWas)
{
    IntRect const area(0, 0, 40, 30);
    // The pixels must lie in [0, 1] for this comparison: the pass clamps values above 1 even where
    // the bands change nothing.
    auto in = RandomImage(area, 7);
    auto out = makeImage(area, 3, true);
    auto sink = std::make_shared<RecordingSink>();
    ApplyHueSatLum(*in, *out, setup.edit, sink, setup.abortTester);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(at(*out, x, y, c), at(*in, x, y, c), 2e-6f) << x << "," << y << "," << c;
    // A complete run reports exactly the start and the end, in that order.
    EXPECT_EQ(sink->reports, (std::vector<double>{0.0, 1.0}));
}

TEST_F(HueSatLumTest, OtherModesLeaveTheOutputUntouched)
{
    set("FiMO", fourCharCode("e4bw"));
    set("CSbr", 80);
    auto in = RandomImage(IntRect(0, 0, 4, 4), 3);
    auto out = makeImage(IntRect(0, 0, 4, 4), 3, true);
    // The marker would be overwritten if the pass copied its input to the output. Callers
    // therefore cannot count on a filled destination in other modes.
    at(*out, 1, 1, 0) = 42.0f;
    auto sink = std::make_shared<RecordingSink>();
    ApplyHueSatLum(*in, *out, setup.edit, sink, setup.abortTester);
    EXPECT_EQ(at(*out, 1, 1, 0), 42.0f);
    EXPECT_EQ(at(*out, 2, 2, 1), 0.0f);
    // The start is reported before the mode is looked at, and an early return sends no final 1.0.
    EXPECT_EQ(sink->reports, std::vector<double>{0.0});
}

TEST_F(HueSatLumTest, ShadowSaturationFadesOutAboveTheShadows)
{
    set("CSsh", -100);
    // Lightness 0.1: no saturation left; 0.5: all of it; 0.25 (half-way
    // from 0.1 to 0.4, weight 0.5): half the chroma, 0.2 -> 0.1.
    ExpectRgb(mixed({0.15f, 0.05f, 0.05f}), {0.1f, 0.1f, 0.1f});
    ExpectRgb(mixed({0.75f, 0.25f, 0.25f}), {0.75f, 0.25f, 0.25f});
    // Lightness stays at 0.25 while the chroma shrinks, so the channels end up at 0.25 + 0.05 and
    // 0.25 - 0.05.
    ExpectRgb(mixed({0.35f, 0.15f, 0.15f}), {0.3f, 0.2f, 0.2f});
}

// The slider's reach differs by direction: +100 turns red by 35 degrees, -100 by 55. With the
// largest channel at 1 and the smallest at 0, the middle channel alone shows the hue, in sixtieths
// of a sextant. In the wrapping case 359 + 35 = 394, which is 34 after a full turn.
TEST_F(HueSatLumTest, RedHueShiftTurnsByItsRangeAndWrapsAroundTheCircle)
{
    set("CHSr", 100);
    // Pure red turns by 35 degrees: sextant 0 at q = 35/60.
    ExpectRgb(mixed({1.0f, 0.0f, 0.0f}), {1.0f, 35.0f / 60.0f, 0.0f});
    // Hue 359 degrees (blue 1/60) goes through 2 pi to 34 degrees.
    ExpectRgb(mixed({1.0f, 0.0f, 1.0f / 60.0f}), {1.0f, 34.0f / 60.0f, 0.0f}, 2e-5f);
    set("CHSr", -100);
    // 55 degrees the other way: 305 degrees, sextant 5, blue 55/60.
    ExpectRgb(mixed({1.0f, 0.0f, 0.0f}), {1.0f, 0.0f, 55.0f / 60.0f});
}

// All channels are scaled by the same factor, which keeps hue and saturation. In the clamped case
// 0.75 * 1.6 = 1.2 is cut to 1, and the others become 0.25 / 0.75 = 1/3 of it.
TEST_F(HueSatLumTest, GreenLuminanceScalesTheLargestChannelByChromaWeight)
{
    set("CLug", 100);
    // Chroma 0.5 has weight 1: the largest channel times 1.6.
    ExpectRgb(mixed({0.1f, 0.6f, 0.1f}), {0.16f, 0.96f, 0.16f});
    // Clamped at 1, the others keep their ratio to it.
    ExpectRgb(mixed({0.25f, 0.75f, 0.25f}), {1.0f / 3.0f, 1.0f, 1.0f / 3.0f});
    // Chroma 1 and chroma 0 have weight 0.
    ExpectRgb(mixed({0.0f, 1.0f, 0.0f}), {0.0f, 1.0f, 0.0f});
    ExpectRgb(mixed({0.4f, 0.4f, 0.4f}), {0.4f, 0.4f, 0.4f});
}

TEST_F(HueSatLumTest, GreysStayGreyAndOutOfRangePixelsComeBackInRange)
{
    for (int key : {fourCharCode("CHSr"), fourCharCode("CHSg"), fourCharCode("CSbc"), fourCharCode("CSbm"),
                    fourCharCode("CLub"), fourCharCode("CFsb"), fourCharCode("CShi")})
        setup.edit.setValue(key, 70);
    ExpectRgb(mixed({0.3f, 0.3f, 0.3f}), {0.3f, 0.3f, 0.3f});
    ExpectRgb(mixed({1.5f, 1.5f, 1.5f}), {1.0f, 1.0f, 1.0f});
    // A negative grey passes through unchanged, while greys above 1 come back as 1. The lower
    // bound of 0 is checked only for the coloured pixel below.
    ExpectRgb(mixed({-0.2f, -0.2f, -0.2f}), {-0.2f, -0.2f, -0.2f});
    Rgb const coloured = mixed({2.0f, -0.5f, 0.3f});
    for (float v : coloured)
    {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST_F(HueSatLumTest, SliderValuesFarOutsideTheirRangesGiveFinitePixels)
{
    // Hue shifts hold at their slider ends; the other bands are limited by
    // the pass's own clamps.
    set("CHSr", 100);
    // The result at the slider's end is the reference for the huge value, which must match it
    // exactly, hence the tolerance of 0.
    Rgb const atEnd = mixed({0.9f, 0.2f, 0.1f});
    set("CHSr", 2000000000);
    ExpectRgb(mixed({0.9f, 0.2f, 0.1f}), atEnd, 0.0f);
    // The red hue shift keeps its huge value too, so several extreme bands act at once. Two
    // billion still fits a 32-bit int.
    for (int key : {fourCharCode("CHSo"), fourCharCode("CHSy"), fourCharCode("CHSb"), fourCharCode("CLur")})
        setup.edit.setValue(key, 2000000000);
    for (int key : {fourCharCode("CSbr"), fourCharCode("CFsb"), fourCharCode("CSmi")})
        setup.edit.setValue(key, -2000000000);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> wide(-3.0f, 3.0f);
    for (int i = 0; i < 200; ++i)
    {
        // Inputs reach well outside [0, 1] on both sides. Only finiteness is required here, not
        // any particular colour.
        Rgb const p = mixed({wide(random), wide(random), wide(random)});
        for (float v : p)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST_F(HueSatLumTest, TheColourEditListRunsFirst)
{
    IntRect const area(0, 0, 2, 1);
    auto in = makeImage(area);
    setPixel(*in, 0, 0, 0.2f, 0.6f, 0.3f);  // greenish: halved lightness
    setPixel(*in, 1, 0, 0.7f, 0.2f, 0.6f);  // magenta: kept
    set("CHel", HalveGreenishEdit());
    auto out = makeImage(area);
    ApplyHueSatLum(*in, *out, setup.edit, nullptr, setup.abortTester);
    // Neutral bands: the edit list's own result.
    ColorEditList list;
    list.fromJson(HalveGreenishEdit());
    ColorTransform3D transform;
    auto expected = makeImage(area);
    // The steps depend on each other: edits first, then images, then apply. The && chain stops at
    // the first failure, so apply never runs on a half-prepared transform.
    ASSERT_TRUE(transform.setColorEdits(list) && transform.setImages(*in, *expected, IntRect()) && transform.apply());
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(*out, x, 0, c), at(*expected, x, 0, c), 2e-6f);
    // Proves that the edit took effect. If both paths had left the pixel alone, the comparison
    // above would still pass with green at 0.6.
    EXPECT_LT(at(*out, 0, 0, 1), 0.5f);
}

TEST_F(HueSatLumTest, TileLayoutDoesNotChangeThePixels)
{
    set("CHSo", 40);
    set("CSbb", -60);
    set("CLuy", 55);
    set("CSmi", 25);
    set("CHel", HalveGreenishEdit());
    // The origin is not zero and neither side divides evenly by 2 or 3, so tiles differ in size:
    // three across are 20, 20 and 21 wide.
    IntRect const area(3, 5, 3 + 61, 5 + 47);
    auto in = RandomImage(area, 11);
    std::vector<BFImageBufferPtr> results;
    for (int side : {1, 2, 3})
    {
        auto out = makeImage(area, 3, true);
        int const w = area.Width(), h = area.Height();
        for (int ty = 0; ty < side; ++ty)
            for (int tx = 0; tx < side; ++tx)
            {
                // A tile's right edge uses the same formula as its neighbour's left edge, so
                // rounding leaves no gap and no overlap.
                IntRect const tile(area.left + tx * w / side, area.top + ty * h / side,
                                   area.left + (tx + 1) * w / side, area.top + (ty + 1) * h / side);
                // The view writes into the pixels of the full output, while the input stays whole.
                // The tile's own coordinates pick the source pixels.
                BFImageBuffer view(*out, tile);
                ApplyHueSatLum(*in, view, setup.edit, nullptr, setup.abortTester);
            }
        results.push_back(out);
    }
    // The single-tile run is the reference; -1 means that no difference was found in the four
    // channels, alpha included.
    EXPECT_EQ(firstDifference(*results[0], *results[1], 4), -1);
    EXPECT_EQ(firstDifference(*results[0], *results[2], 4), -1);
}

TEST_F(HueSatLumTest, InPlaceEqualsFromInputToOutput)
{
    set("CSbr", 50);
    set("CHSc", -30);
    IntRect const area(0, 0, 16, 9);
    auto in = RandomImage(area, 2);
    auto out = makeImage(area, 3, true);
    ApplyHueSatLum(*in, *out, setup.edit, nullptr, setup.abortTester);
    // This run has to come second, because it overwrites the input that the first run reads.
    ApplyHueSatLum(*in, *in, setup.edit, nullptr, setup.abortTester);
    EXPECT_EQ(firstDifference(*in, *out, 4), -1);
}

TEST_F(HueSatLumTest, TheColourFilterStepRunsTheMixer)
{
    IntRect const area(0, 0, 2, 1);
    setup.setArea(area);
    auto in = makeImage(area);
    setPixel(*in, 0, 0, 1.0f, 0.0f, 0.0f);
    setPixel(*in, 1, 0, 0.1f, 0.6f, 0.1f);
    set("CHSr", 100);
    set("CLug", 100);
    auto out = makeImage(area);
    // Neutral filter: the mixer alone, from source to destination.
    FilmSimulatorUtils::applyColourFilter(setup.parameters, nullptr, nullptr, *in, *out);
    // Both sliders are set, yet each pixel gets the same result as with its own slider alone: the
    // red and green bands do not disturb each other here.
    ExpectRgb({at(*out, 0, 0, 0), at(*out, 0, 0, 1), at(*out, 0, 0, 2)}, {1.0f, 35.0f / 60.0f, 0.0f});
    ExpectRgb({at(*out, 1, 0, 0), at(*out, 1, 0, 1), at(*out, 1, 0, 2)}, {0.16f, 0.96f, 0.16f});
    // The mixer settings alone make the step count as active, even with a neutral filter.
    EXPECT_TRUE(FilmSimulatorUtils::isColourFilterActive(setup.edit));
}

TEST_F(HueSatLumTest, OtherLayoutsAreRefused)
{
    // Source and destination are both checked: first a source with one channel, then a destination
    // with the right channels but a sample size of 1 instead of 4.
    PixelOrganization grey(ColorModelSingleChannel, 1, false);
    BFImageBuffer one(grey, IntRect(0, 0, 2, 2), 4);
    auto rgb = makeImage(IntRect(0, 0, 2, 2));
    EXPECT_THROW(ApplyHueSatLum(one, *rgb, setup.edit, nullptr, setup.abortTester), std::invalid_argument);
    PixelOrganization org(ColorModelRGB, 3, false);
    BFImageBuffer bytes(org, IntRect(0, 0, 2, 2), 1);
    EXPECT_THROW(ApplyHueSatLum(*rgb, bytes, setup.edit, nullptr, setup.abortTester), std::invalid_argument);
}
