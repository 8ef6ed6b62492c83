/*
 * Checks the conversion from a raw camera neutral to temperature and tint slider positions, and
 * the white balance picker built on raw pixel areas. The helpers assemble a render with a made-up
 * two-illuminant profile and compute the neutral that this camera records for a given white point.
 * Tests go from known sliders or white points to a neutral and expect the conversion to lead back.
 * Refused input must return false and leave the output values alone.
 */
#include "BFImageBuffer.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngColorSpec.h"
#include "DngNegative.h"
#include "DngTemperature.h"
#include "TempTintUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A camera with matrices for standard light A and D65.
DngCameraProfile twoIlluminantProfile()
{
    DngCameraProfile profile;
    profile.calibrationIlluminant1 = 17;
    profile.calibrationIlluminant2 = 21;
    profile.colorMatrix1 = DngMatrix(3, 3, {0.75, -0.15, -0.10, -0.50, 1.30, 0.25, -0.20, 0.35, 0.90});
    profile.colorMatrix2 = DngMatrix(3, 3, {0.70, -0.20, -0.05, -0.45, 1.25, 0.20, -0.10, 0.20, 0.60});
    return profile;
}

DngNegative threeChannelNegative()
{
    DngNegative negative;
    negative.colorChannels = 3;
    negative.setAnalogBalance({1.0, 1.0, 1.0});
    return negative;
}

// The white coordinates are used only when withWhite is true; otherwise the render reports its
// default white.
DngColorRender rawRender(bool withWhite, double whiteX = 0.40, double whiteY = 0.39)
{
    DngColorRender render;
    render.setNegative(threeChannelNegative());
    render.setCameraProfile(twoIlluminantProfile());
    if (withWhite)
        render.setWhiteXY(whiteX, whiteY);
    return render;
}

// The camera neutral of a white point, largest channel 1.
DngVector neutralOf(double x, double y)
{
    const DngColorSpec spec(threeChannelNegative(), twoIlluminantProfile());
    // Chromaticity becomes XYZ with Y fixed at 1, so y must not be zero. For (0.40, 0.39) this
    // gives about (1.026, 1, 0.538).
    const DngVector xyz{x / y, 1.0, (1.0 - x - y) / y};
    DngVector neutral = spec.xyzToCamera(x, y) * xyz;
    // Dividing by the largest channel keeps the channel ratios, which carry the colour. It needs
    // at least one positive channel.
    const double largest = *std::max_element(neutral.begin(), neutral.end());
    for (double& v : neutral)
        v /= largest;
    return neutral;
}

struct SliderCase
{
    double temperature;
    double tint;
};

// Carries only the parameter for the table-driven round trip. The plain tests below that share its
// name do not derive from it.
class RawNeutralToSliders : public ::testing::TestWithParam<SliderCase> {};

