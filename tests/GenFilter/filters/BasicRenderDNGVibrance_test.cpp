// Vibrance in LCh with the skin-tone guard.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "BasicRenderDNG.h"
#include "SkinScaleTable.h"

namespace
{

// Entry i holds the cube root of i/65535. The table is a local static: it is built at the first
// call, and the returned reference stays valid for the tests that follow.
std::vector<float> const& CubeRootTable()
{
    static std::vector<float> const table = [] {
        std::vector<float> t(65536);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::cbrt(float(i) / 65535.0f);
        return t;
    }();
    return table;
}

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct Rgb
{
    float r, g, b;
};

// Runs one pixel. ApplyVibrance works in place, and since the pixel is passed by value the
// caller's colour stays available for comparison.
Rgb Vibrance(Rgb in, float amount, float const (&matrix)[9] = kIdentity)
{
    BasicRenderDNG::ApplyVibrance(&in.r, &in.g, &in.b, 1, CubeRootTable(), amount, matrix);
    return in;
}

// Measures a colour with the conversion from RgbToLch. Note the order of its outputs, L, chroma,
// hue, which differs from the argument order of PreserveSkin.
float Chroma(Rgb c)
{
    float L, ch, h;
    BasicRenderDNG::RgbToLch(L, ch, h, CubeRootTable().data(), 65536, c.r, c.g, c.b);
    return ch;
}

void ExpectNear(Rgb a, Rgb b, float tolerance)
{
    EXPECT_NEAR(a.r, b.r, tolerance);
    EXPECT_NEAR(a.g, b.g, tolerance);
    EXPECT_NEAR(a.b, b.b, tolerance);
}

}  // namespace

// Zones overlap, so the order in which they are tested decides the scale: 0.6 marks a transition
// zone and 0.3 the core.
TEST(SkinScaleTable, FirstMatchingZoneWins)
{
    struct Case
    {
        float L, h, ch;
        bool skin;
        float scale;
    };
    Case const cases[] = {
        {50.0f, 0.5f, 20.0f, true, 0.6f},     // transition, mid lightness
        {95.0f, 1.0f, 10.0f, true, 0.6f},     // transition above 92
        {95.0f, 1.0f, 20.0f, true, 0.3f},     // core: chroma 18..22 above 92
        {20.0f, 0.5f, 20.0f, true, 0.3f},     // core: lightness exactly 20
        {15.0f, -0.19f, 20.0f, true, 0.3f},   // core: hue -0.2..-0.18 between 10 and 20
        {88.0f, 1.0f, 30.0f, true, 0.6f},     // transition, 85 .. 92
        {50.0f, 2.0f, 20.0f, false, 0.0f},    // hue outside every zone
        {50.0f, 0.5f, 7.0f, false, 0.0f},     // chroma bounds are strict
        {50.0f, 0.5f, 70.0f, false, 0.0f},    // too strong
        {5.0f, 1.2f, 20.0f, true, 0.6f},      // dark: the transition zone reaches hue 1.6
        {5.0f, 1.62f, 20.0f, false, 0.0f},    // but no further
    };
    SkinScaleTable const table;
    for (Case const& c : cases)
    {
        // The value -1 can't be a scale, so it shows whether the call wrote anything. Outside the
        // zones the output must be left alone.
        float scale = -1.0f;
        // Hue comes before chroma here. RgbToLch delivers them the other way round, and all are
        // floats, so the compiler won't catch a swap.
        bool const skin = table.PreserveSkin(scale, c.L, c.h, c.ch);
        EXPECT_EQ(skin, c.skin) << c.L << " " << c.h << " " << c.ch;
        if (c.skin)
            EXPECT_FLOAT_EQ(scale, c.scale);
        else
            EXPECT_EQ(scale, -1.0f);
    }
}

// Greys are compared exactly and include 1.7 and -0.2, so they skip both the conversion and the
// limiting to 0..1.
TEST(ApplyVibrance, GreyPixelsPassUnchanged)
{
    for (float v : {0.0f, 0.3f, 1.0f, 1.7f, -0.2f})
    {
        Rgb const out = Vibrance({v, v, v}, 1.0f);
        EXPECT_EQ(out.r, v);
        EXPECT_EQ(out.g, v);
        EXPECT_EQ(out.b, v);
    }
}

// With an amount of 0 the colour still goes to LCh and back, and the tolerance of 2e-4 covers the
// rounding on that way.
TEST(ApplyVibrance, ZeroAmountOnlyConvertsThereAndBack)
{
    for (Rgb const c : {Rgb{0.4f, 0.3f, 0.2f}, Rgb{0.1f, 0.5f, 0.3f}, Rgb{0.6f, 0.2f, 0.7f}})
        ExpectNear(Vibrance(c, 0.0f), c, 2e-4f);
}

