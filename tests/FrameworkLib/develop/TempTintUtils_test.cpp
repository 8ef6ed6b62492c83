/*
 * Checks the conversions between a white balance in kelvin and tint, the two slider positions, a
 * neutral colour and the pixels under a picker. Slider positions are tested both ways: what
 * tempTintToSliders finds is fed back through slidersToTempTint and must give the target again.
 * The picker is judged against neutralToSliders, called with the average colour the area should
 * yield, so both must agree on one scale. Refusals are checked by giving the outputs odd start
 * values and finding them unchanged. Colour spaces are passed as numeric codes; 1103 is linear
 * ProPhoto, whose white is the 5000 K, tint 0 base.
 */
#include "CameraColorModel.h"
#include "DngColorRender.h"
#include "IsotemperatureTable.h"
#include "TempTintUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Temperatures are in kelvin. The sliders run from -100 to 100 with 5000 K and tint 0 in the
// middle, and inputs may lie outside the range the sliders cover.
struct AbsoluteCase {
    float temperature;
    float tint;
    float temperatureSlider;
    float tintSlider;
};

class AbsoluteSliders : public ::testing::TestWithParam<AbsoluteCase> {};

TEST_P(AbsoluteSliders, MapsThroughTheMiredTable)
{
    const AbsoluteCase& c = GetParam();
    float t = 0, n = 0;
    TempTintUtils::tempTintToAbsoluteSliders(c.temperature, c.tint, t, n);
    EXPECT_NEAR(t, c.temperatureSlider, 1e-4) << c.temperature;
    EXPECT_NEAR(n, c.tintSlider, 1e-4) << c.tint;
}

// 5000 K is 200 mired, index 14, and 2000 K and 50000 K lie 12 rows to either side, so one row is
// 100 / 12 of slider travel: 8000 K, three rows away, gives 25. Tint is linear, 100 / 150 per
// unit. The rows with 60000 K and 1500 K check that both values are limited at both ends.
INSTANTIATE_TEST_SUITE_P(Vectors, AbsoluteSliders, ::testing::Values(
    AbsoluteCase{5000, 0, 0, 0},
    AbsoluteCase{50000, 150, 100, 100},
    AbsoluteCase{60000, 300, 100, 100},
    AbsoluteCase{2000, -150, -100, -100},
    AbsoluteCase{1500, -300, -100, -100},
    // 4000 K is 250 mired: index 16, two table rows past 5000 K.
    AbsoluteCase{4000, 25, -200.0f / 12.0f, 100.0f * 25 / 150},
    // 10000 K is 100 mired: index 10.
    AbsoluteCase{10000, 75, 400.0f / 12.0f, 50},
    // 8000 K is 125 mired: index 11.
    AbsoluteCase{8000, -75, 300.0f / 12.0f, -50}));

WhiteBalance wb(double temperature, double tint)
{
    WhiteBalance w;
    w.temperature = temperature;
    w.tint = tint;
    return w;
}

// slidersToTempTint reads its base from the same object it writes the result to, so it works on a
// copy here and one base can serve several calls.
WhiteBalance applied(const WhiteBalance& base, double t, double n)
{
    WhiteBalance result = base;
    TempTintUtils::slidersToTempTint(result, t, n);
    return result;
}

TEST(SlidersToTempTint, FromNeutralBase)
{
    const WhiteBalance base = wb(5000, 0);
    EXPECT_NEAR(applied(base, 0, 0).temperature, 5000, 1e-3);
    EXPECT_NEAR(applied(base, 0, 0).tint, 0, 1e-6);
    EXPECT_NEAR(applied(base, 100, 0).temperature, 50000, 1e-2);
    EXPECT_DOUBLE_EQ(applied(base, -100, 0).temperature, 2000);
    EXPECT_NEAR(applied(base, 0, 100).tint, 150, 1e-4);
    EXPECT_DOUBLE_EQ(applied(base, 0, -100).tint, -150);
    // Positions beyond the range are limited.
    EXPECT_DOUBLE_EQ(applied(base, -250, -250).temperature, 2000);
    EXPECT_DOUBLE_EQ(applied(base, -250, -250).tint, -150);
}

