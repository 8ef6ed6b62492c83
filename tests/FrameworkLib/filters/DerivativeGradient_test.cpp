#include "DerivativeGradient.h"

#include "GaussianFilterSep.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DerivativeGradient, KernelSumsToZeroAndARampHasAConstantGradient)
{
    BFImageBufferPtr const g = GaussianFilterSep::createGaussianKernel(0.5f, 6.0f);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->Width(), 3);
    BFImageBufferPtr const k = derivativeKernel(*g);
    ASSERT_TRUE(k);
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += *TypedSample<float>(*k, i, 0, 0);
    EXPECT_NEAR(sum, 0.0f, 1e-6f);
    // The taps by hand: d = (0, g1 - g0, g2 - g1) less their mean.
    float const g0 = *TypedSample<float>(*g, 0, 0, 0), g1 = *TypedSample<float>(*g, 1, 0, 0);
    float const g2 = *TypedSample<float>(*g, 2, 0, 0);
    float const mean = (g1 - g0 + g2 - g1) / 3.0f;
    EXPECT_NEAR(*TypedSample<float>(*k, 1, 0, 0), g1 - g0 - mean, 1e-6f);

    // A horizontal ramp of 100 codes a pixel: |sum of x * K| per pixel away
    // from the border, scaled by n / 1000; nothing vertical.
    PixelOrganization one(ColorModelRGB, 1, false);
    IntRect const area(0, 0, 12, 8);
    BFImageBuffer ramp(one, area, 4), gradient(one, area, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            *TypedSample<float>(ramp, x, y, 0) = 100.0f * float(x);
    ASSERT_TRUE(gradientMagnitude(ramp, *k, area, 1000.0f, gradient, 1));
    float response = 0.0f;
    for (int i = 0; i < 3; ++i)
        response += 100.0f * float(i - 1) * *TypedSample<float>(*k, i, 0, 0);
    EXPECT_NEAR(*TypedSample<float>(gradient, 6, 4, 0), std::fabs(response) * 3.0f / 1000.0f, 1e-5f);
    EXPECT_FALSE(gradientMagnitude(ramp, *k, IntRect(0, 0, 20, 8), 1000.0f, gradient, 1));
}

}  // namespace
