/*
 * Tests the in-place blur through its response to a single bright sample and to a constant plane.
 * Sigma selects the path: tiny or NaN values do nothing, 0.3 uses a direct 5 by 5 kernel, and 0.5
 * and above use the recursive filter. Each path must preserve the sum, keep flat areas flat and
 * react to an abort request.
 */
#include "RecursiveGaussianBlur.h"

#include "AbortAtPoll.h"
#include "RenderAbortException.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a square plane that is zero except for its centre. The area starts at (10, 20), so code
// that mixes up area coordinates and zero-based indices fails; size 9 puts the impulse at (14,
// 24).
SingleChannelImage<float> impulse(int size, float value = 1.0f)
{
    SingleChannelImage<float> plane(IntRect(10, 20, 10 + size, 20 + size));
    for (int y = plane.area.top; y < plane.area.bottom; ++y)
        for (int x = plane.area.left; x < plane.area.right; ++x)
            *plane.SampleAt(x, y) = 0.0f;
    *plane.SampleAt(10 + size / 2, 20 + size / 2) = value;
    return plane;
}

double sumOf(const SingleChannelImage<float>& plane)
{
    // Accumulates in double, so that float rounding in the sum does not blur the comparison with
    // 1.
    double sum = 0.0;
    for (int y = plane.area.top; y < plane.area.bottom; ++y)
        for (int x = plane.area.left; x < plane.area.right; ++x)
            sum += *plane.SampleAt(x, y);
    return sum;
}

} // namespace

TEST(RecursiveGaussianBlur, TinySigmaLeavesThePlane)
{
    SingleChannelImage<float> plane = impulse(9);
    RecursiveGaussianBlur(plane, nullptr, true, nullptr, 0.005);
    EXPECT_EQ(*plane.SampleAt(14, 24), 1.0f);
    EXPECT_EQ(sumOf(plane), 1.0);
    // NaN compares false with every number, so a plain "sigma below the limit" test would let it
    // through to the filter.
    RecursiveGaussianBlur(plane, nullptr, true, nullptr, std::nan(""));
    EXPECT_EQ(*plane.SampleAt(14, 24), 1.0f);
}

TEST(RecursiveGaussianBlur, SmallSigmaSpreadsOverFiveByFive)
{
    const double sigma = 0.3;
    SingleChannelImage<float> plane = impulse(11);
    RecursiveGaussianBlur(plane, nullptr, true, nullptr, sigma);
    // The 25 weights are normalised by their own sum, not by the integral of the Gaussian. For
    // sigma 0.3 the sum is about 1.0155, so the centre gets about 0.985 and a direct neighbour
    // about 0.0038.
    double norm = 0.0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            norm += std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
    for (int y = 20; y < 31; ++y)
        for (int x = 10; x < 21; ++x) {
            const int dx = x - 15, dy = y - 25;
            const double expected = std::abs(dx) <= 2 && std::abs(dy) <= 2
                                        ? std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) / norm
                                        : 0.0;
            EXPECT_NEAR(*plane.SampleAt(x, y), expected, 1e-7) << x << "," << y;
        }
    EXPECT_NEAR(sumOf(plane), 1.0, 1e-6);
}

TEST(RecursiveGaussianBlur, HalfAPixelTakesTheRecursiveFilter)
{
    // The recursive filter's response has no end; the direct one stops at
    // two pixels.
    SingleChannelImage<float> plane = impulse(15);
    RecursiveGaussianBlur(plane, nullptr, true, nullptr, 0.5);
    EXPECT_NE(*plane.SampleAt(17 + 4, 27), 0.0f);
    EXPECT_NEAR(sumOf(plane), 1.0, 1e-3);
}

TEST(RecursiveGaussianBlur, LargeSigmaFollowsTheGaussian)
{
    const double sigma = 3.0;
    // The impulse is 30 pixels, ten sigmas, from each border, so border handling hardly affects
    // the result.
    SingleChannelImage<float> plane = impulse(61);
    RecursiveGaussianBlur(plane, nullptr, true, nullptr, sigma);
    // The third-order filter is a close fit, a few percent of the peak in
    // two dimensions.
    for (int d : {0, 1, 3, 6}) {
        const double expected = std::exp(-d * d / (2 * sigma * sigma)) / (2 * M_PI * sigma * sigma);
        // The tolerance is six percent of the peak, not of the local value: the peak is about
        // 0.0177, so 0.0011 is allowed even at d = 6, where 0.0024 is expected.
        EXPECT_NEAR(*plane.SampleAt(40 + d, 50), expected, 0.06 * (1.0 / (2 * M_PI * sigma * sigma)));
    }
    EXPECT_NEAR(sumOf(plane), 1.0, 1e-3);
}

TEST(RecursiveGaussianBlur, ConstantPlaneStaysConstant)
{
    // Covers both the direct and the recursive path. At 7.5 the blur reaches the borders from
    // everywhere in the 23 by 17 plane, so the border handling must also keep the total weight at
    // 1.
    for (double sigma : {0.3, 0.5, 2.0, 7.5}) {
        SingleChannelImage<float> plane(IntRect(0, 0, 23, 17));
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
                *plane.SampleAt(x, y) = 0.625f;
        RecursiveGaussianBlur(plane, nullptr, true, nullptr, sigma);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
                ASSERT_NEAR(*plane.SampleAt(x, y), 0.625f, 2e-6f) << sigma;
    }
}

TEST(RecursiveGaussianBlur, PlanesBelowFourByFourAreLeftAndAbortsThrow)
{
    SingleChannelImage<float> small = impulse(3);
    RecursiveGaussianBlur(small, nullptr, true, nullptr, 2.0);
    EXPECT_EQ(*small.SampleAt(11, 21), 1.0f);

    SingleChannelImage<float> plane = impulse(9);
    AbortAtPoll abort(3);
    // Sigma 2.0 takes the recursive path and 0.3 below takes the direct one, so both must poll the
    // tester. The plane's content after a throw is not checked, which is why it can be used twice.
    EXPECT_THROW(RecursiveGaussianBlur(plane, &abort, true, nullptr, 2.0), RenderAbortException);
    AbortAtPoll abortDirect(2);
    EXPECT_THROW(RecursiveGaussianBlur(plane, &abortDirect, true, nullptr, 0.3), RenderAbortException);
}
