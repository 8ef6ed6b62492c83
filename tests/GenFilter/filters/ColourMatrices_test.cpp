// Temperature, tint and vibrance matrices and the tone-table matrix step.
#include "ColourMatrices.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Matrix = std::vector<float>;
// Nine values, row by row.
Matrix const kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Starts from an empty vector, so temperatureTintMatrix has to give it its nine entries.
Matrix at(float temperature, float tint)
{
    Matrix m;
    temperatureTintMatrix(m, temperature, tint);
    return m;
}

// The expected matrix halfway between two grid points, where each entry is interpolated linearly.
Matrix mean(Matrix const& a, Matrix const& b)
{
    Matrix m(9);
    for (size_t i = 0; i < 9; ++i)
        m[i] = (a[i] + b[i]) / 2.0f;
    return m;
}

// The size is checked first so that the loop cannot read past a short matrix. The assertion leaves
// only this helper, and the calling test goes on.
void expectNear(Matrix const& a, Matrix const& b, char const* what)
{
    ASSERT_EQ(a.size(), size_t(9)) << what;
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6f) << what << " " << i;
}

TEST(ColourMatrices, TemperatureTintGrid)
{
    Matrix const warm = {0.943600f, 0.002675f, 0.005041f, -0.007777f, 0.920358f, -0.017148f,
                         -0.008024f, -0.007878f, 0.960261f};
    Matrix const warmMagenta = {0.924122f, -0.020445f, 0.000890f, -0.014212f, 0.905768f, -0.006181f,
                                -0.002935f, -0.004765f, 0.971874f};
    expectNear(at(0, 0), kIdentity, "neutral");
    expectNear(at(100, 0), warm, "warm");
    // 50 lies halfway between the grid points 0 and 100, so the first entry becomes (1 + 0.9436) /
    // 2 = 0.9718.
    expectNear(at(50, 0), mean(kIdentity, warm), "half warm");
    expectNear(at(-200, 0), at(-100, 0), "held to the grid");
    expectNear(at(100, 50), mean(warm, warmMagenta), "warm, half magenta");
    expectNear(at(100, 150), warmMagenta, "tint held to the grid");
    // One NaN gives the identity as a whole; the tint of 10 is dropped with it.
    expectNear(at(std::numeric_limits<float>::quiet_NaN(), 10), kIdentity, "no number");

    // The cool-magenta corner continues its edges and keeps the blue channel.
    Matrix const corner = at(-100, 100);
    Matrix const cool = at(-100, 0);
    Matrix const magenta = at(0, 100);
    // The corner is the sum of what both edges change: cool plus magenta, less the identity that
    // is contained in each of them.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(corner[i], cool[i] + magenta[i] - kIdentity[i], 1e-6f) << i;
    EXPECT_GT(corner[8], 0.95f);

    // applyTemperatureTint: the correction on the left.
    Matrix const white = {2, 0, 0, 0, 1, 0, 0, 0, 0.5f};
    // Three entries on purpose: the call has to resize the result to nine.
    Matrix result(3, 0.0f);
    applyTemperatureTint(white, result, 100, 0);
    ASSERT_EQ(result.size(), size_t(9));
    // With the correction on the left, the diagonal of white scales the columns of warm, so row 0
    // is multiplied by 2, 1 and 0.5. In the other order the whole row would be multiplied by 2.
    EXPECT_NEAR(result[0], warm[0] * 2, 1e-6f);
    EXPECT_NEAR(result[1], warm[1] * 1, 1e-6f);
    EXPECT_NEAR(result[2], warm[2] * 0.5f, 1e-6f);
    Matrix unchanged = {7};
    // An input that does not have nine entries is refused, and the result keeps its old size and
    // content.
    applyTemperatureTint({1, 2}, unchanged, 10, 10);
    EXPECT_EQ(unchanged, Matrix{7});
}

