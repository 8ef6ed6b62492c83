// The Daubechies wavelet transform and the statistics of its coefficients.
#include "WaveletTransform2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{

std::vector<float> randomPlane(int w, int h, unsigned seed)
{
    // The fixed seed gives the same plane in each run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> plane(size_t(w) * size_t(h));
    for (float& v : plane)
        v = value(random);
    return plane;
}

double energy(float const* v, size_t n)
{
    // Summed in double, so that small squares are not lost against a sum that grows over thousands
    // of values.
    double e = 0.0;
    for (size_t i = 0; i < n; ++i)
        e += double(v[i]) * v[i];
    return e;
}

TEST(WaveletTransform2D, FourTapStepOfAConstant)
{
    // daub4Step counts from 1: a[0] is a placeholder and the signal is a[1] to a[4]. The first
    // half receives the smooth values, 1 * sqrt(2) each, and the second half the details, 0 for a
    // constant. The energy stays 4 = 2 + 2.
    float a[5] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    daub4Step(a, 4, 1);
    EXPECT_NEAR(a[1], std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(a[2], std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(a[3], 0.0f, 1e-6f);
    EXPECT_NEAR(a[4], 0.0f, 1e-6f);
    float b[4] = {0.0f, 5.0f, 6.0f, 7.0f};
    daub4Step(b, 3, 1);  // shorter than 4: unchanged
    EXPECT_EQ(b[1], 5.0f);
}

TEST(WaveletTransform2D, SetupBoundsAndLevels)
{
    std::vector<float> plane(100 * 60, 1.0f);
    WaveletTransform2D t;
    t.setup(plane.data(), plane.data(), 100, 60, 2, 0, 4);
    EXPECT_EQ(t.state, 1);
    int w = 0, h = 0;
    // Each side is padded to the next power of two, 100 to 128 and 60 to 64, and the larger one is
    // returned.
    EXPECT_EQ(t.paddedSize(w, h), 128);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);
    // 2 to the power of 7 is 128, the padded size.
    EXPECT_EQ(t.maxLevels, 7);
    // The bounds of the bands for two levels: 128 / 4 = 32, then 64 and 128. The width bounds
    // divide the unpadded 100 in the same way into 25, 50 and 100. The entry after the last bound
    // is 0.
    EXPECT_EQ(std::vector<int>(t.squareBounds.begin(), t.squareBounds.begin() + 4), (std::vector<int>{0, 32, 64, 128}));
    EXPECT_EQ(std::vector<int>(t.widthBounds.begin(), t.widthBounds.begin() + 4), (std::vector<int>{0, 25, 50, 100}));
    EXPECT_EQ(t.squareBounds[4], 0);

    // The state records the direction of the last transform.
    for (int direction : {1, -1})
    {
        // setup puts the state back to 1, so the direction -1 is seen to come from the transform.
        t.setup(plane.data(), plane.data(), 100, 60, 2, 0, 4);
        t.forward(direction);
        EXPECT_EQ(t.state, direction);
    }

    // A request for 0 levels is raised to 1.
    t.setup(plane.data(), plane.data(), 100, 60, 0, 0, 4);
    EXPECT_EQ(t.levels, 1);
    // Eight levels exceed the maximum of 7 and fall back to 1, not to 7. The filter length 8 is
    // replaced by 12.
    t.setup(plane.data(), plane.data(), 100, 60, 8, 1, 8);
    EXPECT_EQ(t.levels, 1);
    EXPECT_EQ(t.filterLength, 12);
    EXPECT_EQ(t.filterSet.count, 12);

    // The padding is zero after a load and never reaches the output.
    t.setup(plane.data(), plane.data(), 100, 60, 2, 0, 4);
    t.load();
    // The stride is the padded 128: index 99 is the last plane sample of row 0, index 100 the
    // first padded one, and 60 * 128 starts the first padded row.
    EXPECT_EQ(t.coefficients()[100], 0.0f);
    EXPECT_EQ(t.coefficients()[size_t(60) * 128], 0.0f);
    EXPECT_EQ(t.coefficients()[99], 1.0f);
}

TEST(WaveletTransform2D, RoundTripsKeepThePlaneAndItsEnergy)
{
    struct Case
    {
        int kind;
        int taps;
        int levels;
    };
    // Kind, taps and levels. Six levels are the most that 64 allows: the lengths are 64, 32, 16,
    // 8, 4 and at last 2, which is shorter than the 4 that daub4Step needs.
    Case const cases[] = {{0, 4, 2}, {0, 4, 6}, {1, 4, 2}, {1, 12, 3}, {1, 20, 2}};
    for (Case const& c : cases)
    {
        std::vector<float> const original = randomPlane(64, 64, 7);
        std::vector<float> plane = original;
        WaveletTransform2D t;
        // Input and output are the same buffer, so inverse() writes over the plane; the original
        // is kept apart for the comparison.
        t.setup(plane.data(), plane.data(), 64, 64, c.levels, c.kind, c.taps);
        t.forward(1);
        EXPECT_EQ(t.state, 1);
        // Orthonormal: the coefficients carry the plane's energy.
        EXPECT_NEAR(energy(t.coefficients(), 64 * 64), energy(original.data(), original.size()), 1e-2)
            << c.kind << " " << c.taps;
        t.inverse();
        EXPECT_EQ(t.state, -1);
        double worst = 0.0;
        for (size_t i = 0; i < plane.size(); ++i)
            worst = std::max(worst, double(std::fabs(plane[i] - original[i])));
        EXPECT_LT(worst, 1e-5) << c.kind << " " << c.taps << " " << c.levels;
    }

    // A flat field has no detail: every detail coefficient is zero.
    std::vector<float> flat(64 * 64, 0.5f);
    WaveletTransform2D t;
    t.setup(flat.data(), flat.data(), 64, 64, 2, 0, 4);
    t.forward(1);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
        {
            // Two levels leave the smooth part in the upper left 64 / 4 = 16 rows and columns; all
            // the rest is detail.
            if (r >= 16 || c >= 16)
            {
                ASSERT_NEAR(t.coefficients()[r * 64 + c], 0.0f, 1e-5f) << r << " " << c;
            }
        }
}

TEST(WaveletTransform2D, MedianSelection)
{
    std::vector<float> four = {4.0f, 1.0f, 3.0f, 2.0f};
    // Of an even number of values the lower middle one is taken: 1, 2, 3, 4 gives 2, not 2.5. An
    // empty list gives 0.
    EXPECT_EQ(selectMedian(four), 2.0f);
    std::vector<float> one = {7.0f};
    EXPECT_EQ(selectMedian(one), 7.0f);
    std::vector<float> none;
    EXPECT_EQ(selectMedian(none), 0.0f);
}

TEST(WaveletTransform2D, CoefficientStatistics)
{
    std::vector<float> zeros(128 * 128, 0.0f);
    WaveletTransform2D t;
    t.setup(zeros.data(), zeros.data(), 128, 128, 2, 0, 4);
    t.forward(1);
    std::vector<float> values;
    int count = 0;
    EXPECT_EQ(t.coefficientStatistics(values, count), 10);
    EXPECT_EQ(count, 10);
    for (float v : values)
        EXPECT_EQ(v, 0.0f);

    // Diagonal bands of magnitude 1 with one outlier: the median ignores it.
    float* s = t.coefficients();
    for (int r = 32; r < 128; ++r)
        for (int c = 32; c < 128; ++c)
            if ((r < 64) == (c < 64))
                s[r * 128 + c] = ((r + c) % 2) ? 1.0f : -1.0f;
    s[100 * 128 + 100] = 100.0f;
    t.coefficientStatistics(values, count);
    // The noise estimate is the median magnitude divided by 0.6745, the median magnitude of a
    // standard normal variable. Magnitude 1 gives about 1.4826, and the single 100 among 4096
    // values does not move the median.
    EXPECT_NEAR(values[3], 1.0f / 0.6745f, 1e-5f);  // level 1
    EXPECT_NEAR(values[4], 1.0f / 0.6745f, 1e-5f);  // level 2
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 0.0f);  // no horizontal or vertical detail

    // Inter-scale products: 64 x 64 of the finest band against the next.
    std::vector<float> products;
    ASSERT_TRUE(t.interScaleProducts(products, 3));
    EXPECT_EQ(products.size(), size_t(64 * 64));
    // Index 4 is the diagonal band of level 2, the coarsest here, so there is no next band to
    // multiply it by.
    EXPECT_FALSE(t.interScaleProducts(products, 4));
    EXPECT_GT(t.meanBandMaximum(products, 3), 0.0f);
    // Only the two ones lie below 5 and they do not deviate from each other; counting the 9 would
    // give more than 0.
    EXPECT_EQ(WaveletTransform2D::deviationBelow({1.0f, 1.0f, 9.0f}, 5.0f), 0.0f);
}

