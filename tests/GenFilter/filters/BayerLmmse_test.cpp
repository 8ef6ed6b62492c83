/*
 * Runs DemosaicBayerLmmse on a CfaWorkImage that was loaded from a mosaic buffer, then stores the
 * result back and compares it with the colours the mosaic was made from. The flat field goes
 * through the DemosaicBayer entry point instead. The remaining cases cover a single pixel and a
 * pattern that the function refuses.
 */
#include "BayerLmmse.h"

#include <gtest/gtest.h>

#include <cmath>

#include "BFImageBuffer.h"
#include "CfaWorkImage.h"
#include "DemosaicBayer.h"
#include "DemosaicSupport.h"
#include "DemosaicTestMosaics.h"

namespace {

using namespace demosaictest;

// Stays inside 16 bits over the 48 x 40 area: the largest value is green at y = 39, 15000 + 250 x
// 39 = 24750.
uint16_t Smooth(int x, int y, int c)
{
    double const v[3] = {9000.0 + 300.0 * x, 15000.0 + 250.0 * y, 6000.0 + 150.0 * (x + y)};
    return uint16_t(v[c]);
}

}  // namespace

TEST(BayerLmmse, KeepsRawSamplesAndFollowsSmoothColour)
{
    for (bool curve : {false, true})
    {
        BFImageBuffer b = Mosaic(IntRect(0, 0, 48, 40), kRGGB, Smooth);
        CfaWorkImage work;
        work.load(b, kRGGB);
        ASSERT_TRUE(DemosaicBayerLmmse(work, curve));
        work.store(b);
        work.release();
        double worst = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x)
            {
                int const own = kRGGB[size_t(y % 2)][size_t(x % 2)];
                ASSERT_EQ(*TypedSample<uint16_t>(b, x, y, own), Smooth(x, y, own)) << x << "," << y;
                // The raw sample must survive exactly up to the border, while interpolated colours
                // are judged six pixels in, where the ramps continue on all sides.
                if (x >= 6 && x < 42 && y >= 6 && y < 34)
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::fabs(*TypedSample<uint16_t>(b, x, y, c) - double(Smooth(x, y, c))));
            }
        EXPECT_LT(worst, 150.0) << curve;
    }
}

TEST(BayerLmmse, FlatFieldsTinyRegionsAndNoArray)
{
    BFImageBuffer flat = Mosaic(IntRect(0, 0, 40, 40), kRGGB, [](int, int, int) { return uint16_t(25000); });
    ASSERT_TRUE(DemosaicBayer(Options(), flat, kRGGB, 8, false));
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(*TypedSample<uint16_t>(flat, x, y, c), 25000, 1) << x << "," << y;

    BFImageBuffer one = Mosaic(IntRect(0, 0, 1, 1), kRGGB, [](int, int, int) { return uint16_t(1234); });
    CfaWorkImage work;
    work.load(one, kRGGB);
    EXPECT_TRUE(DemosaicBayerLmmse(work, false));
    // Pixel (0, 0) is red in this pattern, so its raw value is the first sample.
    EXPECT_EQ(work.rgb[0], 1234);
    work.release();

    CfaWorkImage xtrans;
    xtrans.load(one, CfaPattern(6, std::vector<int32_t>(6, 1)));
    EXPECT_FALSE(DemosaicBayerLmmse(xtrans, false));  // four samples a pixel: no three-sample array
}
