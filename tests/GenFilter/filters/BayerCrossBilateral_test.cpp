#include "BayerCrossBilateral.h"

#include <gtest/gtest.h>

#include "BFImageBuffer.h"
#include "DemosaicTestMosaics.h"

namespace {

using namespace demosaictest;

}  // namespace

TEST(BayerCrossBilateral, UniformGuideGivesSpatialMeansOfTheMosaic)
{
    // Flat colours: the guide is uniform, every pair keeps its full spatial
    // weight, and each missing colour is the weighted mean of equal mosaic
    // samples (truncated, so float rounding may take one off).
    BFImageBuffer b = Mosaic(IntRect(0, 0, 24, 24), kRGGB, [](int, int, int c) { return uint16_t(c == 2 ? 3000 : 2000); });
    CfaPattern pattern = kRGGB;
    ASSERT_TRUE(DemosaicBayerCrossBilateral(b, pattern));
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 20; ++x)
        {
            EXPECT_NEAR(*TypedSample<uint16_t>(b, x, y, 2), 3000, 1) << x << "," << y;
            EXPECT_NEAR(*TypedSample<uint16_t>(b, x, y, 0), 2000, 1) << x << "," << y;
            EXPECT_NEAR(*TypedSample<uint16_t>(b, x, y, 1), 2000, 1) << x << "," << y;
        }
}

TEST(BayerCrossBilateral, RefusesMismatchedGuideAndBadInput)
{
    BFImageBuffer target(PixelOrganization(), IntRect(0, 0, 10, 10), 2);
    BFImageBuffer guide(PixelOrganization(), IntRect(0, 0, 11, 10), 2);
    EXPECT_FALSE(RefineByCrossBilateral(target, guide, kRGGB, 0.3333f, 0.3334f, 0.3333f, 0.66f, 0.2f));
    BFImageBuffer bytes(PixelOrganization(), IntRect(0, 0, 10, 10), 1);
    CfaPattern pattern = kRGGB;
    EXPECT_FALSE(DemosaicBayerCrossBilateral(bytes, pattern));
    CfaPattern threeGreens{{1, 1}, {1, 0}};
    EXPECT_FALSE(DemosaicBayerCrossBilateral(target, threeGreens));
}
