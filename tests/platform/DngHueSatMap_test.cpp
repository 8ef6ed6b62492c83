/*
 * Runs single pixels through hue, saturation and value maps and checks the result against values
 * worked out by hand. Most maps come from uniform(), which gives each grid point the same delta,
 * so the expected colour does not depend on where in the grid a pixel falls. apply() then passes
 * the pixel as three one-element rows, with or without encoding tables. The last tests blend two
 * maps by weight and by white point, the latter through a camera profile, whose tone curve rules
 * are checked as well.
 */
#include "DngCameraProfile.h"
#include "Dng1dTable.h"
#include "DngHueSatMap.h"
#include "DngTemperature.h"

#include <gtest/gtest.h>

namespace {

// Hue, saturation and value divisions are set first, since they size the grid that setDelta writes
// into.
DngHueSatMap uniform(int hue, int sat, int val, DngHueSatMap::Delta d)
{
    DngHueSatMap map;
    map.setDivisions(hue, sat, val);
    for (int v = 0; v < val; ++v)
        for (int h = 0; h < hue; ++h)
            for (int s = 0; s < sat; ++s)
                map.setDelta(h, s, v, d);
    return map;
}

struct Pixel { float r, g, b; };

// The pixel is a copy that applyRows changes in place, so the caller's colour stays as it was for
// comparison. Null tables mean the value is looked up without an encoding.
Pixel apply(const DngHueSatMap& map, Pixel p, const Dng1dTable* encode = nullptr,
            const Dng1dTable* decode = nullptr)
{
    map.applyRows(&p.r, &p.g, &p.b, 1, encode, decode);
    return p;
}

} // namespace

TEST(DngHueSatMap, ValidityNeedsAFullGrid)
{
    DngHueSatMap map;
    EXPECT_FALSE(map.isValid());
    EXPECT_TRUE(map.isEmpty());
    // A single saturation division makes no valid grid; two are enough, even with one value
    // division, and give 6 x 2 x 1 = 12 deltas below.
    map.setDivisions(6, 1, 1);
    EXPECT_FALSE(map.isValid());
    // An invalid map still tells the divisions it was given.
    EXPECT_FALSE(map.isEmpty());
    EXPECT_EQ(map.satDivisions(), 1);
    EXPECT_TRUE(map.deltas().empty());
    map.setDivisions(6, 2, 1);
    EXPECT_TRUE(map.isValid());
    EXPECT_EQ(map.deltas().size(), 12u);
    // An invalid map changes nothing.
    Pixel p{0.2f, 0.5f, 0.1f};
    const Pixel q = apply(DngHueSatMap(), p);
    EXPECT_EQ(q.r, p.r);
    EXPECT_EQ(q.b, p.b);
}

TEST(DngHueSatMap, IdentityDeltasKeepColours)
{
    const DngHueSatMap map = uniform(6, 3, 2, DngHueSatMap::Delta());
    Dng1dTable encode, decode;
    ASSERT_TRUE(DngHueSatMap::buildEncodingTables(DngHueSatMap::Srgb, encode, decode));
    // The linear encoding has no curve to tabulate, so the answer is false.
    EXPECT_FALSE(DngHueSatMap::buildEncodingTables(DngHueSatMap::Linear, encode, decode));
    for (Pixel p : {Pixel{0.2f, 0.5f, 0.1f}, Pixel{0.9f, 0.1f, 0.4f}, Pixel{0.3f, 0.3f, 0.3f}}) {
        const Pixel q = apply(map, p);
        EXPECT_NEAR(q.r, p.r, 1e-6f);
        EXPECT_NEAR(q.g, p.g, 1e-6f);
        EXPECT_NEAR(q.b, p.b, 1e-6f);
        const Pixel e = apply(map, p, &encode, &decode);
        // The tolerance is wider than without tables, because the value passes through two sampled
        // curves.
        EXPECT_NEAR(e.g, p.g, 2e-4f);
    }
}

TEST(DngHueSatMap, ShiftsHueAndScalesSaturationAndValue)
{
    DngHueSatMap::Delta turn;
    // Hue is in degrees: a third of a turn takes red to green. The largest and smallest channels,
    // 0.8 and 0.2, keep their sizes and only change places.
    turn.hueShift = 120.0f;
    const Pixel green = apply(uniform(6, 2, 1, turn), {0.8f, 0.2f, 0.2f});
    EXPECT_NEAR(green.r, 0.2f, 1e-5f);
    EXPECT_NEAR(green.g, 0.8f, 1e-5f);
    EXPECT_NEAR(green.b, 0.2f, 1e-5f);

    DngHueSatMap::Delta grey;
    // Without saturation each channel equals the value, 0.8, which is then halved to 0.4.
    grey.satScale = 0.0f;
    grey.valScale = 0.5f;
    const Pixel dull = apply(uniform(6, 2, 1, grey), {0.8f, 0.2f, 0.2f});
    EXPECT_NEAR(dull.r, 0.4f, 1e-6f);
    EXPECT_NEAR(dull.g, 0.4f, 1e-6f);
}

