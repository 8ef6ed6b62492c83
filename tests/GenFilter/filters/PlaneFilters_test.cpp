#include "PlaneFilters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "AbortAtPoll.h"
#include "ChromaBlendWeights.h"
#include "RenderAbortException.h"

TEST(PlaneFilters, RowEdgesKeepTheParityOfTheTaps)
{
    std::vector<float> const row = {1.0f, 10.0f, 100.0f, 1000.0f};  // a, b, c, d
    std::vector<float> out(4, -1.0f);
    FilterRows(row, out, 4, 1, {-0.25f, 0.5f, -0.25f}, 1);
    EXPECT_FLOAT_EQ(out[0], -10.0f / 4);                       // -b/4
    EXPECT_FLOAT_EQ(out[1], -1.0f / 4 + 10.0f / 2 - 100.0f / 4);  // -a/4 + b/2 - c/4
    EXPECT_FLOAT_EQ(out[3], -100.0f / 4);                       // -c/4

    // Five taps: at x = 0 and at x = 1 taps 2..4 are used.
    std::vector<float> const five = {1, 2, 4, 8, 16, 32, 64};
    std::vector<float> const t = {1, 10, 100, 1000, 10000};
    std::vector<float> o(7, -1.0f);
    FilterRows(five, o, 7, 1, t, 2);
    EXPECT_FLOAT_EQ(o[0], 100 * 1 + 1000 * 2 + 10000 * 4);
    EXPECT_FLOAT_EQ(o[1], 100 * 2 + 1000 * 4 + 10000 * 8);

    // Eleven taps need eleven samples; ten are copied.
    std::vector<float> ten(10, 3.0f);
    std::vector<float> copy(10, 0.0f);
    FilterRows(ten, copy, 10, 1, std::vector<float>(11, 1.0f), 5);
    EXPECT_EQ(copy, ten);
    // No taps: copied.
    FilterRows(ten, copy, 10, 1, {}, 2);
    EXPECT_EQ(copy, ten);
}

TEST(PlaneFilters, ColumnsAndTwoDimensionalKernel)
{
    // A column (a, b, c, d) as a 1 x 4 plane filtered down the column.
    std::vector<float> const column = {1.0f, 10.0f, 100.0f, 1000.0f};
    std::vector<float> out(4, -1.0f);
    FilterColumns(column, out, 1, 4, {-0.25f, 0.5f, -0.25f}, 1);
    EXPECT_FLOAT_EQ(out[0], -2.5f);
    EXPECT_FLOAT_EQ(out[3], -25.0f);

    // A 5 x 5 kernel on ones: the corner sums the kernel's lower-right 3 x 3.
    std::vector<float> kernel(25);
    for (int i = 0; i < 25; ++i)
        kernel[size_t(i)] = float(i + 1);
    std::vector<float> const ones(8 * 6, 1.0f);
    std::vector<float> conv(8 * 6, 0.0f);
    ConvolveKernel2D(ones, conv, 8, 6, kernel, 2, 2);
    float corner = 0;
    for (int r = 2; r < 5; ++r)
        for (int c = 2; c < 5; ++c)
            corner += kernel[size_t(r * 5 + c)];
    EXPECT_FLOAT_EQ(conv[0], corner);
    EXPECT_FLOAT_EQ(conv[size_t(2 * 8 + 3)], 325.0f);  // interior: the whole kernel
}

