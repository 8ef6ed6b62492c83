#include "SHtonescale.h"

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"
#include "LaplacianPedestalFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float kGrey = 15526.068f;

// The RLSE code of a linear value, by its definition: 1000 codes per stop,
// 18000 for linear 1.0.
double codeOf(double v)
{
    return 1000.0 * std::log2(v) + 18000.0;
}

BFImageBufferPtr linearImage(IntRect const& area)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4);
    image->maxValue = 1;
    return image;
}

BFImageBufferPtr copyOf(BFImageBuffer const& image)
{
    auto copy = linearImage(image.area);
    copy->CopyFrom(image.area, image);
    return copy;
}

float* at(BFImageBuffer const& image, int x, int y)
{
    return TypedSample<float>(image, x, y, 0);
}

// Greys from 2^-12 up to 1 along x, coloured pixels on odd rows.
BFImageBufferPtr rampImage(IntRect const& area)
{
    auto image = linearImage(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            float const v = float(std::exp2(-12.0 + 12.0 * (x - area.left) / (area.Width() - 1)));
            float* p = at(*image, x, y);
            bool const coloured = (y - area.top) % 2 == 1;
            p[0] = v;
            p[1] = coloured ? 0.5f * v : v;
            p[2] = coloured ? 0.25f * v : v;
        }
    return image;
}

struct Tone
{
    explicit Tone(float fB = 1, float fS = 1, float fH = 1, float fW = 1, float dynamic = 1)
    {
        t.set_zone_factors(fB, fS, fH, fW);
        t.set_dynamic(dynamic);
    }
    SHtonescale t;
};

TEST(SHtonescale, NeutralCurveIsTheIdentityUntilSmoothed)
{
    Tone raw;
    raw.t.tscSmoothing = 0.0f;
    ASSERT_TRUE(raw.t.update_tables());
    FunctionTable const& tsc = raw.t.tscTable;
    ASSERT_EQ(tsc.length, 7200);
    EXPECT_EQ(int(tsc.indexOf(kGrey)), 3988);
    // The solvers do not converge on a zero offset and end with s = T 1.1^100:
    // the curve and the range curve each stay within 0.5 CV of the line.
    FunctionTable const& dynamic = raw.t.dynamicTable;
    for (int i = 0; i < tsc.length; i += 7)
    {
        ASSERT_NEAR(tsc.values[size_t(i)], tsc.valueAt(i), 1.0f) << i;
        ASSERT_NEAR(dynamic.values[size_t(i)], dynamic.valueAt(i), 0.5f) << i;
    }

    Tone smoothed;
    ASSERT_TRUE(smoothed.t.update_tables());
    FunctionTable const& s = smoothed.t.tscTable;
    // 501 entries summed over 500: the interior gains 0.2 %, the ends bend.
    EXPECT_NEAR(s.values[3988], s.valueAt(3988) * 501.0f / 500.0f, 1.0f);
    EXPECT_NEAR(s.values[0], 5341.2f, 1.0f);
    EXPECT_NEAR(s.values[7199], 23716.0f, 3.0f);
}

TEST(SHtonescale, ZoneFactorsGiveOffsetsAndTargets)
{
    struct Case { float fB, fS, fH, fW, black, shadow, highlight, white; } const cases[] = {
        // Lifting a dark zone or recovering a bright one uses the gain 1.5,
        // the other direction 1.
        {2.0f, 1.0f, 1.0f, 1.0f, 0.5f * 4260 * 1.5f, 0, 0, 0},
        {1.0f, 0.5f, 1.0f, 1.0f, 0, -2850.0f, 0, 0},
        {1.0f, 1.0f, 0.5f, 1.0f, 0, 0, 0.5f * 1600 * 1.5f, 0},
        {1.0f, 1.0f, 1.0f, 2.0f, 0, 0, 0, -3200.0f},
        // An offset below 0.01 CV is no offset.
        {1.000001f, 1.0f, 0.9999999f, 1.0f, 0, 0, 0, 0},
    };
    for (auto const& c : cases)
    {
        SHtonescale t;
        t.set_zone_factors(c.fB, c.fS, c.fH, c.fW);
        EXPECT_NEAR(t.blackOffset, c.black, 0.05f);
        EXPECT_NEAR(t.shadowOffset, c.shadow, 0.05f);
        EXPECT_NEAR(t.highlightOffset, c.highlight, 0.05f);
        EXPECT_NEAR(t.whiteOffset, c.white, 0.05f);
        EXPECT_NEAR(t.blackTarget, kGrey - 4260.0f + c.black, 0.05f);
        EXPECT_NEAR(t.highlightTarget, kGrey + 1600.0f - c.highlight, 0.05f);
        // The factors come back from the offsets.
        float b, s, h, w;
        t.get_zone_factors(b, s, h, w);
        EXPECT_NEAR(b, c.fB, 1e-4f);
        EXPECT_NEAR(s, c.fS, 1e-4f);
        EXPECT_NEAR(h, c.fH, 1e-4f);
        EXPECT_NEAR(w, c.fW, 1e-4f);
    }
}

