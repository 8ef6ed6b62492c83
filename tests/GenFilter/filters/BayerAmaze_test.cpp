#include "BayerAmaze.h"

#include <gtest/gtest.h>

#include <cmath>

#include "BFImageBuffer.h"
#include "BuiltInTestPicture.h"
#include "CfaWorkImage.h"
#include "DemosaicBayer.h"
#include "DemosaicTestMosaics.h"

namespace {

using namespace demosaictest;

CfaPattern const kPhases[] = {kRGGB, {{1, 0}, {2, 1}}, {{1, 2}, {0, 1}}, {{2, 1}, {1, 0}}};

bool RunAmaze(BFImageBuffer& b, CfaPattern const& pattern)
{
    CfaWorkImage work;
    work.load(b, pattern);
    bool const ok = !work.failed && DemosaicBayerAmaze(work);
    if (ok)
        work.store(b);
    work.release();
    return ok;
}

uint16_t GreyRamp(int x, int y, int)
{
    return uint16_t(3000 + 37 * x + 23 * y);
}

// Worst error of a run on a mosaic of value() against value() itself, inside
// (at least margin from every edge) and over the whole image; fails when a
// pixel's own raw sample is not kept.
struct RampErrors
{
    double inside = 0;
    double whole = 0;
};

RampErrors RunOnRamp(IntRect const& area, CfaPattern const& pattern, uint16_t (*value)(int, int, int), int margin)
{
    RampErrors e;
    BFImageBuffer b = Mosaic(area, pattern, value);
    EXPECT_TRUE(RunAmaze(b, pattern));
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
        {
            int const own = ColourAt(pattern, x, y);
            EXPECT_EQ(*TypedSample<uint16_t>(b, x, y, own), value(x, y, own)) << x << "," << y;
            bool const inner = x >= margin && y >= margin && x < area.right - margin && y < area.bottom - margin;
            for (int c = 0; c < 3; ++c)
            {
                double const d = std::fabs(*TypedSample<uint16_t>(b, x, y, c) - double(value(x, y, c)));
                e.whole = std::max(e.whole, d);
                if (inner)
                    e.inside = std::max(e.inside, d);
            }
        }
    return e;
}

// The sizes cover one tile, a tile whose rows or columns end within 16 of
// the image's last one (490) and several tiles in both directions.
IntRect const kRampAreas[] = {IntRect(0, 0, 64, 48), IntRect(0, 0, 40, 490), IntRect(0, 0, 490, 36),
                              IntRect(0, 0, 1000, 520)};

}  // namespace

// On a grey ramp every ratio estimate is exact (the neighbour over the mean
// of the two same-colour pixels around it is 1) and so is every
// Hamilton-Adams one, and the colour differences are zero: the inside comes
// back within one code (the division guard is under one code). Within two
// pixels of an edge the mirrored pixel two cells away is the pixel itself,
// so one directional estimate reads the green one step nearer the edge: off
// by at most one pixel's step of the ramp, 37 codes.
TEST(BayerAmaze, GreyRampsComeBackExactlyInsideInEveryPhase)
{
    for (IntRect const area : kRampAreas)
        for (CfaPattern const& pattern : kPhases)
        {
            RampErrors const e = RunOnRamp(area, pattern, GreyRamp, 6);
            EXPECT_LE(e.inside, 1.0) << area.Width() << "x" << area.Height() << " phase " << pattern[0][0] << pattern[0][1];
            EXPECT_LE(e.whole, 37.0) << area.Width() << "x" << area.Height() << " phase " << pattern[0][0] << pattern[0][1];
        }
}

// Colour ramps (red 40 codes a column, green 50 a row, blue 20 along both)
// make linear colour differences X = a + b dr + c dc. The diagonal estimates
// of the missing difference extrapolate with an error of up to 0.8 |b| +
// 0.5 |c| each (60 codes for G - R), which cancels only where opposite
// diagonals weigh alike; beyond the mirrored border's reach (16) that is the
// bound. Near the edges the green may in addition be one step of its ramp
// off (50 codes): 110 in all.
TEST(BayerAmaze, ColourRampsStayWithinTheirBoundsInEveryPhase)
{
    for (IntRect const area : kRampAreas)
        for (CfaPattern const& pattern : kPhases)
        {
            RampErrors const e = RunOnRamp(area, pattern, SmoothColours, 16);
            EXPECT_LE(e.inside, 60.0) << area.Width() << "x" << area.Height() << " phase " << pattern[0][0] << pattern[0][1];
            EXPECT_LE(e.whole, 110.0) << area.Width() << "x" << area.Height() << " phase " << pattern[0][0] << pattern[0][1];
        }
}

