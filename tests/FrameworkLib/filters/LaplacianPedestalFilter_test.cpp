// The pyramid of pedestals: against a plain pyramid whose level hook runs a
// fresh pedestal filter, its mask decimations against brute-force loops, the
// cascade through the levels and its refusals.
#include "FilterTestImages.h"
#include "LaplacianPedestalFilter.h"

#include <gtest/gtest.h>

#include <random>

using namespace filtertest;

namespace
{

// One float channel with the same maximum as scene(), so a pyramid's input and output agree in
// scale.
BFImageBufferPtr codeImage(IntRect const& area)
{
    auto b = makeImage(area, 1, 4);
    b->maxValue = 32767;
    return b;
}

// Noisy code values: a ramp, a 4-stop step and a bright square.
BFImageBufferPtr scene(IntRect const& area)
{
    // The random samples serve as noise: each is read back, scaled by 250 and then overwritten
    // with the final code value.
    auto b = randomImage(area, 1, 4, 21);
    b->maxValue = 32767;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            // The ramp follows absolute x, so an area that starts at 3 begins 90 codes up, and the
            // step and square keep their coordinates whatever the area's origin.
            float v = 13000.0f + 30.0f * float(x) + 250.0f * sampleAt(*b, x, y, 0);
            if (x > 70)
                v += 4000.0f;
            if (x > 20 && x < 40 && y > 20 && y < 40)
                v += 2500.0f;
            setSample(*b, x, y, 0, v);
        }
    return b;
}

// Every level through its own, freshly set-up pedestal filter.
class FreshPedestalPyramid : public LaplacianPyramid
{
public:
    bool filter() override
    {
        // A new filter per call carries nothing over from the level before, which makes this the
        // reference for levels that must not influence each other.
        PedestalFilter f;
        return f.setImages(filterSource, filterDestination, IntRect()) && f.setup() && f.filter();
    }
};

// The chain stops at the first step that refuses, so false can come from the level count, the
// images, initialize or either pass.
bool build(LaplacianPyramid& p, BFImageBufferPtr in, BFImageBufferPtr out, int levels)
{
    p.setInterpolation(1, 5, 0.5f);
    return p.setLevelCount(levels) && p.setImages(in, out, IntRect()) && p.initialize() && p.decompose() &&
           p.reconstruct();
}

// Reads outside the area are mirrored back into it; right and bottom are exclusive, hence the last
// valid coordinate is one less.
float maskAt(BFImageBuffer const& s, int u, int v)
{
    IntRect const a = s.area;
    return sampleAt(s, SpatialFilter2D::mirrorCoordinate(u, a.left, a.right - 1),
                    SpatialFilter2D::mirrorCoordinate(v, a.top, a.bottom - 1), 0);
}

}  // namespace

TEST(LaplacianPedestalFilter, LevelsAreFilteredIndependentlyWithoutCascading)
{
    for (int levels : {1, 3})
    {
        IntRect const area(3, 2, 123, 82);
        auto in = scene(area);
        auto out = codeImage(area), expected = codeImage(area);
        LaplacianPedestalFilter p;
        FreshPedestalPyramid reference;
        ASSERT_TRUE(build(p, in, out, levels)) << levels;
        ASSERT_TRUE(build(reference, in, expected, levels)) << levels;
        EXPECT_TRUE(sameSamples(*out, *expected, area)) << levels;
        // With cascading left off, no mask may be allocated, even with three levels.
        EXPECT_EQ(p.decimatedMask, nullptr);
        // The pedestal is smoother than the input but keeps the step.
        EXPECT_GT(largestDifference(*out, toMat(*in), area), 50.0);
        // Without noise the two columns differ by 4360: 12 columns of ramp at 30 each plus the
        // 4000 step. The limit of 3500 leaves room for noise and some smoothing.
        EXPECT_GT(sampleAt(*out, 76, 50, 0) - sampleAt(*out, 64, 50, 0), 3500.0f);
    }
}

