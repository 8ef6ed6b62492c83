#include "BFImageBuffer.h"
#include "CfaWhiteBalance.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using Pattern = std::vector<std::vector<int>>;

}  // namespace

// Each colour is scaled by the smallest response over its own, so nothing is
// ever scaled up; an unusable neutral, or one that is even already, leaves
// the colours as they are.
TEST(CfaWhiteBalance, GainsComeFromTheNeutralAndNeverExceedOne)
{
    const CfaWhiteBalance camera = CfaWhiteBalance::fromCameraNeutral({0.5, 1.0, 0.75});
    EXPECT_FALSE(camera.isNeutral());
    EXPECT_NEAR(camera.gain(0), 1.0, 1e-4);
    EXPECT_NEAR(camera.gain(1), 0.5, 1e-4);
    EXPECT_NEAR(camera.gain(3), 0.5, 1e-4);  // the second green
    EXPECT_NEAR(camera.gain(2), 2.0 / 3.0, 1e-4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::vector<double>& unusable :
         {std::vector<double>{}, {1.0, 1.0}, {0.5, 0.0, 0.75}, {0.5, -1.0, 0.75}, {nan, 1.0, 1.0}, {2.0, 2.0, 2.0}})
        EXPECT_TRUE(CfaWhiteBalance::fromCameraNeutral(unusable).isNeutral()) << unusable.size();
}

// Balanced and taken back, a mosaic spread into three channels comes back
// within one code, in place and into another image alike.
TEST(CfaWhiteBalance, RestoringTakesTheBalanceBack)
{
    const Pattern rggb{{0, 1}, {1, 2}};
    const CfaWhiteBalance balance = CfaWhiteBalance::fromCameraNeutral({0.4, 1.0, 0.7});
    const IntRect area(0, 0, 9, 5);
    BFImageBuffer mosaic(PixelOrganization::SingleChannel(), area, 2);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            *TypedSample<uint16_t>(mosaic, x, y, 0) = uint16_t(x * 7000 + y * 1111);
    BFImageBuffer balanced(PixelOrganization::SingleChannel(), area, 2);
    balance.balanceMosaic(mosaic, balanced, rggb, area);
    BFImageBuffer inPlace(PixelOrganization::SingleChannel(), area, 2);
    inPlace.CopyFrom(area, mosaic);
    balance.balanceMosaic(inPlace, inPlace, rggb, area);
    BFImageBuffer developed(PixelOrganization(), area, 2);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            const int colour = rggb[size_t(y % 2)][size_t(x % 2)];
            const uint16_t b = *TypedSample<uint16_t>(balanced, x, y, 0);
            EXPECT_EQ(*TypedSample<uint16_t>(inPlace, x, y, 0), b);
            EXPECT_NEAR(b, *TypedSample<uint16_t>(mosaic, x, y, 0) * balance.gain(colour), 0.5);
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(developed, x, y, c) = b;
        }
    balance.restoreColours(developed, area);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            const int colour = rggb[size_t(y % 2)][size_t(x % 2)];
            const double raw = *TypedSample<uint16_t>(mosaic, x, y, 0);
            EXPECT_NEAR(*TypedSample<uint16_t>(developed, x, y, colour), raw, 1.0) << x << "," << y;
        }
}
