/*
 * Checks the kernel builders, then the Bayer interpolation that uses them. WindowedSincKernel and
 * Kernel7 produce symmetric taps, and SplitKernelPhases separates taps by even and odd distance
 * from the centre. Interpolation is tested for refused input, through the DemosaicBayer dispatcher
 * on flat and smooth mosaics, and block by block against one whole-image pass.
 */
#include "BayerKernelMethods.h"

#include <gtest/gtest.h>

#include <cmath>

#include "BFImageBuffer.h"
#include "DemosaicBayer.h"
#include "DemosaicSupport.h"
#include "DemosaicTestMosaics.h"

namespace {

using namespace demosaictest;

uint16_t Flat(int, int, int)
{
    return 30000;
}

// The size check must come first, as the loop indexes got by the length of want. A failed ASSERT
// leaves only this helper; the calling test goes on.
void ExpectTaps(std::vector<float> const& got, std::vector<float> const& want, float tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

}  // namespace

TEST(BayerKernelMethods, Kernels)
{
    int32_t d = 0;
    ExpectTaps(WindowedSincKernel(3, 0.5f, d), {0.023001f, 0.117182f, 0.224114f, 0.271407f, 0.224114f, 0.117182f, 0.023001f},
               2e-6f);
    EXPECT_EQ(d, 3);
    // d receives the half width, kept within 3 to 10: a request for 1 gives 3, and 25 gives 10,
    // hence 2 * 10 + 1 = 21 taps.
    WindowedSincKernel(1, 0.5f, d);
    EXPECT_EQ(d, 3);
    EXPECT_EQ(WindowedSincKernel(25, 0.5f, d).size(), 21u);
    EXPECT_EQ(d, 10);
    // Out-of-range second arguments act like the nearest limit, 0.1 or 1.
    EXPECT_EQ(WindowedSincKernel(3, -2.0f, d), WindowedSincKernel(3, 0.1f, d));
    EXPECT_EQ(WindowedSincKernel(3, 7.0f, d), WindowedSincKernel(3, 1.0f, d));

    // Taps at even and at odd distances each sum to one half: 0.65 - 2 * 0.075 = 0.5 and 2 * 0.3 -
    // 2 * 0.05 = 0.5.
    ExpectTaps(Kernel7(0.3f, 0.2f), {-0.05f, -0.075f, 0.3f, 0.65f, 0.3f, -0.075f, -0.05f}, 1e-6f);
    ExpectTaps(Kernel7(0.0f, -1.0f), {0.25f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.25f}, 1e-6f);

    std::vector<float> even, odd;
    SplitKernelPhases({-0.0f, -0.0f, 0.25f, 0.5f, 0.25f, -0.0f, -0.0f}, 3, even, odd);
    // Each phase comes out summing to 1 at the full kernel length: the centre 0.5 becomes 1, the
    // two 0.25 taps become 0.5.
    ExpectTaps(even, {0, 0, 0, 1, 0, 0, 0}, 0);
    ExpectTaps(odd, {0, 0, 0.5f, 0, 0.5f, 0, 0}, 0);
    // Braces make this one element of value 9, not nine zeros. The refused split must leave it
    // alone.
    std::vector<float> untouched{9};
    SplitKernelPhases({1, 2, 3}, 1, untouched, untouched);
    EXPECT_EQ(untouched, std::vector<float>{9});
}

TEST(BayerKernelMethods, RefusesWhatItCannotFilter)
{
    BFImageBuffer bytes(PixelOrganization(), IntRect(0, 0, 20, 20), 1);
    EXPECT_FALSE(BayerKernelInterpolateOne(bytes, kRGGB, 3, Kernel7(0.1f, 0.1f)));
    BFImageBuffer b = Mosaic(IntRect(0, 0, 20, 20), kRGGB, Flat);
    // This copy shows that a refused call leaves the samples unchanged.
    std::vector<uint16_t> const before = Samples(b);
    // Seven taps need half width 3, since 2 * 3 + 1 = 7; the next line breaks the same rule with
    // three taps.
    EXPECT_FALSE(BayerKernelInterpolateOne(b, kRGGB, 2, Kernel7(0.1f, 0.1f)));
    EXPECT_FALSE(BayerKernelInterpolateOne(b, kRGGB, 3, {1, 2, 3}));
    EXPECT_FALSE(BayerKernelInterpolateOne(b, {{1, 1}, {1, 0}}, 3, Kernel7(0.1f, 0.1f)));
    EXPECT_EQ(Samples(b), before);
}

TEST(BayerKernelMethods, DispatchedMethodsKeepFlatFieldsAndFollowSmoothColour)
{
    DemosaicOptions const options = Options();
    for (int method : {4, 5, 6, 7})
    {
        BFImageBuffer flat = Mosaic(IntRect(0, 0, 40, 36), kRGGB, Flat);
        ASSERT_TRUE(DemosaicBayer(options, flat, kRGGB, method, false)) << method;
        // Pixels within 8 of an edge are left out, so border handling does not enter the
        // comparison.
        for (int y = 8; y < 28; ++y)
            for (int x = 8; x < 32; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(*TypedSample<uint16_t>(flat, x, y, c), 30000, 2) << method << " " << x << "," << y;

        BFImageBuffer smooth = Mosaic(IntRect(0, 0, 64, 48), kRGGB, SmoothColours);
        ASSERT_TRUE(DemosaicBayer(options, smooth, kRGGB, method, false)) << method;
        double worst = 0;
        for (int y = 8; y < 40; ++y)
            for (int x = 8; x < 56; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::fabs(*TypedSample<uint16_t>(smooth, x, y, c) - double(SmoothColours(x, y, c))));
        // 80 codes is two columns of the red ramp, which rises 40 a column.
        EXPECT_LT(worst, 80.0) << method;
    }
}

TEST(BayerKernelMethods, BlockLinearKeepsRawRedAndBlueAndHasNoSeams)
{
    IntRect const area(0, 0, 1100, 700);
    BFImageBuffer blocks = Mosaic(area, kRGGB, SmoothColours);
    BFImageBuffer whole = Mosaic(area, kRGGB, SmoothColours);
    ASSERT_TRUE(DemosaicBayerBlockLinear(blocks, kRGGB));
    // Split into phases, this kernel is plain linear interpolation: weight 1 on a sample itself,
    // or 0.5 on each of its two neighbours.
    ASSERT_TRUE(BayerKernelInterpolateOne(whole, kRGGB, 3, {-0.0f, -0.0f, 0.25f, 0.5f, 0.25f, -0.0f, -0.0f}));
    EXPECT_EQ(Samples(blocks), Samples(whole));
    // Both strides are odd, so row and column parity alternate and all four cells of the pattern
    // are visited.
    for (int y = 0; y < 700; y += 37)
        for (int x = 0; x < 1100; x += 41)
        {
            // Green goes through the full column kernel; red and blue keep
            // their raw samples.
            int const c = kRGGB[size_t(y % 2)][size_t(x % 2)];
            if (c != 1)
            {
                ASSERT_EQ(*TypedSample<uint16_t>(blocks, x, y, c), SmoothColours(x, y, c)) << x << "," << y;
            }
        }
}
