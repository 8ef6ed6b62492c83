/*
 * Checks which pixel offsets a sampling window lists, in which order, and which Gaussian weights
 * belong to them. The window is built either by the constructor, from a row stride, a radius, a
 * step and an ordering mode, or by setting its fields and calling buildOffsets. Both ways leave
 * the result in offsets and count.
 */
#include "SampleWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SampleWindow, RadiusZeroCentreFirst)
{
    // Radius 0 and step 0 are both raised to 1, which gives 3 x 3 entries. An offset is dy * 100 +
    // dx, so (-1, -1) becomes -101.
    SampleWindow w(100, 0, 0, kSampleWindowCentreFirst);
    EXPECT_EQ(w.radiusX, 1);
    EXPECT_EQ(w.step, 1);
    EXPECT_EQ(w.capacity, 9);
    ASSERT_EQ(w.count, 9);
    int const dx[9] = {0, -1, 0, 1, -1, 1, -1, 0, 1};
    int const dy[9] = {0, -1, -1, -1, 0, 0, 1, 1, 1};
    int const offsets[9] = {0, -101, -100, -99, -1, 1, 99, 100, 101};
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_EQ(w.offsets[size_t(k)].dx, dx[k]) << k;
        EXPECT_EQ(w.offsets[size_t(k)].dy, dy[k]) << k;
        EXPECT_EQ(w.offsets[size_t(k)].offset, offsets[k]) << k;
    }
}

TEST(SampleWindow, StepsAndShapes)
{
    // Positions are multiples of the step within the radius: -4, -2, 0, 2, 4 on each axis, so the
    // first dx is -4 and not -5.
    SampleWindow grid(10, 5, 2, kSampleWindowFullGrid);
    EXPECT_EQ(grid.count, 25);
    EXPECT_EQ(grid.offsets[0].dx, -4);
    SampleWindow rings(10, 5, 2, kSampleWindowSquareRings);
    EXPECT_EQ(rings.count, 1 + 8 + 16);
    // The step of 7 is cut to the radius 3, leaving -3, 0 and 3.
    SampleWindow coarse(10, 3, 7, kSampleWindowFullGrid);
    EXPECT_EQ(coarse.step, 3);
    EXPECT_EQ(coarse.count, 9);
    SampleWindow none(10, 3, 1, kSampleWindowNone);
    EXPECT_EQ(none.count, 0);
    std::vector<SampleOffset> e;
    std::vector<float> wts;
    EXPECT_EQ(none.gaussianWeights(e, wts, 1.0f), 0);
}

TEST(SampleWindow, ShuffledKeepsTheCentreAndTheSet)
{
    SampleWindow plain(50, 3, 1, kSampleWindowCentreFirst);
    SampleWindow shuffled(50, 3, 1, kSampleWindowCentreFirstShuffled);
    ASSERT_EQ(shuffled.count, plain.count);
    EXPECT_EQ(shuffled.offsets[0].offset, 0);
    std::set<int> a, b;
    for (int k = 0; k < plain.count; ++k)
    {
        a.insert(plain.offsets[size_t(k)].offset);
        b.insert(shuffled.offsets[size_t(k)].offset);
    }
    EXPECT_EQ(a, b);
}

TEST(SampleWindow, GaussianWeights)
{
    SampleWindow w(100, 2, 1, kSampleWindowCentreFirst);
    std::vector<SampleOffset> entries;
    std::vector<float> weights;
    ASSERT_EQ(w.gaussianWeights(entries, weights, 0.66f), 25);
    EXPECT_NEAR(weights[0], 0.3651f, 1e-4f);
    for (int k = 0; k < 25; ++k)
    {
        int const d2 = entries[size_t(k)].dx * entries[size_t(k)].dx + entries[size_t(k)].dy * entries[size_t(k)].dy;
        // Squared distances without an expected value, such as 5 and 8, give -1 and are skipped.
        float const expected = d2 == 1 ? 0.1159f : d2 == 2 ? 0.0368f : d2 == 4 ? 0.0037f : -1.0f;
        if (expected > 0.0f)
        {
            EXPECT_NEAR(weights[size_t(k)], expected, 1e-4f) << k;
        }
    }
}

TEST(SampleWindow, RectangularForm)
{
    SampleWindow w;
    w.rowStride = 77;
    w.radiusX = 2;
    w.radiusY = 0;
    w.capacity = 5;
    w.offsets.resize(5);
    ASSERT_EQ(w.buildOffsets(), 5);
    // With radiusY 0 there is one row, so the stride of 77 adds nothing.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(w.offsets[size_t(k)].offset, k - 2);
}

}  // namespace