// The two halves of a slider are scaled separately around the base: -100 and 100 must land on the
// fixed ends of the range even when the base is far from the middle, as tint -90 is.
TEST(SlidersToTempTint, EndsHoldWhateverTheBase)
{
    // The white point D50 as a base, and others off the neutral.
    float t50 = 0, n50 = 0;
    CameraColorModel::xyToTempTint(0.3457f, 0.3585f, t50, n50);
    for (const WhiteBalance& base : {wb(t50, n50), wb(3200, 40), wb(9000, -90)}) {
        EXPECT_DOUBLE_EQ(applied(base, -100, 0).temperature, 2000) << base.temperature;
        EXPECT_DOUBLE_EQ(applied(base, 0, -100).tint, -150) << base.tint;
        EXPECT_NEAR(applied(base, 100, 0).temperature, 50000, 0.5) << base.temperature;
        EXPECT_NEAR(applied(base, 0, 100).tint, 150, 1e-4) << base.tint;
        // Position 0 keeps the base.
        EXPECT_NEAR(applied(base, 0, 0).temperature, base.temperature, base.temperature * 1e-3);
    }
}

// With the base already at the lower limit the negative half of the slider has no width left, so
// -1 must give 2000 K just as -100 does.
TEST(SlidersToTempTint, WarmestBaseStaysAtWarmestEnd)
{
    const WhiteBalance base = wb(2000, 0);
    for (double position : {-1.0, -30.0, -99.0, -100.0})
        EXPECT_DOUBLE_EQ(applied(base, position, 0).temperature, 2000) << position;
}

class SliderRoundTrip : public ::testing::TestWithParam<WhiteBalance> {};

// The positions themselves are not compared with fixed numbers; what counts is that applying them
// to the same base gives the target back.
TEST_P(SliderRoundTrip, FindsTheTarget)
{
    const WhiteBalance base = wb(5000, 0);
    const WhiteBalance target = GetParam();
    double t = 0, n = 0;
    TempTintUtils::tempTintToSliders(base, target, t, n);
    EXPECT_GE(t, -100);
    EXPECT_LE(t, 100);
    const WhiteBalance back = applied(base, t, n);
    EXPECT_NEAR(back.temperature, target.temperature, 1e-3);
    EXPECT_NEAR(back.tint, target.tint, 1e-3);
}

// The targets include two opposite corners of the range, (2000, -150) and (50000, 150), and the
// base itself.
INSTANTIATE_TEST_SUITE_P(Vectors, SliderRoundTrip, ::testing::Values(
    wb(4000, 25), wb(2000, -150), wb(50000, 150), wb(6500, 10), wb(5000, 0), wb(3000, -40)));

// A plain test may share the name of the parameterised suite, because that one is registered as
// Vectors/SliderRoundTrip. Here the target is cooler than the base but lower in tint, and the base
// is off the neutral in both values.
TEST(SliderRoundTrip, AgainstAnotherBase)
{
    const WhiteBalance base = wb(3200, 20);
    const WhiteBalance target = wb(5600, -12);
    double t = 0, n = 0;
    TempTintUtils::tempTintToSliders(base, target, t, n);
    const WhiteBalance back = applied(base, t, n);
    EXPECT_NEAR(back.temperature, target.temperature, 1e-3);
    EXPECT_NEAR(back.tint, target.tint, 1e-3);
}

// A point on the black-body locus, from a table row's (u, v).
void locusXY(int row, float& x, float& y)
{
    const IsotemperatureTable::Row& r = IsotemperatureTable::row(row);
    // CIE 1960 (u, v) to (x, y), with the shared denominator taken out. For D50, u 0.2092 and v
    // 0.3254 give d = 0.4184 - 2.6032 + 4 = 1.8152, hence x = 0.6276 / 1.8152 = 0.3457 and y =
    // 0.6508 / 1.8152 = 0.3585.
    const float d = 2.0f * r.u - 8.0f * r.v + 4.0f;
    x = 3.0f * r.u / d;
    y = 2.0f * r.v / d;
}

