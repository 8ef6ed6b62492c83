/*
 * Checks the routines that work on rows of separate red, green and blue floats, and the test for
 * whether one buffer's memory lies inside another's. The row routines get a pixel count and may
 * run in place, so the tests call them with single pixels, whole rows and outputs equal to inputs.
 * Short cases are compared with hand-worked values, and the long row is compared with the same
 * pixels processed one at a time.
 */
#include "FilmSimulatorPixelRows.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using FilmSimulatorUtils::applyClippedColourMatrix;
using FilmSimulatorUtils::containsMemoryOf;
using FilmSimulatorUtils::scaleSaturationRows;

namespace
{

// Leaves colours unchanged, so that results show only the clipping or saturation step.
float const kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
std::vector<float> const kNoTable;

}  // namespace

TEST(FilmSimulatorPixelRows, ContainsMemoryOfUsesRealByteExtents)
{
    PixelOrganization const rgb(ColorModelRGB, 3, false);
    BFImageBuffer whole(rgb, IntRect(0, 0, 10, 8), 4);
    BFImageBuffer const view(whole, IntRect(2, 3, 7, 8));
    BFImageBuffer const separate(rgb, IntRect(0, 0, 10, 8), 4);
    EXPECT_TRUE(containsMemoryOf(whole, view));
    EXPECT_TRUE(containsMemoryOf(whole, whole));
    // Containment has a direction: the view lies inside the whole, not the other way round.
    EXPECT_FALSE(containsMemoryOf(view, whole));
    EXPECT_FALSE(containsMemoryOf(whole, separate));

    // Two windows onto one allocation: the second starts inside the first
    // but runs past its end. Counting width x height as bytes would call it
    // contained.
    std::vector<float> memory(1000, 0.0f);
    // Four by four RGB pixels take 48 floats. The second window starts at float 40 and ends at 88,
    // past the first one's end at 48; the third starts exactly at 48 and shares nothing.
    BFImageBuffer const first(memory.data(), IntRect(0, 0, 4, 4), 0, 4, rgb);
    BFImageBuffer const overlapping(memory.data() + 40, IntRect(0, 0, 4, 4), 0, 4, rgb);
    BFImageBuffer const adjacent(memory.data() + 48, IntRect(0, 0, 4, 4), 0, 4, rgb);
    EXPECT_FALSE(containsMemoryOf(first, overlapping));
    EXPECT_FALSE(containsMemoryOf(first, adjacent));
}

TEST(FilmSimulatorPixelRows, SaturationKeepsChannelsInRange)
{
    struct Case
    {
        float in[3];
        float factor;
        float out[3];
    };
    // Saturation scales the distance of each channel from the mean, 0.6 for the first colour.
    // Factor 2 would take red to 1.2, so the factor is cut to (1 - 0.6) / (0.9 - 0.6) = 1.333 for
    // all channels, giving 1, 0.467 and 0.333. Cutting red alone would shift the hue. Factor 0
    // leaves the mean, and grey never changes.
    Case const cases[] = {
        {{0.9f, 0.5f, 0.4f}, 2.0f, {1.0f, 0.4666667f, 0.3333333f}},
        {{0.3f, 0.3f, 0.3f}, 3.0f, {0.3f, 0.3f, 0.3f}},
        {{0.9f, 0.5f, 0.4f}, 1.0000001f, {0.9f, 0.5f, 0.4f}},
        {{0.9f, 0.5f, 0.4f}, 0.0f, {0.6f, 0.6f, 0.6f}},
    };
    for (Case const& c : cases)
    {
        float r = c.in[0], g = c.in[1], b = c.in[2];
        // The routine overwrites its inputs, hence the fresh copies for each case.
        scaleSaturationRows(&r, &g, &b, 1, kNoTable, kIdentity, c.factor, 0.0f);
        EXPECT_NEAR(r, c.out[0], 1e-6f) << c.factor;
        EXPECT_NEAR(g, c.out[1], 1e-6f) << c.factor;
        EXPECT_NEAR(b, c.out[2], 1e-6f) << c.factor;
    }
}

TEST(FilmSimulatorPixelRows, ClippedMatrixKeepsHighlightBrightness)
{
    float const clip[3] = {1.0f, 1.0f, 1.0f};
    float r[2] = {2.0f, 0.2f};
    float g[2] = {0.5f, 0.4f};
    float b[2] = {0.5f, 0.6f};
    // In place.
    applyClippedColourMatrix(r, g, b, 2, clip, kIdentity, r, g, b);
    // The ratio of weighted brightness before and after clipping red from 2 to 1: 0.95 / 0.65 =
    // 1.46. Multiplying by it restores the brightness lost, so outputs may exceed the clip level.
    float const s = (0.3f * 2.0f + 0.6f * 0.5f + 0.1f * 0.5f) / (0.3f * 1.0f + 0.6f * 0.5f + 0.1f * 0.5f);
    EXPECT_NEAR(r[0], 1.0f * s, 1e-6f);
    EXPECT_NEAR(g[0], 0.5f * s, 1e-6f);
    EXPECT_NEAR(b[0], 0.5f * s, 1e-6f);
    // Below the clip levels the matrix alone applies.
    EXPECT_EQ(r[1], 0.2f);
    EXPECT_EQ(g[1], 0.4f);
    EXPECT_EQ(b[1], 0.6f);
}