// Values are held to 1; a colour brighter than 1 reads the top of the grid
// and keeps its excess as a ratio, so nothing jumps where the value crosses
// 1, whether the map brightens or darkens and whatever its encoding.
TEST(DngHueSatMap, ValuesCrossOneWithoutAJump)
{
    Dng1dTable encode, decode;
    ASSERT_TRUE(DngHueSatMap::buildEncodingTables(DngHueSatMap::Srgb, encode, decode));
    for (float scale : {1.1f, 0.8f})
        for (bool srgb : {false, true})
        {
            DngHueSatMap::Delta d;
            d.valScale = scale;
            const DngHueSatMap map = uniform(6, 2, 2, d);
            const Dng1dTable* in = srgb ? &encode : nullptr;
            const Dng1dTable* out = srgb ? &decode : nullptr;
            // The two reds are only 2e-5 apart, so their results stay within 1e-4 unless the paths
            // below and above 1 disagree.
            const Pixel below = apply(map, {0.99999f, 0.5f, 0.5f}, in, out);
            const Pixel above = apply(map, {1.00001f, 0.5f, 0.5f}, in, out);
            EXPECT_NEAR(below.r, above.r, 1e-4f) << scale << " " << srgb;
            EXPECT_NEAR(below.g, above.g, 1e-4f) << scale << " " << srgb;
        }
    // Twice the top: the top's result (0.8 x 1) doubled, hue and saturation kept.
    DngHueSatMap::Delta darker;
    darker.valScale = 0.8f;
    const Pixel bright = apply(uniform(6, 2, 2, darker), {2.0f, 1.0f, 1.0f});
    EXPECT_NEAR(bright.r, 1.6f, 1e-5f);
    EXPECT_NEAR(bright.g, 0.8f, 1e-5f);
    EXPECT_NEAR(bright.b, 0.8f, 1e-5f);
}

TEST(DngHueSatMap, InterpolatesBetweenTwoMaps)
{
    DngHueSatMap::Delta a;
    a.satScale = 0.5f;
    DngHueSatMap::Delta b;
    b.satScale = 1.5f;
    // The weight is the share of the first map: 0.25 x 0.5 + 0.75 x 1.5 = 1.25. Swapped weights
    // would give 0.75.
    const DngHueSatMap mid = DngHueSatMap::interpolate(uniform(4, 2, 1, a), uniform(4, 2, 1, b), 0.25);
    EXPECT_FLOAT_EQ(mid.delta(1, 1, 0).satScale, 0.25f * 0.5f + 0.75f * 1.5f);
}

TEST(DngCameraProfile, ToneCurveValidityAndMapForWhite)
{
    DngCameraProfile profile;
    EXPECT_FALSE(profile.hasValidToneCurve());
    profile.toneCurve = {{0.0, 0.0}, {0.5, 0.6}, {1.0, 1.0}};
    EXPECT_TRUE(profile.hasValidToneCurve());
    // Two points at x = 0.5 make the curve ambiguous, so x has to rise strictly from point to
    // point. The next curve fails for its output of 1.2, above 1.
    profile.toneCurve = {{0.0, 0.0}, {0.5, 0.6}, {0.5, 1.0}};
    EXPECT_FALSE(profile.hasValidToneCurve());
    profile.toneCurve = {{0.0, 0.0}, {1.0, 1.2}};
    EXPECT_FALSE(profile.hasValidToneCurve());

    // Without either map there is nothing to choose, and the result is an invalid map.
    EXPECT_FALSE(profile.hueSatMapForWhite(0.3457, 0.3585).isValid());
    DngHueSatMap::Delta a;
    a.hueShift = 10.0f;
    DngHueSatMap::Delta b;
    b.hueShift = 20.0f;
    profile.calibrationIlluminant1 = 17;  // standard light A, 2856 K
    profile.calibrationIlluminant2 = 21;  // D65, 6504 K
    profile.hueSatMap1 = uniform(4, 2, 1, a);
    // With only the first map set, it is used unchanged even at D50, which lies between the two
    // illuminants.
    EXPECT_FLOAT_EQ(profile.hueSatMapForWhite(0.3457, 0.3585).delta(0, 0, 0).hueShift, 10.0f);
    profile.hueSatMap2 = uniform(4, 2, 1, b);
    double x = 0, y = 0;
    DngTemperature::temperatureTintToXY(2000.0, 0.0, x, y);
    // 2000 K is below both illuminants and 9000 K above both, so the shift stops at 10 and 20
    // degrees and is not extrapolated.
    EXPECT_FLOAT_EQ(profile.hueSatMapForWhite(x, y).delta(0, 0, 0).hueShift, 10.0f);
    DngTemperature::temperatureTintToXY(9000.0, 0.0, x, y);
    EXPECT_FLOAT_EQ(profile.hueSatMapForWhite(x, y).delta(0, 0, 0).hueShift, 20.0f);
    DngTemperature::temperatureTintToXY(4000.0, 0.0, x, y);
    const float mid = profile.hueSatMapForWhite(x, y).delta(0, 0, 0).hueShift;
    // Only the bounds are checked, so this shows that both maps take part but does not fix the
    // weighting.
    EXPECT_GT(mid, 10.0f);
    EXPECT_LT(mid, 20.0f);
}