TEST(CameraColorModel, TemperatureOfLocusPoints)
{
    for (int row : {8, 12, 14, 18, 24}) {
        float x = 0, y = 0, temperature = 0, tint = 0;
        locusXY(row, x, y);
        CameraColorModel::xyToTempTint(x, y, temperature, tint);
        // The model's answer sits a fixed 1.819 K below the row's nominal temperature. Row 14, 200
        // mired, is expected at 5000 - 1.819 = 4998.181 K within 0.5 K, so the offset is really
        // tested there.
        const float expected = 1.0e6f / IsotemperatureTable::row(row).mired - 1.819f;
        EXPECT_NEAR(temperature, expected, expected * 1e-4) << row;
        EXPECT_NEAR(tint, -9.596f, 0.05f) << row;
    }
}

TEST(CameraColorModel, SingleMatrixNeutralIsTheSpaceWhite)
{
    // ProPhoto's matrix maps D50 to equal channels.
    CameraColorModel::Record record;
    // Rows are channels and columns X, Y, Z. With D50 as (0.9642, 1, 0.8249) the first row gives
    // 1.2978 - 0.2556 - 0.0422 = 1.000, and the other two also come to 1 within rounding.
    const float proPhoto[3][3] = {{1.345943f, -0.255607f, -0.051112f},
                                  {-0.544599f, 1.508167f, 0.020535f},
                                  {0.0f, 0.0f, 1.211813f}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            record.colorMatrix1[r][c] = proPhoto[r][c];
    // Equal calibration temperatures leave nothing to interpolate between, so the model must
    // report a single matrix although the second one is not filled in here.
    record.calibrationTemperature1 = 5000;
    record.calibrationTemperature2 = 5000;
    const CameraColorModel model(record);
    EXPECT_TRUE(model.isSingleMatrix());
    const float neutral[3] = {1, 1, 1};
    float x = 0, y = 0;
    model.neutralToXY(neutral, x, y);
    EXPECT_NEAR(x, 0.3457, 2e-4);
    EXPECT_NEAR(y, 0.3585, 2e-4);
}

TEST(NeutralToSliders, WhitesOfTheWorkingSpaces)
{
    float t = 0, n = 0;
    // ProPhoto's white is the base white itself: 5000 K, tint 0.
    ASSERT_TRUE(TempTintUtils::neutralToSliders(1, 1, 1, 1103, DngColorRender(), t, n));
    EXPECT_NEAR(t, 0, 0.01);
    EXPECT_NEAR(n, 0, 0.01);
    float tp = 0, np = 0;
    ASSERT_TRUE(TempTintUtils::neutralToSliders(1, 1, 1, 1003, DngColorRender(), tp, np));
    // Exact equality is meant: for this neutral, code 1003 must lead to the very same numbers as
    // 1103.
    EXPECT_EQ(tp, t);
    EXPECT_EQ(np, n);
    float t65 = 0, n65 = 0;
    // sRGB white is D65, about 6500 K: cooler than the base, so positive.
    ASSERT_TRUE(TempTintUtils::neutralToSliders(1, 1, 1, 0, DngColorRender(), t65, n65));
    // 6500 K is about 154 mired, some 1.85 rows from 5000 K, and 1.85 * 100 / 12 is about 15, the
    // middle of this window.
    EXPECT_GT(t65, 10);
    EXPECT_LT(t65, 20);
    // Adobe RGB shares sRGB's white.
    float ta = 0, na = 0;
    ASSERT_TRUE(TempTintUtils::neutralToSliders(1, 1, 1, 1002, DngColorRender(), ta, na));
    EXPECT_NEAR(ta, t65, 0.2);
    EXPECT_NEAR(na, n65, 0.5);
}

TEST(NeutralToSliders, WarmNeutralMeansWarmerSlidersAndLimitsChannels)
{
    float t = 0, n = 0;
    // A reddish neutral: the light was warm, so the slider moves down.
    ASSERT_TRUE(TempTintUtils::neutralToSliders(0.9f, 0.6f, 0.3f, 1103, DngColorRender(), t, n));
    EXPECT_LT(t, -10);
    // A zero channel is limited to 1/255, not divided by.
    float tz = 0, nz = 0;
    ASSERT_TRUE(TempTintUtils::neutralToSliders(0, 0, 0, 1103, DngColorRender(), tz, nz));
    EXPECT_TRUE(std::isfinite(tz));
    EXPECT_TRUE(std::isfinite(nz));
    float tc = 0, nc = 0;
    ASSERT_TRUE(TempTintUtils::neutralToSliders(3, 3, 3, 1103, DngColorRender(), tc, nc));
    EXPECT_NEAR(tc, 0, 0.5);
}

TEST(NeutralToSliders, NotANumberIsRefused)
{
    // A NaN compares false with everything, so limiting channels to a range does not by itself
    // catch it. The start values 7 and 8 show that a refusal leaves the outputs alone.
    float t = 7, n = 8;
    EXPECT_FALSE(TempTintUtils::neutralToSliders(std::numeric_limits<float>::quiet_NaN(), 1, 1, 0, DngColorRender(), t, n));
    EXPECT_EQ(t, 7);
    EXPECT_EQ(n, 8);
}

} // namespace