TEST(FilmSimulatorPixelRows, ClippedMatrixMakesNegativesZeroAndNeverDividesByZero)
{
    float const clip[3] = {0.5f, 0.5f, 0.5f};
    // Turns every positive channel negative, so the whole output is cut to zero and has no
    // brightness left to divide by.
    float const negate[9] = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
    float r = 0.8f, g = 0.2f, b = 0.2f;
    // Start values of -1 show that the zeros were really written.
    float outR = -1, outG = -1, outB = -1;
    applyClippedColourMatrix(&r, &g, &b, 1, clip, negate, &outR, &outG, &outB);
    EXPECT_EQ(outR, 0.0f);
    EXPECT_EQ(outG, 0.0f);
    EXPECT_EQ(outB, 0.0f);
    // A count of zero must be accepted; here it only has to return.
    applyClippedColourMatrix(&r, &g, &b, 0, clip, negate, &outR, &outG, &outB);
}

TEST(FilmSimulatorPixelRows, WholeRowsMatchPixelByPixel)
{
    // Rows go four pixels at a time where they can; single pixels never do.
    int const n = 37;
    std::vector<float> r(n), g(n), b(n);
    for (int i = 0; i < n; ++i)
    {
        r[size_t(i)] = float((i * 7) % 13) / 9.0f;
        g[size_t(i)] = float((i * 5) % 11) / 8.0f;
        b[size_t(i)] = float((i * 3) % 7) / 5.0f;
    }
    // A NaN inside a group of four must not spread to its neighbours.
    r[4] = std::nanf("");
    g[9] = g[10] = b[9] = r[9];  // grey pixels
    float const clip[3] = {0.9f, 0.8f, 1.0f};
    float const matrix[9] = {1.2f, -0.1f, -0.1f, -0.05f, 1.1f, -0.05f, 0.0f, -0.2f, 1.2f};

    std::vector<float> R(n), G(n), B(n);
    applyClippedColourMatrix(r.data(), g.data(), b.data(), n, clip, matrix, R.data(), G.data(), B.data());
    // Copies, because saturation works in place and the original rows are still needed for the
    // single-pixel runs below.
    std::vector<float> sr = r, sg = g, sb = b;
    scaleSaturationRows(sr.data(), sg.data(), sb.data(), n, kNoTable, kIdentity, 1.7f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        float pr = 0, pg = 0, pb = 0;
        applyClippedColourMatrix(&r[size_t(i)], &g[size_t(i)], &b[size_t(i)], 1, clip, matrix, &pr, &pg, &pb);
        // NaN never equals itself, so it is matched with isnan first and the values are compared
        // only when they are numbers. That comparison is exact: grouping may not change even the
        // last bit.
        EXPECT_EQ(std::isnan(pr), std::isnan(R[size_t(i)])) << i;
        if (!std::isnan(pr))
        {
            EXPECT_EQ(pr, R[size_t(i)]) << i;
            EXPECT_EQ(pg, G[size_t(i)]) << i;
            EXPECT_EQ(pb, B[size_t(i)]) << i;
        }
        float qr = r[size_t(i)], qg = g[size_t(i)], qb = b[size_t(i)];
        scaleSaturationRows(&qr, &qg, &qb, 1, kNoTable, kIdentity, 1.7f, 0.0f);
        EXPECT_EQ(std::isnan(qr), std::isnan(sr[size_t(i)])) << i;
        if (!std::isnan(qr))
        {
            EXPECT_EQ(qr, sr[size_t(i)]) << i;
            EXPECT_EQ(qg, sg[size_t(i)]) << i;
            EXPECT_EQ(qb, sb[size_t(i)]) << i;
        }
    }

    // In place gives the same as into separate rows.
    applyClippedColourMatrix(r.data(), g.data(), b.data(), n, clip, matrix, r.data(), g.data(), b.data());
    for (int i = 0; i < n; ++i)
    {
        if (std::isnan(R[size_t(i)]))
            continue;
        EXPECT_EQ(r[size_t(i)], R[size_t(i)]) << i;
        EXPECT_EQ(b[size_t(i)], B[size_t(i)]) << i;
    }
}