// A flat field has no gradients, so every estimate equals the level up to the
// 1e-5 division guard, 0.66 codes at most: every sample within one code. The
// same holds for regions smaller than the 16-pixel mirrored border, whose
// sources stay inside the image with their own colour, and at full scale and
// zero, where the near-clip and zero-ratio paths run.
TEST(BayerAmaze, FlatFieldsStayFlatAtAnySize)
{
    struct Case
    {
        IntRect area;
        uint16_t level;
    };
    Case const cases[] = {{IntRect(0, 0, 48, 40), 20000}, {IntRect(0, 0, 48, 40), 65535},
                          {IntRect(0, 0, 48, 40), 0},     {IntRect(0, 0, 2, 2), 20000},
                          {IntRect(0, 0, 5, 3), 20000},   {IntRect(0, 0, 20, 20), 20000},
                          {IntRect(0, 0, 33, 40), 20000}};
    for (Case const& k : cases)
        for (CfaPattern const& pattern : kPhases)
        {
            static uint16_t level;
            level = k.level;
            BFImageBuffer b = Mosaic(k.area, pattern, [](int, int, int) { return level; });
            ASSERT_TRUE(RunAmaze(b, pattern));
            for (uint16_t v : Samples(b))
                ASSERT_NEAR(v, k.level, 1) << k.area.Width() << "x" << k.area.Height() << " level " << k.level;
        }
}

TEST(BayerAmaze, OneRowOrColumnAndRefusedWorkImages)
{
    for (IntRect const area : {IntRect(0, 0, 1, 1), IntRect(0, 0, 7, 1), IntRect(0, 0, 1, 9)})
    {
        BFImageBuffer b = Mosaic(area, kRGGB, SmoothColours);
        ASSERT_TRUE(RunAmaze(b, kRGGB));
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
            {
                int const own = ColourAt(kRGGB, x, y);
                EXPECT_EQ(*TypedSample<uint16_t>(b, x, y, own), SmoothColours(x, y, own));
            }
    }
    BFImageBuffer one = Mosaic(IntRect(0, 0, 4, 4), kRGGB, SmoothColours);
    CfaWorkImage xtrans;
    xtrans.load(one, CfaPattern(6, std::vector<int32_t>(6, 1)));
    EXPECT_FALSE(DemosaicBayerAmaze(xtrans));  // four samples a pixel: no three-sample array
    xtrans.release();
}

// The dispatcher runs it on a work image, with and without the curve wrap.
TEST(BayerAmaze, ThroughTheDispatcher)
{
    for (bool curve : {false, true})
    {
        BFImageBuffer b = Mosaic(IntRect(0, 0, 64, 48), kRGGB, SmoothColours);
        ASSERT_TRUE(DemosaicBayer(Options(), b, kRGGB, 9, curve));
        for (int y = 4; y < 44; ++y)
            for (int x = 4; x < 60; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(*TypedSample<uint16_t>(b, x, y, c), SmoothColours(x, y, c), 8) << curve;
    }
}

// On a photograph every channel is closer to the original than plain
// bilinear interpolation (the mean of the same-colour pixels of the 3 x 3
// neighbourhood), in every phase of the pattern.
TEST(BayerAmaze, EveryChannelBeatsBilinearInEveryPhase)
{
    BuiltInTestPicture const picture = ConvertBuiltInPicture();
    if (picture.rgb.empty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    static BuiltInTestPicture const* source;
    source = &picture;
    IntRect const area(0, 0, picture.width, picture.height);
    for (CfaPattern const& pattern : kPhases)
    {
        BFImageBuffer b = Mosaic(area, pattern, [](int x, int y, int c) { return uint16_t(source->at(x, y, c)); });
        BFImageBuffer const mosaic = Mosaic(area, pattern, [](int x, int y, int c) { return uint16_t(source->at(x, y, c)); });
        ASSERT_TRUE(RunAmaze(b, pattern));
        double method[3] = {0, 0, 0}, bilinear[3] = {0, 0, 0};
        for (int y = 6; y < area.bottom - 6; ++y)
            for (int x = 6; x < area.right - 6; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    double sum = 0;
                    int count = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (ColourAt(pattern, x + dx, y + dy) == c)
                            {
                                sum += *TypedSample<uint16_t>(mosaic, x + dx, y + dy, c);
                                ++count;
                            }
                    double const want = picture.at(x, y, c);
                    double const got = *TypedSample<uint16_t>(b, x, y, c);
                    method[c] += (got - want) * (got - want);
                    bilinear[c] += (sum / count - want) * (sum / count - want);
                }
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(method[c], bilinear[c]) << "channel " << c << " phase " << pattern[0][0] << pattern[0][1];
    }
}
