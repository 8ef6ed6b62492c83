/*
 * Exercises ColorLutTransform on tiny float images: loading tables from a CubeLUT, applying them
 * in place and setting the intensity. The helpers build an identity cube and address single
 * samples in row 0, so the expected outputs can be written down directly. A table has to be loaded
 * before apply succeeds, which the first test checks from the failing side.
 */
#include "ColorLutTransform.h"
#include "CubeLUT.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
std::unique_ptr<CubeLUT> identity3D(unsigned n)
{
    auto lut = std::make_unique<CubeLUT>(3, n, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r)
            {
                // Red runs fastest, then green, then blue, with three floats per node. For n = 5
                // the node r = 1, g = 2, b = 3 starts at 3 * ((3 * 5 + 2) * 5 + 1) = 258.
                size_t const at = 3 * ((size_t(b) * n + g) * n + r);
                // Dividing by n - 1 puts the last node at exactly 1, so n must be at least 2.
                lut->table[at] = float(r) / float(n - 1);
                lut->table[at + 1] = float(g) / float(n - 1);
                lut->table[at + 2] = float(b) / float(n - 1);
            }
    return lut;
}

float& sample(BFImageBuffer const& image, int x, int c)
{
    // The cast fits only buffers made with 4 bytes per sample.
    return *static_cast<float*>(image(Vector2<int>(x, 0), c));
}
}  // namespace

TEST(ColorLutTransform, WithoutTableApplyFailsAndLeavesTheImage)
{
    ColorLutTransform transform;
    BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 1, 1), 4);
    sample(image, 0, 0) = 0.3f;
    EXPECT_FALSE(transform.apply(image, image));
    EXPECT_EQ(sample(image, 0, 0), 0.3f);
}

TEST(ColorLutTransform, IdentityTableKeepsInputsInRangeAndClampsOthers)
{
    for (int method : {0, 1})
    {
        auto const lut = identity3D(5);
        ColorLutTransform transform;
        ASSERT_TRUE(transform.loadFromCubeLUT(*lut));
        transform.setInterpolation(method);
        BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 2, 1), 4);
        float const in[8] = {0.13f, 0.57f, 0.99f, 0.4f, -0.2f, 1.3f, 0.5f, 0.8f};
        // Eight values fill two RGBA pixels: in[5] = 1.3 becomes green of pixel 1, and in[3] = 0.4
        // is alpha of pixel 0, which must come back exactly because it bypasses the table.
        for (int i = 0; i < 8; ++i)
            sample(image, i / 4, i % 4) = in[i];
        transform.apply(image, image);
        EXPECT_NEAR(sample(image, 0, 0), 0.13f, 1e-6f);
        EXPECT_NEAR(sample(image, 0, 1), 0.57f, 1e-6f);
        EXPECT_NEAR(sample(image, 0, 2), 0.99f, 1e-6f);
        EXPECT_EQ(sample(image, 0, 3), 0.4f);
        EXPECT_EQ(sample(image, 1, 0), 0.0f);
        EXPECT_EQ(sample(image, 1, 1), 1.0f);
        EXPECT_NEAR(sample(image, 1, 2), 0.5f, 1e-6f);
    }
}

TEST(ColorLutTransform, RefusesTablesOutsideTheSizeLimits)
{
    ColorLutTransform transform;
    EXPECT_FALSE(transform.loadFromCubeLUT(CubeLUT(3, 1, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f)));
    EXPECT_FALSE(transform.loadFromCubeLUT(CubeLUT(3, 257, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f)));
    EXPECT_FALSE(transform.loadFromCubeLUT(CubeLUT(1, 65537, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f)));
    EXPECT_FALSE(transform.loadFromCubeLUT(CubeLUT()));
    EXPECT_TRUE(transform.loadFromCubeLUT(CubeLUT(1, 65536, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f)));
}

TEST(ColorLutTransform, IntegerCodedCurvesAreBroughtBackToTheUnitRange)
{
    CubeLUT lut(1, 2, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    float const values[6] = {0.f, 0.f, 0.f, 1023.f, 256.f, 1.f};
    std::copy(values, values + 6, lut.table.begin());
    ColorLutTransform transform;
    ASSERT_TRUE(transform.loadFromCubeLUT(lut));
    // The last entry's channels end up with different divisors: 1023 becomes 1023 / 1023 = 1, 256
    // is divided by 255 and stays slightly above 1, and a channel already within 0..1 is kept.
    EXPECT_FLOAT_EQ(transform.table[3], 1.0f);
    EXPECT_FLOAT_EQ(transform.table[4], 256.0f / 255.0f);
    EXPECT_FLOAT_EQ(transform.table[5], 1.0f);
}

TEST(ColorLutTransform, NegativeIntensityCountsAsZero)
{
    ColorLutTransform transform;
    transform.setIntensity(-0.5f);
    EXPECT_EQ(transform.intensity, 0.0f);
    // Only the lower end is limited; 1.5 is stored unchanged.
    transform.setIntensity(1.5f);
    EXPECT_EQ(transform.intensity, 1.5f);
}