TEST(SHtonescale, ZoneCurvesPassThroughTheirTargets)
{
    SHtonescale t;
    // (anchor distance, offset): compressions and expansions on both sides.
    double const cases[][2] = {{1600, 700}, {1600, -800}, {3200, 1500}, {-2850, 1400}, {-2850, -1000}, {-4260, 3000}};
    for (auto const& c : cases)
    {
        double const d = c[0], o = c[1];
        double const target = d > 0 ? d - o : d + o;
        for (double mix : {0.0, 0.5})
        {
            SHtonescale::ZoneCurve const curve = t.zone_curve(d, o, mix);
            EXPECT_NEAR(curve(0.0), 0.0, 1e-9);
            EXPECT_NEAR(curve(d), target, 0.5) << d << " " << o << " " << mix;
        }
    }
}

TEST(SHtonescale, CurveMovesEachZoneTheWayItsSliderSays)
{
    // Without smoothing the curve carries each bright anchor onto its target.
    // The shadow anchor lies inside the hand-over to the black curve:
    // w = (-2850 + 0.35 * 4260) / (-0.65 * 4260), the black zone unchanged.
    float const w = (-2850.0f + 0.35f * 4260.0f) / (-0.65f * 4260.0f);
    float const lifted = -2850.0f + 0.29289322f * 2850.0f * 1.5f;
    struct Case { float fB, fS, fH, fW; float anchor, target; } const cases[] = {
        {1, 1, 0.70710678f, 1, kGrey + 1600, kGrey + 1600 - 0.29289322f * 1600 * 1.5f},
        {1, 1.41421356f, 1, 1, kGrey - 2850, kGrey + (1 - w) * lifted + w * -2850.0f},
        {1, 1, 1.25f, 1, kGrey + 1600, kGrey + 1600 + 0.25f * 1600},
    };
    for (auto const& c : cases)
    {
        Tone tone(c.fB, c.fS, c.fH, c.fW);
        tone.t.tscSmoothing = 0.0f;
        ASSERT_TRUE(tone.t.update_tables());
        EXPECT_NEAR(tone.t.tscTable.lookup(c.anchor), c.target, 3.0f) << c.anchor;
        // Grey stays where it is.
        EXPECT_NEAR(tone.t.tscTable.lookup(kGrey), kGrey, 3.0f);
    }
}

TEST(SHtonescale, DynamicLimitsAndForcedModes)
{
    SHtonescale t;
    t.set_dynamic(3.0f);
    EXPECT_EQ(t.dynamic, 2.0f);
    t.set_dynamic(0.1f);
    EXPECT_EQ(t.dynamic, 0.5f);
    for (auto const& c : {std::pair<float, int>{0.8f, 0}, {1.2f, 1}})
    {
        Tone tone(1, 1, 1, 1, c.first);
        ASSERT_TRUE(tone.t.update_tables());
        EXPECT_EQ(tone.t.tscMode, c.second);
    }
    // A wider range lifts what lies above grey and lowers what lies below.
    Tone wide(1, 1, 1, 1, 1.5f);
    wide.t.tscSmoothing = 0.0f;
    ASSERT_TRUE(wide.t.update_tables());
    EXPECT_GT(wide.t.tscTable.lookup(kGrey + 2000), kGrey + 2100);
    EXPECT_LT(wide.t.tscTable.lookup(kGrey - 2000), kGrey - 2100);
}