#include "BFImageBuffer.h"

namespace {

// Channel values as fractions of full scale, not sample codes.
struct Rgb {
    double r, g, b;
};

// A 16-bit linear ProPhoto area at (10, 20) filled by `fill(column, row)`.
template <typename Fill>
BFImageBuffer pickedArea(int width, int height, Fill fill, int colorSpace = 1103)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(colorSpace);
    // The area starts away from (0, 0) and is addressed in absolute coordinates, so a picker that
    // counts from zero would read the wrong place.
    BFImageBuffer area(org, IntRect(10, 20, 10 + width, 20 + height), 2);
    // Full scale is taken from the buffer, because 16-bit samples need not run to 65535.
    const double m = area.maxValue;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = fill(x, y);
            const double v[3] = {c.r, c.g, c.b};
            for (int ch = 0; ch < 3; ++ch)
                *static_cast<uint16_t*>(area(Vector2<int>(10 + x, 20 + y), ch)) = uint16_t(std::lround(v[ch] * m));
        }
    return area;
}

// An ASSERT that fails in here leaves this helper only; the calling test goes on.
void expectSlidersOf(const BFImageBuffer& area, float r, float g, float b)
{
    float t = 0, n = 0, et = 0, en = 0;
    ASSERT_TRUE(TempTintUtils::pickWhiteBalance(area, DngColorRender(), t, n));
    ASSERT_TRUE(TempTintUtils::neutralToSliders(r, g, b, 1103, DngColorRender(), et, en));
    // The area holds 16-bit samples: a little quantisation.
    EXPECT_NEAR(t, et, 0.02);
    EXPECT_NEAR(n, en, 0.02);
}

TEST(PickWhiteBalance, OnePixelAlone)
{
    const BFImageBuffer area = pickedArea(1, 1, [](int, int) { return Rgb{0.5, 0.4, 0.3}; });
    expectSlidersOf(area, 0.5f, 0.4f, 0.3f);
    float t = 0, n = 0;
    ASSERT_TRUE(TempTintUtils::pickWhiteBalance(area, DngColorRender(), t, n));
    EXPECT_LT(t, -5); // a warm neutral asks for a warmer light
}

TEST(PickWhiteBalance, TooBrightIsRefused)
{
    const BFImageBuffer area = pickedArea(3, 3, [](int, int) { return Rgb{0.81, 0.81, 0.81}; });
    float t = 11, n = 12;
    EXPECT_FALSE(TempTintUtils::pickWhiteBalance(area, DngColorRender(), t, n));
    EXPECT_EQ(t, 11);
    EXPECT_EQ(n, 12);
    // One channel reaching 0.8 is enough.
    const BFImageBuffer red = pickedArea(2, 2, [](int, int) { return Rgb{0.81, 0.3, 0.3}; });
    EXPECT_FALSE(TempTintUtils::pickWhiteBalance(red, DngColorRender(), t, n));
}