// The separable transform taken literally: every row, then every column
// copied out, stepped and copied back, level after level.
void plainTransform(std::vector<float>& square, int columns, int rows, int direction, int levels)
{
    // One element more than the longer side, because daub4Step leaves index 0 unused.
    std::vector<float> line(size_t(std::max(columns, rows)) + 1);
    // Transforms the upper left nx by ny part only. The stride stays at columns, however small
    // that part gets.
    auto pass = [&](int nx, int ny) {
        for (int r = 0; r < ny; ++r)
        {
            std::copy(square.begin() + r * columns, square.begin() + r * columns + nx, line.begin() + 1);
            daub4Step(line.data(), nx, direction);
            std::copy(line.begin() + 1, line.begin() + 1 + nx, square.begin() + r * columns);
        }
        for (int c = 0; c < nx; ++c)
        {
            for (int r = 0; r < ny; ++r)
                line[size_t(r) + 1] = square[size_t(r * columns + c)];
            daub4Step(line.data(), ny, direction);
            for (int r = 0; r < ny; ++r)
                square[size_t(r * columns + c)] = line[size_t(r) + 1];
        }
    };
    // The forward direction starts at full size and halves after each pass: 40 x 32, 20 x 16, 10 x
    // 8 for three levels. The inverse starts from 5 x 4 and doubles before each pass, so it visits
    // the same sizes in reverse.
    int nx = direction >= 0 ? columns : columns >> levels;
    int ny = direction >= 0 ? rows : rows >> levels;
    for (int l = 0; l < levels; ++l)
    {
        if (direction < 0)
        {
            nx *= 2;
            ny *= 2;
        }
        pass(nx, ny);
        if (direction >= 0)
        {
            nx /= 2;
            ny /= 2;
        }
    }
}

TEST(WaveletTransform2D, MultiLevelTransformIsTheLiteralSeparableOne)
{
    // 40 columns (not a multiple of the column blocks) by 32 rows, the lower
    // rows zero as the padding of a square is.
    int const columns = 40, rows = 32;
    for (int direction : {1, -1})
    {
        std::vector<float> square = randomPlane(columns, rows, 3);
        // Rows 20 to 31 become 0. In the inverse direction the random values simply serve as
        // coefficients.
        std::fill(square.begin() + 20 * columns, square.end(), 0.0f);
        std::vector<float> expected = square;
        plainTransform(expected, columns, rows, direction, 3);
        waveletTransform2D(square.data(), columns, rows, direction, daub4Step, 3);
        for (size_t i = 0; i < square.size(); ++i)
            ASSERT_FLOAT_EQ(square[i], expected[i]) << direction << " " << i;
    }
}

}  // namespace