TEST(SHtonescale, BlackDipLowersTheBottomOfTheCurve)
{
    Tone plain, dipped;
    plain.t.tscSmoothing = dipped.t.tscSmoothing = 0.0f;
    dipped.t.applyBlackDip = true;
    ASSERT_TRUE(plain.t.update_tables());
    ASSERT_TRUE(dipped.t.update_tables());
    EXPECT_NEAR(plain.t.tscTable.values[0] - dipped.t.tscTable.values[0], 2000.0f, 0.5f);
    // Two stops higher by 2000 e^-0.5.
    float const x = 7000.0f;
    EXPECT_NEAR(plain.t.tscTable.lookup(x) - dipped.t.tscTable.lookup(x), 2000.0f * std::exp(-0.5f), 2.0f);
}

TEST(SHtonescale, SaturationAndTextureFollowTheSlope)
{
    SHtonescale t;
    t.asrSmoothing = t.ataSmoothing = 0.0f;
    ASSERT_TRUE(t.tscTable.init(7200, 5000, 24000));
    ASSERT_TRUE(t.tscTable.fillIdentity());
    ASSERT_TRUE(t.slopeTable.init(7200, 5000, 24000));
    t.shadowTextureCompress = 1.0f;
    // Shadows compressive at slope 0.5, highlights expansive at slope 2.
    for (int i = 0; i < 7200; ++i)
        t.slopeTable.values[size_t(i)] = t.slopeTable.valueAt(i) < kGrey ? 0.5f : 2.0f;
    t.shadowMode = 0;
    t.highlightMode = 1;
    ASSERT_TRUE(t.build_ASR_ATA_tables());
    EXPECT_FLOAT_EQ(t.asrTable.values[0], 1.0f);
    EXPECT_FLOAT_EQ(t.asrWithoutPedestalTable.values[0], 0.75f);
    EXPECT_FLOAT_EQ(t.ataTable.values[0], 2.0f);
    EXPECT_FLOAT_EQ(t.asrTable.values[7199], 1.25f);
    EXPECT_FLOAT_EQ(t.asrWithoutPedestalTable.values[7199], 1.25f);
    EXPECT_FLOAT_EQ(t.ataTable.values[7199], 2.0f);
    // ATA never drops below 1.
    t.shadowTextureCompress = 0.0f;
    for (int i = 0; i < 7200; ++i)
        t.slopeTable.values[size_t(i)] = 3.0f;
    ASSERT_TRUE(t.build_ASR_ATA_tables());
    for (float v : t.ataTable.values)
        ASSERT_GE(v, 1.0f);
}

TEST(SHtonescale, DesaturationFadesTheShadows)
{
    Tone tone;
    ASSERT_TRUE(tone.t.update_tables());
    FunctionTable const& d = tone.t.desaturationTable;
    float const floor = kGrey - 10000.0f;
    EXPECT_FLOAT_EQ(d.values[0], 0.2f);  // below the floor
    // Just under 4 stops above the floor: lin ~ 0, g ~ e^-4.5.
    int const end = int(d.indexOf(floor + 4000.0f));
    EXPECT_NEAR(d.values[size_t(end)], 0.2f + 0.8f * (1.0f - 0.7f * std::exp(-4.5f)), 2e-3f);
    EXPECT_FLOAT_EQ(d.values[size_t(end + 1)], 1.0f);
    EXPECT_FLOAT_EQ(d.values[7199], 1.0f);  // highlights are not desaturated
}

TEST(SHtonescale, SlopesFollowEveryNewCurve)
{
    SHtonescale t;
    t.set_zone_factors(1, 1, 1, 1);
    ASSERT_TRUE(t.update_tables());
    float const neutral = t.slopeTable.lookup(kGrey + 1000);
    t.set_zone_factors(1, 1, 0.5f, 1);
    ASSERT_TRUE(t.update_tables());
    EXPECT_LT(t.slopeTable.lookup(kGrey + 1000), neutral - 0.2f);
    EXPECT_EQ(t.highlightMode, 0);
}