TEST(ApplyVibrance, ColoursOverTheFullScaleKeepTheirHue)
{
    // X is 1.37 of the white's here: read from the end of the cube-root
    // table it came back with another green and blue. There and back, then
    // held to the full scale.
    ExpectNear(Vibrance({1.6f, 0.3f, 0.2f}, 0.0f), {1.0f, 0.3f, 0.2f}, 2e-4f);
    // The same with blue over the full scale: 1.5 is held to 1 while red and green must come back
    // as they went in.
    ExpectNear(Vibrance({0.25f, 0.3f, 1.5f}, 0.0f), {0.25f, 0.3f, 1.0f}, 2e-4f);
}

TEST(ApplyVibrance, NearlyGreyColoursSkipTheOutputMatrix)
{
    Rgb const c{0.402f, 0.4f, 0.399f};
    // Makes sure the sample really lies in the nearly grey range; otherwise the test would check
    // the other path.
    ASSERT_LE(Chroma(c), 2.5f);
    // A matrix that would swap red and blue is not applied.
    float const swap[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    ExpectNear(Vibrance(c, 0.0f, swap), c, 2e-4f);
    // A strong colour takes the matrix.
    Rgb const strong = Vibrance({0.6f, 0.2f, 0.1f}, 0.0f, swap);
    // The amount is 0, so the exchange of 0.6 and 0.1 comes from the matrix alone.
    EXPECT_NEAR(strong.r, 0.1f, 2e-4f);
    EXPECT_NEAR(strong.b, 0.6f, 2e-4f);
}

TEST(ApplyVibrance, PositiveAmountRaisesDullChromaMoreThanSkin)
{
    Rgb const dull{0.2f, 0.3f, 0.45f};  // a muted blue, outside the skin zones
    float const before = Chroma(dull);
    float const after = Chroma(Vibrance(dull, 1.0f));
    // A margin of 1 in chroma keeps rounding in the table from passing as an effect.
    EXPECT_GT(after, before + 1.0f);

    Rgb const skin{0.45f, 0.3f, 0.22f};
    float L, ch, h;
    BasicRenderDNG::RgbToLch(L, ch, h, CubeRootTable().data(), 65536, skin.r, skin.g, skin.b);
    float scale = 0.0f;
    ASSERT_TRUE(SkinScaleTable().PreserveSkin(scale, L, h, ch));
    // Compared as ratios, since the two colours start from different chroma. The guard weakens the
    // gain for skin but does not switch it off.
    float const skinGain = Chroma(Vibrance(skin, 1.0f)) / ch;
    EXPECT_GT(skinGain, 1.0f);
    EXPECT_LT(skinGain, after / before);
}

TEST(ApplyVibrance, NegativeAmountLowersChromaButNotAbove140)
{
    Rgb const c{0.5f, 0.3f, 0.2f};
    EXPECT_LT(Chroma(Vibrance(c, -1.0f)), Chroma(c) - 1.0f);
    // Lightness and hue stay.
    float L0, ch0, h0, L1, ch1, h1;
    // Half the amount is used for this check. Lightness and hue may move by conversion rounding,
    // not by the change of chroma.
    Rgb const out = Vibrance(c, -0.5f);
    BasicRenderDNG::RgbToLch(L0, ch0, h0, CubeRootTable().data(), 65536, c.r, c.g, c.b);
    BasicRenderDNG::RgbToLch(L1, ch1, h1, CubeRootTable().data(), 65536, out.r, out.g, out.b);
    EXPECT_NEAR(L1, L0, 0.05f);
    EXPECT_NEAR(h1, h0, 0.01f);

    Rgb const vivid{0.0f, 0.0f, 1.0f};
    // Pure blue must lie above the limit of 140 for the last check to mean anything. Even the full
    // negative amount then leaves it as it is.
    ASSERT_GT(Chroma(vivid), 140.0f);
    ExpectNear(Vibrance(vivid, -1.0f), vivid, 2e-4f);
}

TEST(ApplyVibrance, OutputStaysInRangeAndNonFinitePixelsAreLeftAlone)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Pixels 0 to 2 are finite, two of them outside 0..1. Pixels 3 and 4 have one non-finite
    // channel each, and one is enough for the whole pixel to be skipped.
    std::vector<float> r = {0.9f, 1.4f, -0.3f, nan, 0.2f}, g = {0.1f, 0.2f, 0.5f, 0.3f, 0.2f},
                       b = {0.0f, 0.1f, 0.9f, 0.4f, std::numeric_limits<float>::infinity()};
    std::vector<float> const r0 = r, g0 = g, b0 = b;
    // Its large diagonal and negative terms push strong colours out of range again, so limiting
    // has to come after the matrix.
    float const strong[9] = {1.5f, -0.3f, -0.2f, -0.4f, 1.6f, -0.2f, 0.0f, -0.5f, 1.5f};
    BasicRenderDNG::ApplyVibrance(r.data(), g.data(), b.data(), uint32_t(r.size()), CubeRootTable(), 1.0f, strong);
    for (std::size_t i = 0; i < 3; ++i)
        for (float v : {r[i], g[i], b[i]})
        {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    // NaN is unequal to itself, so it needs isnan, while the infinity in blue can be compared with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(r[3]));
    EXPECT_EQ(g[3], g0[3]);
    EXPECT_EQ(b[4], b0[4]);
    EXPECT_EQ(r[4], r0[4]);
}

// Lookups assume the full table length, so a table of 1000 entries is refused even for one pixel.
TEST(ApplyVibrance, RefusesAShortCubeRootTable)
{
    std::vector<float> const shortTable(1000, 0.5f);
    float r = 0.5f, g = 0.2f, b = 0.1f;
    EXPECT_THROW(BasicRenderDNG::ApplyVibrance(&r, &g, &b, 1, shortTable, 0.5f, kIdentity), std::invalid_argument);
}

TEST(RgbToLch, WhiteIsLightnessHundredWithoutChroma)
{
    float L, ch, h;
    float const returned = BasicRenderDNG::RgbToLch(L, ch, h, CubeRootTable().data(), 65536, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(L, 100.0f, 0.01f);
    EXPECT_LT(ch, 0.05f);
    // The hue is both returned and stored. Its value is not checked, as it means little with
    // almost no chroma.
    EXPECT_EQ(returned, h);
    // Below the linear limit the companding is linear: black is L = 0.
    BasicRenderDNG::RgbToLch(L, ch, h, CubeRootTable().data(), 65536, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(L, 0.0f, 1e-4f);
}

TEST(RgbToLch, NegativeAOnTheAxisGivesHuePi)
{
    // Y = 0 exactly (the two products cancel for a power-of-two scale) and
    // Z = 0, so b* = 0, while X < 0 makes a negative.
    float const r = -(0.7118741f * 0.25f);
    float const g = 0.2880402f * 0.25f;
    float L, ch, h;
    BasicRenderDNG::RgbToLch(L, ch, h, CubeRootTable().data(), 65536, r, g, 0.0f);
    EXPECT_FLOAT_EQ(h, 3.14159265f);
    EXPECT_GT(ch, 0.0f);
}

// Recomputes the chroma curve by hand: (ch - 10) / 90 is raised to gamma. An exponent below 1
// lifts the chroma, and a smaller skin scale moves it closer to 1 and weakens the lift.
TEST(ApplyVibrance, SkinZonesScaleTheChromaGamma)
{
    struct Case
    {
        Rgb colour;
        float scale;  // 0.6 in a transition zone, 1 outside every zone
    };
    Case const cases[] = {{{0.45f, 0.3f, 0.22f}, 0.6f}, {{0.2f, 0.3f, 0.45f}, 1.0f}};
    for (Case const& c : cases)
    {
        float L, ch, h;
        BasicRenderDNG::RgbToLch(L, ch, h, CubeRootTable().data(), 65536, c.colour.r, c.colour.g, c.colour.b);
        // Within 20..90 the normalised chroma lies between 0.11 and 0.89, well inside the range of
        // the power curve.
        ASSERT_GE(ch, 20.0f);
        ASSERT_LE(ch, 90.0f);
        float const hi = std::fmax(c.colour.r, std::fmax(c.colour.g, c.colour.b));
        float const lo = std::fmin(c.colour.r, std::fmin(c.colour.g, c.colour.b));
        float const s = (hi - lo) / hi;
        // For the skin colour s is 0.511 and 5 x 0.511 x 0.489 = 1.25, cut to 1. The blue is cut
        // to 1 as well, so the scales alone separate the gammas: 0.7 for skin and 0.5 for blue.
        float const sigma = std::fmin(5.0f * s * (1.0f - s), 1.0f);
        float const gamma = 1.0f - 0.5f * sigma * c.scale;
        float const expected = 90.0f * std::pow((ch - 10.0f) / 90.0f, gamma) + 10.0f;
        EXPECT_NEAR(Chroma(Vibrance(c.colour, 1.0f)), expected, 0.05f) << c.scale;
    }
}
