/*
 * Checks the white balance matrix and white point computed for a colour space and a temperature,
 * against reference numbers with small tolerances.
 */
#include "FilmSimulatorWhiteBalance.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FilmSimulatorWhiteBalance, LinearProPhotoDiagonalFollowsTemperature)
{
    struct Case
    {
        float temperature;
        float diagonal[3];
        float tolerance;  // relative
    };
    Case const cases[] = {
        {5000.0f, {1.036f, 1.056f, 0.998f}, 0.003f},
        {8000.0f, {1.713f, 1.574f, 0.987f}, 0.003f},
        {3000.0f, {1.016f, 1.296f, 2.531f}, 0.01f},
    };
    for (Case const& c : cases)
    {
        std::vector<float> matrix;
        std::vector<float> white;
        FilmSimulatorUtils::whiteBalanceMatrix(1103, matrix, white, c.temperature, 0.0f);
        // These stop the test before the loop could index past the end of a short vector.
        ASSERT_EQ(matrix.size(), 9u);
        ASSERT_EQ(white.size(), 3u);
        // In a 3 by 3 matrix stored as nine values, the diagonal sits at 0, 4 and 8. The tolerance
        // is relative: 1.713 * 0.003 allows about 0.005.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(matrix[size_t(i * 4)], c.diagonal[i], c.diagonal[i] * c.tolerance)
                << c.temperature << " K, entry " << i;
    }
}

TEST(FilmSimulatorWhiteBalance, D50NeighbourhoodIsNearlyDiagonal)
{
    std::vector<float> matrix;
    std::vector<float> white;
    FilmSimulatorUtils::whiteBalanceMatrix(1103, matrix, white, 5000.0f, 0.0f);
    EXPECT_NEAR(white[0], 0.977f, 0.002f);
    EXPECT_NEAR(white[1], 0.949f, 0.002f);
    EXPECT_NEAR(white[2], 1.0f, 0.002f);
    for (int i = 0; i < 9; ++i)
    {
        // Every index that is not a multiple of 4 lies off the diagonal, where channels would mix.
        if (i % 4 != 0)
        {
            EXPECT_LT(std::fabs(matrix[size_t(i)]), 0.01f) << i;
        }
    }
}

// Only the first nine and three entries are written. Longer vectors keep their size and their
// remaining values, so the function may enlarge its outputs but must not shrink them.
TEST(FilmSimulatorWhiteBalance, KeepsLongerVectorsTails)
{
    std::vector<float> matrix(11, 7.0f);
    std::vector<float> white(5, 7.0f);
    FilmSimulatorUtils::whiteBalanceMatrix(1000, matrix, white, 6500.0f, 0.0f);
    EXPECT_EQ(matrix.size(), 11u);
    EXPECT_EQ(matrix[9], 7.0f);
    EXPECT_EQ(matrix[10], 7.0f);
    EXPECT_EQ(white.size(), 5u);
    EXPECT_EQ(white[3], 7.0f);
    EXPECT_NE(matrix[0], 7.0f);
}