TEST(SHtonescale, LevelsAndMarginForAScale)
{
    struct Case { int width, height; float scale; int margin; } const cases[] = {
        {6000, 4000, 1.0f, 130},  // 7 levels, coarsest 62
        {6000, 4000, 4.0f, 34},
        {96, 300, 1.0f, 4},
        // A zoomed-in render halves its doubled side once more per halving
        // of the scale.
        {6000, 4000, 0.5f, 258},   // 8 levels
        {6000, 4000, 0.25f, 514},  // 9 levels
        {96, 300, 0.5f, 6},
        // Scales that are not usable count as 1 and never hang.
        {6000, 4000, 0.0f, 130},
        {6000, 4000, -3.0f, 130},
        {6000, 4000, NAN, 130},
        {6000, 4000, INFINITY, 130},
    };
    for (auto const& c : cases)
    {
        SHtonescale t;
        EXPECT_EQ(t.prepare_for_area(IntRect(0, 0, c.width, c.height), false, c.scale), c.margin) << c.scale;
    }
    SHtonescale t;
    t.prepare_for_area(IntRect(0, 0, 6000, 4000), false, 1.0f);
    EXPECT_EQ(t.numberOfLevels, 7);
    EXPECT_EQ(t.coarsestSize, 62);
    t.prepare_for_area(IntRect(0, 0, 6000, 4000), false, 0.5f);
    EXPECT_EQ(t.scale, 0.5f);
    EXPECT_EQ(t.numberOfLevels, 8);
    EXPECT_EQ(t.coarsestSize, 62);
    EXPECT_EQ(t.prepare_for_area(IntRect(0, 0, 6000, 4000), true, 1.0f), 0);
    t.turnOffPedestal = true;
    EXPECT_EQ(t.prepare_for_area(IntRect(0, 0, 6000, 4000), false, 1.0f), 0);
}

TEST(SHtonescale, StagesOnGreyAndColouredPixels)
{
    Tone tone(1, 1.6f, 0.6f, 1);
    tone.t.turnOffPedestal = true;
    ASSERT_TRUE(tone.t.update_tables());
    auto image = rampImage(IntRect(0, 0, 64, 4));
    ASSERT_TRUE(tone.t.set_image(image));
    ASSERT_TRUE(tone.t.prepare_run());
    auto rlse = linearImage(image->area);
    rlse->CopyFrom(rlse->area, *image);
    ASSERT_TRUE(tone.t.colorConversion->cameraToRLSE(*rlse, *rlse, false));
    tone.t.setImages(rlse, tone.t.lccImage, rlse->area);
    ASSERT_TRUE(tone.t.colorConversion->RLSEToLCC(*rlse, *tone.t.lccImage, false));
    ASSERT_TRUE(tone.t.calc_luminance_adjusted_signal());
    float const floor = kGrey - 10000.0f;
    for (int x = 0; x < 64; ++x)
    {
        float const* p = at(*rlse, x, 0);
        float const lum = *TypedSample<float>(*tone.t.luminanceImage, x, 0, 0);
        float const dL = at(*tone.t.lccImage, x, 0)[0];
        if (p[0] < floor)
        {
            // Below the floor: no adjustment signal, the luminance on the floor.
            EXPECT_EQ(dL, 0.0f);
            EXPECT_EQ(lum, floor);
        }
        else
        {
            EXPECT_NEAR(dL, 0.0f, 0.01f) << x;
            EXPECT_NEAR(lum, p[0], 0.01f);
        }
        // A coloured pixel: the brightest channel, dL = X - L.
        float const* c = at(*rlse, x, 1);
        float const L = 0.3f * c[0] + 0.5f * c[1] + 0.2f * c[2];
        if (L >= floor)
        {
            EXPECT_NEAR(*TypedSample<float>(*tone.t.luminanceImage, x, 1, 0), c[0], 0.01f);
            EXPECT_NEAR(at(*tone.t.lccImage, x, 1)[0], c[0] - L, 0.05f);
        }
    }
}