TEST(LaplacianPedestalFilter, MaskDecimationsMatchBruteForce)
{
    std::mt19937 random(4);
    // Negative samples are included so that the floor at 0 in both decimations is exercised.
    std::uniform_real_distribution<float> value(-0.2f, 1.0f);
    struct Case
    {
        IntRect source;
        int window;
        bool linear;
    };
    // Odd and even sizes and offset origins are mixed, since the mirrored border and the rounding
    // of the halved size depend on them.
    Case const cases[] = {{IntRect(5, 3, 26, 18), 3, false}, {IntRect(0, 0, 17, 12), 1, false},
                          {IntRect(0, 0, 16, 11), 5, false}, {IntRect(2, 1, 23, 16), 3, true},
                          {IntRect(0, 0, 15, 10), 5, true}};
    for (Case const& c : cases)
    {
        auto s = makeImage(c.source, 1, 4);
        for (int y = c.source.top; y < c.source.bottom; ++y)
            for (int x = c.source.left; x < c.source.right; ++x)
                setSample(*s, x, y, 0, value(random));
        // The level geometry is set by hand instead of through setImages and initialize, so the
        // decimation steps run alone; allocate_decimated_mask must come before either of them.
        LaplacianPedestalFilter p;
        p.decimationWindow = c.window;
        p.levelCount = 2;
        // Halved sizes round up and the coarse area starts at 0, 0: a 21 x 15 source gives 11 x 8.
        p.levelAreas = {c.source, IntRect(0, 0, (c.source.Width() + 1) / 2, (c.source.Height() + 1) / 2)};
        p.currentLevel = 0;
        ASSERT_TRUE(p.allocate_decimated_mask());
        ASSERT_TRUE(c.linear ? p.decimateMask_linear_3x1(s) : p.decimateMask_maximum_nxn(s));
        BFImageBuffer const& d = *p.decimatedMask;
        EXPECT_EQ(d.maxValue, 1);
        int const e = c.window / 2;
        for (int y = 0; y < d.area.bottom; ++y)
            for (int x = 0; x < d.area.right; ++x)
            {
                // Coarse pixels sit on every second source pixel counted from the source's own
                // corner: with left at 5, x = 3 is centred on column 11.
                int const cx = c.source.left + 2 * x, cy = c.source.top + 2 * y;
                // Starting from 0 makes a window of purely negative samples give 0.
                float want = 0.0f;
                if (!c.linear)
                {
                    for (int dy = -e; dy <= e; ++dy)
                        for (int dx = -e; dx <= e; ++dx)
                            want = std::max(want, maskAt(*s, cx + dx, cy + dy));
                }
                else
                {
                    // Four lines through the centre are summed: the row, the column and both
                    // diagonals.
                    float row = 0, column = 0, down = 0, up = 0;
                    for (int k = -e; k <= e; ++k)
                    {
                        row += maskAt(*s, cx + k, cy);
                        column += maskAt(*s, cx, cy + k);
                        down += maskAt(*s, cx + k, cy + k);
                        up += maskAt(*s, cx + k, cy - k);
                    }
                    // The largest line mean wins, but never less than 0: sums 0.9, 1.5, 0.6 and
                    // -0.3 with window 3 give 0.5.
                    want = std::max({0.0f, row, column, down, up}) / float(c.window);
                }
                ASSERT_NEAR(sampleAt(d, x, y, 0), want, 1e-6) << x << " " << y << " window " << c.window;
            }
    }
    // A single 1 right of an even source pixel: seen by window 3, not by window 1.
    auto s = constantImage(IntRect(0, 0, 8, 6), 1, 4, 0.0f);
    setSample(*s, 5, 2, 0, 1.0f);
    for (int window : {1, 3})
    {
        LaplacianPedestalFilter p;
        p.decimationWindow = window;
        p.levelCount = 2;
        p.levelAreas = {s->area, IntRect(0, 0, 4, 3)};
        ASSERT_TRUE(p.allocate_decimated_mask() && p.decimateMask_maximum_nxn(s));
        // Coarse pixel 2, 1 is centred on source 4, 2. Window 3 reaches columns 3 to 5 and finds
        // the 1 in column 5; window 1 reads column 4 alone.
        EXPECT_EQ(sampleAt(*p.decimatedMask, 2, 1, 0), window == 3 ? 1.0f : 0.0f);
    }
}

TEST(LaplacianPedestalFilter, CascadeKeepsFineEdgesOutOfCoarseSmoothing)
{
    IntRect const area(0, 0, 120, 80);
    auto in = scene(area);
    LaplacianPedestalFilter p;
    p.cascadeMasks = true;
    // Both switches are needed: the pyramid passes masks on, and the pedestal filter has to
    // produce them.
    p.pedestalFilter.produceCascadeMask = true;
    auto out = codeImage(area);
    p.setInterpolation(1, 5, 0.5f);
    // Reconstruction waits until the end of the test, so that the masking signal of the last
    // filtered level can be inspected first.
    ASSERT_TRUE(p.setLevelCount(2) && p.setImages(in, out, IntRect()) && p.initialize() && p.decompose());

    // Level 0's cascade mask, made by a pedestal filter alone, decimated by hand.
    PedestalFilter alone;
    // It filters the same full-size input as level 0, so its cascade mask stands in for the one
    // the pyramid handed down.
    alone.produceCascadeMask = true;
    auto level0 = codeImage(area);
    ASSERT_TRUE(alone.setImages(in, level0, IntRect()) && alone.setup() && alone.filter());
    BFImageBuffer const& signal = *p.pedestalFilter.maskingSignal;  // level 1's
    ASSERT_EQ(signal.area, IntRect(0, 0, 60, 40));
    int raised = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
        {
            float d = 0.0f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    d = std::max(d, maskAt(*alone.cascadeMask, 2 * x + dx, 2 * y + dy));
            // Only a lower bound is checked, because level 1 may raise its signal further by its
            // own edges; the small slack absorbs rounding.
            ASSERT_GE(sampleAt(signal, x, y, 0), d - 1e-6f) << x << " " << y;
            raised += d > 0.5f;
        }
    // An all-zero mask would meet the bound above trivially, so more than 40 of the 2400 coarse
    // pixels must carry a strong mask.
    EXPECT_GT(raised, 40);
    EXPECT_TRUE(p.reconstruct());

    // Cascading without the pedestal's cascade mask is refused.
    LaplacianPedestalFilter refused;
    refused.cascadeMasks = true;
    auto other = codeImage(area);
    // Two levels are requested so that there is a coarser level for a mask to go to.
    EXPECT_FALSE(build(refused, in, other, 2));
    // So is a pyramid that cannot initialise (16-bit output).
    LaplacianPedestalFilter wrong;
    auto out16 = makeImage(area, 1, 2);
    // The refusal may come from either call; initialize is not reached if setImages already
    // returns false.
    EXPECT_FALSE(wrong.setImages(in, out16, IntRect()) && wrong.initialize());
}
