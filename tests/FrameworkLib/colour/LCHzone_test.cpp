/*
 * Checks how strongly a zone of lightness, chroma and hue claims a colour, first from its curves
 * and then from sampled tables, which must agree closely. Single memberships are tested before
 * whole masks, where encoded ProPhoto greys of known lightness go through an image and come back
 * as one float per pixel. A zone starts on its curves, moves to tables with buildTables() and
 * returns with releaseTables(). The remaining tests cover refused inputs, the sensitivity's radius
 * and tolerance, and the default constraint.
 */
#include "LCHzone.h"

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Encoded ProPhoto RGB grey of CIE lightness L (0..1): Y from the CIELAB
// inverse, then the 1.8 gamma.
float proPhotoGrey(float lightness)
{
    // For lightness 0.5, fy is 0.66 / 1.16 = 0.569, y is its cube 0.184, and the encoded grey is
    // 0.391.
    const double fy = (lightness + 0.16) / 1.16;
    const double y = fy > 6.0 / 29.0 ? fy * fy * fy : (fy - 4.0 / 29.0) * 3.0 * (6.0 / 29.0) * (6.0 / 29.0);
    // The straight toe meets the power curve at 1/512, where both give 1/32.
    return float(y < 1.0 / 512.0 ? 16.0 * y : std::pow(y, 1.0 / 1.8));
}

LCHzone lightnessZone()
{
    LCHpod c;
    // Membership rises from 0.3 to 0.4, is full up to 0.6 and falls to zero at 0.7, so 0.35 and
    // 0.65 both give one half.
    c.lum.setPoints(0.3f, 0.4f, 0.6f, 0.7f);
    return LCHzone(c);
}

TEST(LCHzone, MembershipWithAndWithoutTables)
{
    LCHzone zone = lightnessZone();
    const struct
    {
        float lightness, expected;
    } cases[] = {{0.35f, 0.5f}, {0.5f, 1.0f}, {0.8f, 0.0f}, {0.3f, 0.0f}, {0.65f, 0.5f}};
    // The curves have to go first: buildTables() changes the zone that both passes share.
    for (bool tables : {false, true}) {
        if (tables)
            zone.buildTables();
        for (const auto &k : cases)
            EXPECT_NEAR(zone.membership(k.lightness, 0.2f, 3.0f), k.expected, 1e-3f) << k.lightness << tables;
    }
    // 4096 entries span 4095 steps.
    EXPECT_NEAR(zone.hueStep(), HuePoints::kTwoPi / 4095.0f, 1e-9f);
    EXPECT_NEAR(zone.satStep(), 0.77f / 4095.0f, 1e-9f);

    // Tables agree with the curves beyond their inner range too: chroma
    // above 0.7 and hues around the circle, and stay inside 0..1.
    LCHpod c;
    c.sat.setPoints(0.4f, 0.5f, 0.6f, 0.75f);
    // The hue range wraps: it rises from 6.0 through zero to 0.2, is full up to 0.5 and falls
    // until 1.0.
    c.hue.setPoints(6.0f, 0.2f, 0.5f, 1.0f);
    LCHzone direct(c);
    LCHzone sampled(c);
    sampled.buildTables();
    for (float chroma = 0.0f; chroma < 2.0f; chroma += 0.0137f)
        for (float h = 0.0f; h <= HuePoints::kTwoPi; h += 0.0731f) {
            const float m = sampled.membership(0.5f, chroma, h);
            EXPECT_GE(m, 0.0f);
            EXPECT_LE(m, 1.0f);
            EXPECT_NEAR(m, direct.membership(0.5f, chroma, h), 2e-3f) << chroma << " " << h;
        }

    // A copy has tables of its own; released, the curves answer.
    LCHzone copy = sampled;
    sampled.releaseTables();
    EXPECT_TRUE(copy.tablesBuilt());
    EXPECT_FALSE(sampled.tablesBuilt());
    // Hue 0.3 is full and chroma 0.72 lies on the falling side: (0.75 - 0.72) / 0.15 = 0.2.
    EXPECT_NEAR(copy.membership(0.5f, 0.72f, 0.3f), 0.2f, 2e-3f);
}

TEST(LCHzone, MaskOfAnArea)
{
    const IntRect whole(0, 0, 4, 2);
    BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, true), whole, 4);
    const float lightness[4] = {0.35f, 0.5f, 0.8f, 0.65f};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            float *p = static_cast<float *>(image(Vector2<int>(x, y), 0));
            p[0] = p[1] = p[2] = proPhotoGrey(lightness[x]);
            p[3] = 1.0f;
        }
    const float expected[4] = {0.5f, 1.0f, 0.0f, 0.5f};
    for (bool tables : {false, true}) {
        LCHzone zone = lightnessZone();
        if (tables)
            zone.buildTables();
        // The mask keeps the image's coordinates, so x runs from 1 and still indexes expected
        // directly.
        const IntRect area(1, 0, 4, 2);
        const auto mask = zone.computeMask(image, area);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->area, area);
        EXPECT_EQ(mask->organization.totalChannels, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 1; x < 4; ++x)
                EXPECT_NEAR(*static_cast<float *>((*mask)(Vector2<int>(x, y), 0)), expected[x], 0.02f) << x;
    }
    // No mask comes back for a zone that restricts nothing, for an area reaching past the image,
    // or for 8-bit samples.
    EXPECT_FALSE(LCHzone(LCHpod()).computeMask(image, whole));
    EXPECT_FALSE(lightnessZone().computeMask(image, IntRect(1, 0, 5, 2)));

    BFImageBuffer bytes(PixelOrganization(ColorModelRGB, 3, false), whole, 1);
    EXPECT_FALSE(lightnessZone().computeMask(bytes, whole));
}

TEST(LCHzone, Sensitivity)
{
    LCHzone zone;
    EXPECT_FALSE(zone.active());
    EXPECT_EQ(zone.radius(), 5);
    zone.setSensitivity(5);
    EXPECT_TRUE(zone.active());
    EXPECT_EQ(zone.radius(), 8);
    // Both tolerances fit 0.01 + 0.019 * sensitivity, and the radii fit 3 + the whole part of the
    // sensitivity.
    EXPECT_NEAR(zone.tolerance(), 0.105f, 1e-6f);
    zone.setSensitivity(0.05f);
    EXPECT_FALSE(zone.active());
    EXPECT_EQ(zone.radius(), 3);
    zone.setSensitivity(10);
    EXPECT_EQ(zone.radius(), 13);
    EXPECT_NEAR(zone.tolerance(), 0.2f, 1e-6f);
}

} // namespace

TEST(LCHzone, ZoneOfTheDefaultConstraintRestrictsNothing)
{
    LCHzonePtr const zone = MakeLCHzone(new LCHzone(LCHpod::defaultConstraint()));
    EXPECT_FALSE(zone->hue.isRestricting());
    EXPECT_FALSE(zone->sat.isRestricting());
    EXPECT_FALSE(zone->lum.isRestricting());
    EXPECT_EQ(zone->hueCount, 4096);
    EXPECT_EQ(zone->satCount, 4096);
    EXPECT_EQ(zone->lumCount, 4096);
}