TEST(SHtonescale, RunWithoutPedestalMapsGreysThroughTheCurve)
{
    Tone tone(1.3f, 1.6f, 0.6f, 0.8f);
    tone.t.turnOffPedestal = true;
    ASSERT_TRUE(tone.t.update_tables());
    IntRect const area(0, 0, 80, 6);
    auto image = rampImage(area);
    auto const original = copyOf(*image);
    ASSERT_TRUE(tone.t.set_image(image));
    tone.t.set_scale(1.0f);
    ASSERT_TRUE(tone.t.apply_tone_scale());
    EXPECT_EQ(image->organization.colorSpace, 1103);
    EXPECT_EQ(image->maxValue, 1);
    float const floor = kGrey - 10000.0f;
    for (int x = 0; x < area.right; ++x)
    {
        double const code = codeOf(at(*original, x, 0)[0]);
        double const expected = tone.t.tscTable.lookup(float(std::max(code, double(floor))));
        double const got = codeOf(at(*image, x, 0)[0]);
        if (code >= floor)
        {
            EXPECT_NEAR(got, expected, 1.0) << x;
        }
        EXPECT_NEAR(at(*image, x, 0)[1], at(*image, x, 0)[0], 1e-6f);
    }
    // Shadows lifted, highlights pulled down (the pixels 1.3 stops under
    // grey and 2.3 stops over).
    EXPECT_GT(at(*image, 53, 0)[0], at(*original, 53, 0)[0] * 1.05f);
    EXPECT_LT(at(*image, 78, 0)[0], at(*original, 78, 0)[0]);
    // A coloured pixel keeps its hue order.
    float const* c = at(*image, 53, 1);
    EXPECT_GT(c[0], c[1]);
    EXPECT_GT(c[1], c[2]);

    // Pixel by pixel: any tile gives the whole image's pixels.
    auto tile = rampImage(area);
    auto left = std::make_shared<BFImageBuffer>(*tile, IntRect(0, 0, 33, 6));
    auto right = std::make_shared<BFImageBuffer>(*tile, IntRect(33, 0, 80, 6));
    for (auto const& part : {left, right})
    {
        ASSERT_TRUE(tone.t.set_image(part));
        ASSERT_TRUE(tone.t.apply_tone_scale());
    }
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(at(*tile, x, y)[k], at(*image, x, y)[k]) << x << " " << y;
}

TEST(SHtonescale, RefusesAndRestoresTheInput)
{
    Tone tone(1, 1.5f, 1, 1);
    ASSERT_TRUE(tone.t.update_tables());
    PixelOrganization four(ColorModelRGB, 4, false);
    EXPECT_FALSE(tone.t.set_image(std::make_shared<BFImageBuffer>(four, IntRect(0, 0, 4, 4), 4)));
    PixelOrganization three(ColorModelRGB, 3, false);
    EXPECT_FALSE(tone.t.set_image(std::make_shared<BFImageBuffer>(three, IntRect(0, 0, 4, 4), 2)));
    EXPECT_FALSE(tone.t.apply_tone_scale());

    // A failed run leaves the tile in linear light with its own samples: here
    // the pedestal cannot be made into a 16-bit image.
    IntRect const area(0, 0, 40, 4);
    auto image = rampImage(area);
    auto const original = copyOf(*image);
    ASSERT_TRUE(tone.t.set_image(image));
    PixelOrganization one(ColorModelRGB, 1, false);
    tone.t.pedestalImage = std::make_shared<BFImageBuffer>(one, area, 2);
    tone.t.set_scale(1.0f);
    EXPECT_FALSE(tone.t.apply_tone_scale());
    EXPECT_EQ(image->organization.colorSpace, 1103);
    for (int x = 0; x < area.right; ++x)
        EXPECT_NEAR(at(*image, x, 0)[0], at(*original, x, 0)[0], 2e-4f * at(*original, x, 0)[0]) << x;
}

}  // namespace