// Slider positions -> white balance -> white point -> camera neutral, and
// back through the picker's conversion.
TEST_P(RawNeutralToSliders, RoundTrip)
{
    const SliderCase& c = GetParam();
    const DngColorRender render = rawRender(true);
    const QPointF white = render.whiteXY();
    WhiteBalance balance;
    // Sliders are offsets from the stored white, so the balance has to hold that white before the
    // next call moves it, in place, to the absolute temperature and tint.
    DngTemperature::xyToTemperatureTint(white.x(), white.y(), balance.temperature, balance.tint);
    TempTintUtils::slidersToTempTint(balance, c.temperature, c.tint);
    double x = 0, y = 0;
    DngTemperature::temperatureTintToXY(balance.temperature, balance.tint, x, y);
    const DngVector neutral = neutralOf(x, y);
    // Guards the table: a slider position extreme enough to push a channel to zero or below would
    // not be a usable neutral.
    ASSERT_GT(*std::min_element(neutral.begin(), neutral.end()), 0.0);

    float t = 0, n = 0;
    ASSERT_TRUE(TempTintUtils::neutralToSliders(float(neutral[0]), float(neutral[1]), float(neutral[2]),
                                                1103, render, t, n));
    // The tolerance absorbs the narrowing to float and the conversions in both directions.
    EXPECT_NEAR(t, c.temperature, 0.05);
    EXPECT_NEAR(n, c.tint, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Table, RawNeutralToSliders, ::testing::Values(
    SliderCase{0, 0}, SliderCase{30, 10}, SliderCase{-40, -20}, SliderCase{60, -50},
    SliderCase{-80, 40}, SliderCase{15, 75}, SliderCase{-10, -5}));

TEST(RawNeutralToSliders, WithoutStoredWhiteTheBaseIsTheDefaultWhite)
{
    DngColorRender render = rawRender(false);
    ASSERT_EQ(render.whiteXY(), QPointF(0.3324, 0.3474));
    const DngVector neutral = neutralOf(0.3324, 0.3474);
    // Starting at 9 proves that the zeros expected below were really written.
    float t = 9, n = 9;
    ASSERT_TRUE(TempTintUtils::neutralToSliders(float(neutral[0]), float(neutral[1]), float(neutral[2]),
                                                1103, render, t, n));
    EXPECT_NEAR(t, 0, 0.05);
    EXPECT_NEAR(n, 0, 0.05);

    // The same neutral against a warmer stored white asks for a cooler one.
    const DngColorRender warm = rawRender(true, 0.44, 0.40);
    ASSERT_TRUE(TempTintUtils::neutralToSliders(float(neutral[0]), float(neutral[1]), float(neutral[2]),
                                                1103, warm, t, n));
    // The neutral's white, x 0.3324, has a higher colour temperature than the stored x 0.44, and
    // the temperature slider rises to reach it.
    EXPECT_GT(t, 10);
}

TEST(RawNeutralToSliders, TheColourSpaceCodeDoesNotMatter)
{
    const DngColorRender render = rawRender(true);
    float a = 0, b = 0, c = 0, d = 0;
    ASSERT_TRUE(TempTintUtils::neutralToSliders(0.5f, 0.7f, 0.4f, 1103, render, a, b));
    ASSERT_TRUE(TempTintUtils::neutralToSliders(0.5f, 0.7f, 0.4f, 1000, render, c, d));
    // Exact equality holds because the two calls differ only in the code, 1103 against 1000.
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
}

TEST(RawNeutralToSliders, RefusedWithoutAWhitePointOrAProfile)
{
    // These start values are checked once at the end, so a write by any of the three refused calls
    // would show.
    float t = 3, n = 4;
    // A zero neutral maps to no white point.
    EXPECT_FALSE(TempTintUtils::neutralToSliders(0, 0, 0, 1103, rawRender(true), t, n));
    // Raw data without a camera profile.
    DngColorRender noProfile;
    noProfile.setWhiteXY(0.35, 0.36);
    EXPECT_FALSE(TempTintUtils::neutralToSliders(0.5f, 0.5f, 0.5f, 1103, noProfile, t, n));
    // A stored white point that is no white point.
    DngColorRender badWhite = rawRender(true, 0.0, 0.0);
    // With y at 0 the stored white has no XYZ form, since the conversion divides by y.
    EXPECT_FALSE(TempTintUtils::neutralToSliders(0.5f, 0.7f, 0.4f, 1103, badWhite, t, n));
    EXPECT_EQ(t, 3);
    EXPECT_EQ(n, 4);
}

// A camera-native area of one colour, 16-bit.
BFImageBuffer cameraArea(const DngVector& colour, double scale)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1006);
    BFImageBuffer area(org, IntRect(0, 0, 4, 3), 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                *static_cast<uint16_t*>(area(Vector2<int>(x, y), c)) =
                    uint16_t(std::lround(colour[size_t(c)] * scale * area.maxValue));
    return area;
}

TEST(RawPickWhiteBalance, CameraDataIsTakenAsItIs)
{
    const DngColorRender render = rawRender(true);
    const DngVector neutral = neutralOf(0.36, 0.37);
    float t = 0, n = 0, et = 0, en = 0;
    ASSERT_TRUE(TempTintUtils::pickWhiteBalance(cameraArea(neutral, 0.5), render, t, n));
    // The expected sliders come from the same half-scale neutral passed directly, so the small
    // tolerance only has to cover 16-bit rounding.
    ASSERT_TRUE(TempTintUtils::neutralToSliders(float(neutral[0] * 0.5), float(neutral[1] * 0.5),
                                                float(neutral[2] * 0.5), 1103, render, et, en));
    EXPECT_NEAR(t, et, 0.02);
    EXPECT_NEAR(n, en, 0.02);

    // Too bright: the largest channel at 0.9 of full scale.
    float kept = 42;
    // One variable serves as both outputs, so a write to either would change the 42.
    EXPECT_FALSE(TempTintUtils::pickWhiteBalance(cameraArea(neutral, 0.9), render, kept, kept));
    EXPECT_EQ(kept, 42);
}

// An all-zero area has no channel ratios from which a white could be derived.
TEST(RawPickWhiteBalance, BlackAreaIsRefused)
{
    float t = 5, n = 6;
    EXPECT_FALSE(TempTintUtils::pickWhiteBalance(cameraArea({0, 0, 0}, 1.0), rawRender(true), t, n));
    EXPECT_EQ(t, 5);
    EXPECT_EQ(n, 6);
}

} // namespace