TEST(ChromaBlendWeights, EdgesAndStripes)
{
    // Too narrow for any weight: one half everywhere.
    {
        int const w = 6, h = 100;
        std::vector<float> M(size_t(w * h), 5.0f), C(size_t(w * h), 1.0f), E(size_t(w * h), -1.0f);
        ASSERT_TRUE(ComputeChromaBlendWeights(M, C, C, w, h, E));
        for (float e : E)
            EXPECT_EQ(e, 0.5f);
    }
    // 7 x 7: only the centre is computed.
    {
        int const w = 7, h = 7;
        std::vector<float> M(49), C2h(49), C2v(49, 0.0f), E(49, -1.0f);
        for (int i = 0; i < 49; ++i)
        {
            M[size_t(i)] = float((i % 7) / 2 % 2 ? 1000 : 0);  // vertical stripes two wide
            C2h[size_t(i)] = float(i);
        }
        ASSERT_TRUE(ComputeChromaBlendWeights(M, C2h, C2v, w, h, E));
        for (int i = 0; i < 49; ++i)
        {
            if (i != 24)
            {
                EXPECT_EQ(E[size_t(i)], 0.5f) << i;
            }
        }
        // Stripes down the columns: the row direction disagrees, the column
        // estimate is trusted.
        EXPECT_LT(E[24], 0.01f);
    }
    // Stripes one pixel wide: both discrepancies vanish, one half.
    {
        int const w = 9, h = 9;
        std::vector<float> M(81), C2h(81), C2v(81), E(81, -1.0f);
        for (int i = 0; i < 81; ++i)
        {
            M[size_t(i)] = float((i % 9) % 2 ? 1000 : 0);
            C2h[size_t(i)] = float(i % 7);
            C2v[size_t(i)] = float(i % 5);
        }
        ASSERT_TRUE(ComputeChromaBlendWeights(M, C2h, C2v, w, h, E));
        EXPECT_EQ(E[size_t(4 * 9 + 4)], 0.5f);
    }
    // Planes smaller than the block are refused.
    std::vector<float> small(10), E(49, -1.0f);
    EXPECT_FALSE(ComputeChromaBlendWeights(small, small, small, 7, 7, E));
    EXPECT_EQ(E[0], -1.0f);
}

TEST(ChromaBlendWeights, ArrayFormChecksForAbortOnceItHasItsPlanes)
{
    int const w = 9, h = 9;
    std::vector<float> M(81, 3.0f), C(81, 1.0f), E(81, -1.0f);
    AbortAtPoll first(1);
    EXPECT_THROW(ComputeChromaBlendWeights(M.data(), C.data(), C.data(), w, h, E.data(), first), RenderAbortException);
    EXPECT_EQ(first.polls, 1);
    for (float e : E)
        EXPECT_EQ(e, -1.0f);
    // The four checkpoints pass: the result is the vector form's.
    AbortAtPoll late(5);
    std::vector<float> fromVectors(81, -1.0f);
    ASSERT_TRUE(ComputeChromaBlendWeights(M.data(), C.data(), C.data(), w, h, E.data(), late));
    ASSERT_TRUE(ComputeChromaBlendWeights(M, C, C, w, h, fromVectors));
    EXPECT_EQ(late.polls, 4);
    EXPECT_EQ(E, fromVectors);
}