namespace {

TEST(SHtonescale, RunWithPedestalMapsFlatAreasThroughTheCurve)
{
    // On a flat area the pedestal is the luminance itself: the curve alone.
    for (auto const& factors : {std::array<float, 4>{1, 1.5f, 1, 1}, std::array<float, 4>{1, 1, 0.6f, 1}})
    {
        Tone tone(factors[0], factors[1], factors[2], factors[3]);
        ASSERT_TRUE(tone.t.update_tables());
        IntRect const area(0, 0, 120, 100);
        auto image = linearImage(area);
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                for (int k = 0; k < 3; ++k)
                    at(*image, x, y)[k] = x < 60 ? 0.045f : 0.72f;  // 2 stops under and over grey
        ASSERT_TRUE(tone.t.set_image(image));
        tone.t.set_scale(1.0f);
        ASSERT_TRUE(tone.t.apply_tone_scale());
        EXPECT_TRUE(tone.t.usePedestal);
        for (int x : {10, 110})
        {
            double const code = codeOf(x < 60 ? 0.045 : 0.72);
            EXPECT_NEAR(codeOf(at(*image, x, 50)[0]), tone.t.tscTable.lookup(float(code)), 2.0) << x;
        }
    }
}

}  // namespace

namespace {

TEST(SHtonescale, ARunIsItsStagesOneAfterAnother)
{
    // The stages by hand on one copy, the run on another: the same samples
    // to the bit, with and without pedestal, compressive and expansive.
    struct Case { bool pedestal; std::array<float, 5> factors; bool highlights; } const cases[] = {
        {false, {1.3f, 1.6f, 0.6f, 0.8f, 1.0f}, false},
        {true, {1.0f, 1.5f, 0.7f, 1.2f, 1.3f}, true},
        {true, {0.8f, 0.7f, 1.4f, 1.0f, 0.8f}, false},
    };
    IntRect const area(0, 0, 97, 61);
    for (auto const& c : cases)
    {
        auto const make = [&] {
            auto image = rampImage(area);
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    at(*image, x, y)[1] *= x > 50 ? 1.6f : 0.9f;  // an edge for the pedestal
            return image;
        };
        Tone run(c.factors[0], c.factors[1], c.factors[2], c.factors[3], c.factors[4]);
        Tone stages(c.factors[0], c.factors[1], c.factors[2], c.factors[3], c.factors[4]);
        for (Tone* t : {&run, &stages})
        {
            t->t.turnOffPedestal = !c.pedestal;
            t->t.highlightDesaturation = c.highlights;
            ASSERT_TRUE(t->t.update_tables());
            t->t.set_scale(1.0f);
        }
        auto whole = make();
        ASSERT_TRUE(run.t.set_image(whole));
        ASSERT_TRUE(run.t.apply_tone_scale());
        EXPECT_EQ(run.t.usePedestal, c.pedestal);

        auto image = make();
        SHtonescale& t = stages.t;
        ASSERT_TRUE(t.set_image(image));
        ASSERT_TRUE(t.prepare_run());
        ColorSpaceConversion& csc = *t.colorConversion;
        ASSERT_TRUE(csc.cameraToRLSE(*image, *image, false));
        ASSERT_TRUE(csc.RLSEToLCC(*image, *t.lccImage, false));
        ASSERT_TRUE(t.calc_luminance_adjusted_signal());
        if (c.pedestal)
        {
            ASSERT_TRUE(t.calc_pedestal(false));
        }
        ASSERT_TRUE(t.apply_Desaturation());
        bool const toned = !c.pedestal ? t.apply_TSC_without_pedestal()
                                       : (t.tscMode == 0 ? t.apply_compressive_TSC_with_pedestal()
                                                         : t.apply_expansive_TSC_with_pedestal());
        ASSERT_TRUE(toned);
        ASSERT_TRUE(csc.LCCToRLSE(*t.lccImage, *image, false));
        ASSERT_TRUE(csc.RLSEToCamera(*image, *image, false));

        EXPECT_EQ(whole->organization.colorSpace, 1103);
        EXPECT_EQ(whole->maxValue, 1);
        auto const original = make();
        int moved = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int k = 0; k < 3; ++k)
                {
                    ASSERT_EQ(at(*whole, x, y)[k], at(*image, x, y)[k]) << x << "," << y << " " << c.pedestal;
                    moved += at(*whole, x, y)[k] != at(*original, x, y)[k];
                }
        EXPECT_GT(moved, area.Width() * area.Height());
    }
}

}  // namespace