TEST(ColourMatrices, VibranceAndInterpolation)
{
    Matrix const positive = {0.982936f, -0.086052f, 0.006068f, -0.008757f, 0.897664f, 0.009020f,
                             0.019322f, -0.046465f, 0.930682f};
    Matrix m;
    vibranceMatrix(m, 0.0f);
    expectNear(m, kIdentity, "no vibrance");
    vibranceMatrix(m, 0.5f);
    expectNear(m, mean(kIdentity, positive), "half");
    Matrix one;
    vibranceMatrix(one, 1.0f);
    // Strengths above 1 give the matrix of strength 1 instead of extrapolating.
    vibranceMatrix(m, 2.0f);
    expectNear(m, one, "held to 1");

    Matrix r = {5};
    // The second matrix is too short, so r is not touched.
    interpolateMatrix3x3(kIdentity, {1, 2}, r, 0, 1, 0.5f);
    EXPECT_EQ(r, Matrix{5});
    Matrix copy;
    copyMatrix3x3(positive, copy);
    EXPECT_EQ(copy, positive);
    // The refused copy leaves the matrix from the copy before it.
    copyMatrix3x3({1, 2, 3}, copy);
    EXPECT_EQ(copy, positive);
}

// A single pixel at (3, 4) instead of the origin, so that code which ignores the area's offset
// would address the wrong place.
BFImageBufferPtr pixel(float r, float g, float b)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(3, 4, 4, 5), 4);
    float* p = TypedSample<float>(*image, 3, 4, 0);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    return image;
}

TEST(ColourMatrices, ToneTableAndClippedMatrix)
{
    // Entry k holds k, so this table changes no value between 0 and 1, and the differences in the
    // cases come from clipping and range limits.
    std::vector<int> table(65536);
    for (int k = 0; k < 65536; ++k)
        table[size_t(k)] = k;
    struct Case
    {
        char const* what;
        float in[3];
        Matrix clip;
        float out[3];
    };
    // In the clipped case the pixel (0.25, 0.4, 0.75) is multiplied by Yu / Yc = 0.45 / 0.39 =
    // 1.1538 to give back the lost brightness: 0.2885, 0.4615 and 0.8654.
    Case const cases[] = {
        {"unclipped", {0.25f, 0.5f, 0.75f}, {1, 1, 1}, {0.25f, 0.5f, 0.75f}},
        // Green clipped to 0.4: Yc 0.39, Yu 0.45.
        {"clipped", {0.25f, 0.5f, 0.75f}, {1, 0.4f, 1}, {0.2885f, 0.4615f, 0.8654f}},
        // Above the table: read at its last entry, never past it.
        {"above 1", {1.5f, 0.5f, -0.2f}, {2, 2, 2}, {1.0f, 0.5f, 0.0f}},
        {"no number", {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f}, {1, 1, 1}, {0.0f, 0.5f, 0.5f}},
    };
    for (Case const& c : cases)
    {
        auto image = pixel(c.in[0], c.in[1], c.in[2]);
        applyToneTableAndMatrix(*image, kIdentity, c.clip, table, false);
        float const* p = TypedSample<float>(*image, 3, 4, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.out[i], 1e-4f) << c.what << " " << i;
    }

    // A table that halves; tableOnly skips the matrix.
    std::vector<int> half(65536);
    // Full scale reads 65535 / 2 = 32767, which is 0.49999 of 65535. The zero matrix in the call
    // below would turn the pixel black if it were applied.
    for (int k = 0; k < 65536; ++k)
        half[size_t(k)] = k / 2;
    auto image = pixel(1.0f, 0.5f, 0.0f);
    applyToneTableAndMatrix(*image, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1}, half, true);
    EXPECT_NEAR(TypedSample<float>(*image, 3, 4, 0)[0], 0.5f, 1e-4f);

    // Negative results become 0; the restore leaves a black result black.
    image = pixel(0.5f, 2.0f, 0.5f);
    // Each row yields minus the green, so all three channels are negative and become 0. The
    // clipped brightness is then 0 as well, and dividing by it would give NaN, which the
    // comparison would catch.
    applyMatrixWithHighlightRestore(*image, {0, -1, 0, 0, -1, 0, 0, -1, 0}, {1, 1, 1});
    EXPECT_EQ(TypedSample<float>(*image, 3, 4, 0)[1], 0.0f);

    // Refusals leave the pixel alone.
    image = pixel(0.25f, 0.5f, 0.75f);
    // In turn: a clip of two entries, a matrix of three, a table of 100 and a matrix of one.
    applyToneTableAndMatrix(*image, kIdentity, {1, 1}, table, false);
    applyToneTableAndMatrix(*image, {1, 0, 0}, {1, 1, 1}, table, false);
    applyToneTableAndMatrix(*image, kIdentity, {1, 1, 1}, std::vector<int>(100), false);
    applyMatrixWithHighlightRestore(*image, {2}, {1, 1, 1});
    EXPECT_EQ(TypedSample<float>(*image, 3, 4, 0)[2], 0.75f);
}

}  // namespace