TEST(ChromaBlendWeights, FixedPointTwin)
{
    auto run = [](int w, int h, auto mosaic, auto c2h, auto c2v) {
        std::vector<int32_t> M(size_t(w * h)), H(size_t(w * h)), V(size_t(w * h)), E(size_t(w * h), -1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                M[size_t(y * w + x)] = mosaic(x, y);
                H[size_t(y * w + x)] = c2h(x, y);
                V[size_t(y * w + x)] = c2v(x, y);
            }
        EXPECT_TRUE(ComputeChromaBlendWeightsFixed(M.data(), H.data(), V.data(), w, h, E.data()));
        return E;
    };
    auto zero = [](int, int) { return 0; };
    // Too narrow, and flat: one half (5000) everywhere.
    for (int32_t e : run(6, 40, [](int x, int) { return x * 100; }, zero, zero))
        EXPECT_EQ(e, 5000);
    for (int32_t e : run(12, 12, [](int, int) { return 20000; }, [](int, int) { return 300; }, zero))
        EXPECT_EQ(e, 5000);
    // Vertical stripes two wide: no vertical discrepancy, so wd =
    // (discH + 1) 10000 / (discH + 2) = 9999 for any large discH, and with
    // no chroma the variance cue sits at 5000 and cannot win: E = 1.
    std::vector<int32_t> const stripes = run(7, 7, [](int x, int) { return x / 2 % 2 ? 1000 : 0; }, zero, zero);
    EXPECT_EQ(stripes[24], 1);

    // On the same 16-bit data the two forms agree to the fixed form's unit,
    // except where the two cues come so close that the choice between them
    // tips: a smooth field with texture, compared pixel by pixel.
    int const w = 40, h = 40;
    std::vector<float> Mf(size_t(w * h)), Hf(size_t(w * h)), Vf(size_t(w * h)), Ef(size_t(w * h));
    auto m = [](int x, int y) { return 20000 + 37 * x + 23 * y + ((x * 7 + y * 13) % 11) * 90; };
    auto ch = [](int x, int y) { return (x * 5 + y * 3) % 17 * 40 - 300; };
    auto cv = [](int x, int y) { return (x * 3 + y * 11) % 13 * 50 - 250; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            Mf[size_t(y * w + x)] = float(m(x, y));
            Hf[size_t(y * w + x)] = float(ch(x, y));
            Vf[size_t(y * w + x)] = float(cv(x, y));
        }
    ASSERT_TRUE(ComputeChromaBlendWeights(Mf, Hf, Vf, w, h, Ef));
    std::vector<int32_t> const Ei = run(w, h, m, ch, cv);
    int close = 0;
    for (size_t i = 0; i < Ef.size(); ++i)
        if (std::fabs(Ef[i] - Ei[i] / 10000.0f) <= 0.0005f)
            ++close;
    EXPECT_GE(close, int(Ef.size()) * 98 / 100);
}

TEST(PlaneFilters, IntegralImageAndBoxMeans)
{
    std::vector<double> table;
    BuildIntegralImage(std::vector<float>(300, 1.0f), 3, 100, table, 0);
    EXPECT_TRUE(table.empty());  // too small: untouched
    BuildIntegralImage(std::vector<float>(16, 1.0f), 4, 4, table, 0);
    ASSERT_EQ(table.size(), 16u);
    EXPECT_EQ(table[15], 16.0);
    EXPECT_EQ(table[5], 4.0);
    BuildIntegralImage(std::vector<float>(16, 2.0f), 4, 4, table, 2);
    EXPECT_EQ(table[15], 64.0);

    // Radius 2: a 6 x 6 plane has one position, 7 x 7 four.
    for (int n : {6, 7})
    {
        std::vector<float> ones(size_t(n * n), 1.0f), means(size_t(n * n), -1.0f);
        BuildIntegralImage(ones, n, n, table, 0);
        BoxMeanFromIntegral(table, n, n, means, 2);
        int written = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (means[size_t(y * n + x)] != -1.0f)
                {
                    ++written;
                    EXPECT_EQ(means[size_t(y * n + x)], 1.0f);
                    EXPECT_TRUE(x >= 3 && x <= n - 3 && y >= 3 && y <= n - 3) << x << "," << y;
                }
        EXPECT_EQ(written, n == 6 ? 1 : 4);
    }

    // Over a whole 2000 x 2000 plane of 3.3 the table's far corner holds
    // 1.3e7: a float table there is spaced 1 apart, so a 25-sample box sum
    // taken as the difference of four entries could be off by several units
    // (a mean off by 10 % and more). The double table keeps it exact to a
    // float's rounding of 3.3.
    int const n = 2000;
    std::vector<float> plane(size_t(n) * n, 3.3f), means(size_t(n) * n, 0.0f);
    BuildIntegralImage(plane, n, n, table, 0);
    BoxMeanFromIntegral(table, n, n, means, 2);
    EXPECT_NEAR(means[size_t(1990) * n + 1990], 3.3f, 1e-5f);
}