namespace {

TEST(SHtonescale, ATileInRLSEComesBackInLinearLight)
{
    // The same tile handed in linear light and in RLSE codes gives the same
    // camera-linear result, with and without pedestal.
    for (bool const pedestal : {false, true})
    {
        IntRect const area(0, 0, 120, 100);
        auto linear = rampImage(area);
        auto rlse = copyOf(*linear);
        ASSERT_TRUE(ColorSpaceConversion::instance().cameraToRLSE(*rlse, *rlse, false));
        ASSERT_EQ(rlse->organization.colorSpace, 1107);
        for (auto const& image : {linear, rlse})
        {
            Tone tone(1.0f, 1.5f, 0.7f, 1.2f);
            tone.t.turnOffPedestal = !pedestal;
            ASSERT_TRUE(tone.t.update_tables());
            ASSERT_TRUE(tone.t.set_image(image));
            tone.t.set_scale(1.0f);
            ASSERT_TRUE(tone.t.apply_tone_scale()) << pedestal;
            EXPECT_EQ(image->organization.colorSpace, 1103) << pedestal;
            EXPECT_EQ(image->maxValue, 1) << pedestal;
        }
        for (int x : {5, 60, 119})
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(at(*rlse, x, 1)[k], at(*linear, x, 1)[k], 1e-4f * at(*linear, x, 1)[k] + 1e-7f)
                    << pedestal << " " << x << " " << k;
    }
}

}  // namespace
namespace {

// An unsmoothed neutral curve is flat on both sides of grey (mode 3): with
// the pedestal there is no curve stage to run it, so the run is refused and
// the tile keeps its samples; without the pedestal it runs.
TEST(SHtonescale, AFlatCurveRunsOnlyWithoutThePedestal)
{
    for (bool pedestal : {true, false})
    {
        SCOPED_TRACE(pedestal);
        Tone tone;
        tone.t.tscSmoothing = 0.0f;
        tone.t.turnOffPedestal = !pedestal;
        ASSERT_TRUE(tone.t.update_tables());
        IntRect const area(0, 0, 120, 100);
        auto image = rampImage(area);
        auto const original = copyOf(*image);
        ASSERT_TRUE(tone.t.set_image(image));
        tone.t.set_scale(1.0f);
        ASSERT_EQ(tone.t.tscMode, 3);
        EXPECT_EQ(tone.t.apply_tone_scale(), !pedestal);
        EXPECT_EQ(image->organization.colorSpace, 1103);
        if (!pedestal)
            continue;
        for (int x = 0; x < area.right; x += 7)
        {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(at(*image, x, 1)[k], at(*original, x, 1)[k]) << x;
        }
    }
}

// Preparing a run gives the pedestal pyramid its smallest level size and
// holds the level count to what the pyramid allows for the area's smaller
// side (its own smallest level is never below 32).
TEST(SHtonescale, PreparedLevelsAreHeldToThePyramid)
{
    struct Case
    {
        int minimumLevelSize, side;
        float scale;
        int levels;
    };
    for (Case const& c : {Case{20, 200, 1.0f, 3}, Case{20, 120, 1.0f, 2}, Case{48, 200, 1.0f, 3},
                          Case{48, 400, 2.0f, 3}, Case{48, 96, 1.0f, 1}})
    {
        SCOPED_TRACE(c.side);
        Tone tone(1, 1.5f, 1, 1);
        ASSERT_TRUE(tone.t.update_tables());
        tone.t.minimumLevelSize = c.minimumLevelSize;
        ASSERT_TRUE(tone.t.set_image(rampImage(IntRect(0, 0, c.side + 10, c.side))));
        tone.t.set_scale(c.scale);
        ASSERT_TRUE(tone.t.prepare_run());
        EXPECT_EQ(tone.t.numberOfLevels, c.levels);
        EXPECT_EQ(tone.t.pedestalPyramid->minimumDimension, std::max(c.minimumLevelSize, 32));
    }
}

}  // namespace
