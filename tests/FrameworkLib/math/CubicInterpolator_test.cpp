#include "CubicInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float const kX[7] = {0.0f, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
float const kY[7] = {0.0f, 0.0f, 0.2f, 0.4f, 1.0f, -1.0f, 0.5f};
}  // namespace

TEST(CubicInterpolator, SlopesAreFlattenedAtSignChanges)
{
    CubicInterpolator<float> curve;
    for (int i = 0; i < 7; ++i)
        curve.addPoint(kY[i], kX[i]);
    curve.computeSlopes();
    EXPECT_FALSE(curve.slopesOutdated);
    float const slopes[7] = {0.0f, 0.0f, 1.5f, 2.0f, 0.0f, -1.25f, 0.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(curve.points[size_t(i)].slope, slopes[i], 1e-5f) << i;
    struct
    {
        float x, y;
    } const values[] = {{0.15f, 0.08125f}, {0.5f, 0.75f}, {0.7f, 0.03125f}, {0.9f, -0.28125f}, {-1.0f, 0.0f}, {2.0f, 0.5f}};
    for (auto const& v : values)
        EXPECT_NEAR(curve.evaluate(v.x), v.y, 1e-5f) << v.x;
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(curve.evaluate(kX[i]), kY[i], 1e-6f);
    EXPECT_EQ(curve.evaluate(std::nanf("")), 0.5f);

    // A sampled table read linearly stays close to the curve.
    std::vector<float> table(65537);
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = curve.evaluate(float(k) / 65536.0f);
    float worst = 0.0f;
    for (int k = 0; k < 10000; ++k)
    {
        float const x = float(k) / 10000.0f;
        float const p = x * 65536.0f;
        size_t const i = size_t(p);
        float const linear = table[i] + (p - float(i)) * (table[i + 1] - table[i]);
        worst = std::max(worst, std::fabs(linear - curve.evaluate(x)));
    }
    EXPECT_LE(worst, 0.001f);
}

TEST(CubicInterpolator, ZeroSlopesEaseAndVectorsFollowEachComponent)
{
    CubicInterpolator<float> eased;
    eased.addPoint(1.0f, 0.0f);
    eased.addPoint(3.0f, 2.0f);
    EXPECT_FLOAT_EQ(eased.evaluate(1.0f), 2.0f);

    CubicInterpolator<FloatVector3> vector;
    CubicInterpolator<float> reversed;
    for (int i = 0; i < 7; ++i)
    {
        vector.addPoint(FloatVector3{kY[i], -kY[i], 2.0f}, kX[i]);
        reversed.addPoint(-kY[i], kX[i]);
    }
    vector.computeSlopes();
    reversed.computeSlopes();
    FloatVector3 const v = vector.evaluate(0.9f);
    EXPECT_NEAR(v.first, -0.28125f, 1e-5f);
    EXPECT_FLOAT_EQ(v.second, reversed.evaluate(0.9f));
    EXPECT_FLOAT_EQ(v.third, 2.0f);

    // Coincident points and a curve without points stay finite.
    CubicInterpolator<float> coincident;
    coincident.addPoint(0.0f, 0.5f);
    coincident.addPoint(1.0f, 0.5f);
    coincident.computeSlopes();
    EXPECT_TRUE(std::isfinite(coincident.evaluate(0.5f)));
    EXPECT_EQ(CubicInterpolator<float>().evaluate(0.3f), 0.0f);
}