TEST(PickWhiteBalance, OnlyPixelsNearTheCentreCount)
{
    // A grey centre block in much brighter and much darker surroundings.
    const BFImageBuffer area = pickedArea(5, 5, [](int x, int y) {
        // The centre (2, 2) has an even sum and is plain grey. Four pixels of the block have odd
        // sums, so red averages (1.50 + 1.28) / 9 = 0.309 and blue (1.50 + 1.12) / 9 = 0.291. The
        // surroundings above 0.8 must neither enter the average nor cause a refusal.
        if (x >= 1 && x <= 3 && y >= 1 && y <= 3)
            return (x + y) % 2 ? Rgb{0.32, 0.30, 0.28} : Rgb{0.30, 0.30, 0.30};
        return x == 0 ? Rgb{0.02, 0.02, 0.02} : Rgb{0.95, 0.97, 0.99};
    });
    // Nine centre pixels: five plain grey, four warm grey.
    expectSlidersOf(area, float((5 * 0.30 + 4 * 0.32) / 9), 0.30f, float((5 * 0.30 + 4 * 0.28) / 9));
}

// An even width has no middle column, so the left one of the two is taken. Had it been the right
// one, its 0.9 would have been refused as too bright.
TEST(PickWhiteBalance, ReferenceIsTheUpperLeftOfTheMiddle)
{
    // Width 2: the reference is the left pixel, so the bright right one is out.
    const BFImageBuffer area = pickedArea(2, 1, [](int x, int) { return x == 0 ? Rgb{0.2, 0.2, 0.2} : Rgb{0.9, 0.9, 0.9}; });
    expectSlidersOf(area, 0.2f, 0.2f, 0.2f);
}

TEST(PickWhiteBalance, RefusesWhatItCannotRead)
{
    float t = 1, n = 2;
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    const BFImageBuffer empty(org, IntRect(0, 0, 0, 0), 2);
    EXPECT_FALSE(TempTintUtils::pickWhiteBalance(empty, DngColorRender(), t, n));
    PixelOrganization grey(ColorModelGray, 1, false);
    const BFImageBuffer greyArea(grey, IntRect(0, 0, 2, 2), 2);
    EXPECT_FALSE(TempTintUtils::pickWhiteBalance(greyArea, DngColorRender(), t, n));
    PixelOrganization damaged(ColorModelRGB, 3, false);
    // An ICC profile begins with a 128-byte header, so this short run of ones cannot be read as
    // one.
    damaged.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(64, 1));
    const BFImageBuffer unreadable(damaged, IntRect(0, 0, 2, 2), 2);
    EXPECT_FALSE(TempTintUtils::pickWhiteBalance(unreadable, DngColorRender(), t, n));
    // One check after the three refusals covers them together, since they share the same outputs.
    EXPECT_EQ(t, 1);
    EXPECT_EQ(n, 2);
}

// An sRGB area of one value in every sample.
BFImageBuffer srgbArea(int bytesPerSample, double value)
{
    // Unlike in pickedArea, the value is the raw sample code, written as it is.
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1000);
    BFImageBuffer area(org, IntRect(0, 0, 3, 3), bytesPerSample);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) {
                void* at = area(Vector2<int>(x, y), c);
                if (bytesPerSample == 1)
                    *static_cast<uint8_t*>(at) = uint8_t(value);
                else
                    *static_cast<uint16_t*>(at) = uint16_t(value);
            }
    return area;
}

struct SrgbCase
{
    int bytesPerSample;
    double value;
    bool accepted;
};

class PickSrgb : public ::testing::TestWithParam<SrgbCase> {};

TEST_P(PickSrgb, GreysAreNeutralAfterConversion)
{
    const SrgbCase& c = GetParam();
    float t = 50, n = 50;
    const bool accepted = TempTintUtils::pickWhiteBalance(srgbArea(c.bytesPerSample, c.value), DngColorRender(), t, n);
    ASSERT_EQ(accepted, c.accepted) << c.value;
    if (!accepted) {
        EXPECT_EQ(t, 50);
        EXPECT_EQ(n, 50);
        return;
    }
    // An sRGB grey is a ProPhoto grey, whose white is the 5000 K base.
    EXPECT_NEAR(t, 0, 0.05);
    EXPECT_NEAR(n, 0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Vectors, PickSrgb, ::testing::Values(
    SrgbCase{1, 128, true}, SrgbCase{1, 60, true}, SrgbCase{2, 16384, true},
    // sRGB 230 decodes to 0.79 of full scale, 240 to 0.87: too bright.
    SrgbCase{1, 230, true}, SrgbCase{1, 240, false}, SrgbCase{1, 255, false},
    SrgbCase{2, 32768, false}));

} // namespace
