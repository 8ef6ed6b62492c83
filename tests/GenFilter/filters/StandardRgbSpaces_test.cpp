/*
 * Checks the 3x3 matrices that convert linear RGB between two space ids, stored row by row in nine
 * entries. The cases follow the route a conversion takes: equal ids, equal whites, or different
 * whites that need an adaptation. Product rebuilds an expected matrix from its factors, and
 * ExpectNear compares it entry by entry.
 */
#include "StandardRgbSpaces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using M = StandardRgbSpaces::Matrix3;

M Product(M const& a, M const& b)
{
    // Must start at zero, because the innermost loop accumulates into each entry.
    M r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[size_t(i * 3 + j)] += a[size_t(i * 3 + k)] * b[size_t(k * 3 + j)];
    return r;
}

void ExpectNear(M const& a, M const& b, double tolerance)
{
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "entry " << i;
}

M const kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(StandardRgbSpaces, EqualIdsGiveExactIdentity)
{
    // Exact comparison: a trip through XYZ and back would leave rounding and fail here.
    EXPECT_EQ(StandardRgbSpaces::conversionMatrix(1003, 1003), kIdentity);
    EXPECT_EQ(StandardRgbSpaces::conversionMatrix(1000, 1000), kIdentity);
    EXPECT_EQ(StandardRgbSpaces::whiteAdaptation(1002, 1002), kIdentity);
}

TEST(StandardRgbSpaces, ProPhotoToLinearProPhotoIsIdentityToRounding)
{
    M const m = StandardRgbSpaces::conversionMatrix(1003, 1103);
    EXPECT_NE(m, kIdentity);
    ExpectNear(m, kIdentity, 1e-7);
}

TEST(StandardRgbSpaces, UnlistedIdMeansSrgb)
{
    EXPECT_EQ(StandardRgbSpaces::conversionMatrix(1003, 1000), StandardRgbSpaces::conversionMatrix(1003, 4711));
}

TEST(StandardRgbSpaces, SameWhiteUsesIdentityAdaptation)
{
    M const wideToRgb = {1.4628067, -0.1840623, -0.2743606, -0.5217933, 1.4472381,
                         0.0677227, 0.0349342, -0.096893,  1.2884099};
    // The rows sum to (0.96422, 1, 0.82521), the D50 white, so no adaptation factor belongs in the
    // product.
    M const proToXyz = {0.7976749, 0.1351917, 0.0313534, 0.2880402, 0.7118741, 0.0000857, 0, 0, 0.82521};
    ExpectNear(StandardRgbSpaces::conversionMatrix(1003, 1005), Product(wideToRgb, proToXyz), 1e-6);
}

TEST(StandardRgbSpaces, BradfordWithEqualWhitesIsNearIdentity)
{
    ExpectNear(StandardRgbSpaces::bradfordMatrix({0.96422, 1.0, 0.82521}, {0.96422, 1.0, 0.82521}), kIdentity, 1e-7);
}

TEST(StandardRgbSpaces, ProPhotoWhiteMapsToSrgbWhite)
{
    // Linear ProPhoto white (1, 1, 1) is D50; adapted to D65 it becomes sRGB white.
    M const m = StandardRgbSpaces::conversionMatrix(1003, 1000);
    // A row's sum is that output channel for input (1, 1, 1).
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m[size_t(i * 3)] + m[size_t(i * 3 + 1)] + m[size_t(i * 3 + 2)], 1.0, 2e-3);
}

}  // namespace
