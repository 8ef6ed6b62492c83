// The row-buffer erosion and dilation: their structuring elements, the halo
// of a Gaussian dilation, weighted erosion against a brute-force loop and a
// box of ones against OpenCV's erode.
#include "DilationFilterRB.h"
#include "ErosionFilterRB.h"
#include "FilterTestImages.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

using namespace filtertest;

TEST(MorphologyFilterRB, StructuringElements)
{
    DilationFilterRB f;
    // The radius is three times the spread of 2, so the side is 2 * 6 + 1 = 13 and index 6 * 13 +
    // 6 is the centre. Three columns to its right the weight is exp(-3^2 / (2 * 2^2)) = exp(-9 /
    // 8).
    f.setGaussian(2.0f);
    EXPECT_EQ(f.rows(), 13);
    EXPECT_EQ(f.cols(), 13);
    EXPECT_EQ(f.kernel()[6 * 13 + 6], 1.0f);
    EXPECT_NEAR(f.kernel()[6 * 13 + 9], std::exp(-9.0 / 8.0), 1e-7);
    // The length of 0 is raised to 0.01. Index 24 is the centre of the 7 x 7 element and 25 its
    // right neighbour; scaling the sum to 1 leaves their ratio at exp(1 / 2).
    f.setNormalizedGaussian(1.0f, 0.0f);
    EXPECT_EQ(f.rows(), 7);
    EXPECT_EQ(f.lengthParameter(), 0.01f);
    float sum = 0.0f;
    for (int i = 0; i < 49; ++i)
        sum += f.kernel()[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6);
    EXPECT_NEAR(f.kernel()[24] / f.kernel()[25], std::exp(0.5), 1e-5);
    // Sides come out odd and at least 1: 4 gives five columns, 0 gives one row, and the weights
    // are 1 / 5.
    f.setBox(4, 0);
    EXPECT_EQ(f.rows(), 1);
    EXPECT_EQ(f.cols(), 5);
    EXPECT_EQ(f.kernel()[2], 0.2f);

    // Lines: horizontal, vertical and diagonal; angles past 90 degrees take
    // the sizes of their sine and cosine magnitudes.
    struct
    {
        // At -30 degrees and length 8 the columns come from 8 * 0.866 = 6.9, giving 7, and the
        // rows from 8 * 0.5 = 4, giving the odd side 5.
        float angle, length;
        int rows, cols;
    } const lines[] = {{0, 7, 1, 7}, {90, 7, 7, 1}, {45, 10, 7, 7}, {135, 10, 7, 7}, {-30, 8, 5, 7}};
    for (auto const& l : lines)
    {
        ASSERT_TRUE(f.setLine(l.angle, l.length)) << l.angle;
        EXPECT_EQ(f.rows(), l.rows) << l.angle;
        EXPECT_EQ(f.cols(), l.cols) << l.angle;
        EXPECT_EQ(f.shapeParameter(), l.angle);
    }
    // 45 degrees: the weight falls as exp(-a^2 / 8), a = (x - y) / sqrt(2).
    ASSERT_TRUE(f.setLine(45.0f, 10.0f));
    EXPECT_FLOAT_EQ(f.kernel()[0], f.kernel()[24]);
    // Index 6 is the top right corner, 3 right of and 3 above the centre, so a^2 = 6^2 / 2 = 18.
    EXPECT_NEAR(f.kernel()[6] / f.kernel()[24], std::exp(-18.0 / 8.0), 1e-5);
    // A zero length is refused and the previous 7 x 7 line stays in force.
    EXPECT_FALSE(f.setLine(30.0f, 0.0f));
    EXPECT_EQ(f.rows(), 7);
}

TEST(MorphologyFilterRB, GaussianDilationGrowsAHalo)
{
    IntRect const area(0, 0, 25, 21);
    auto mask = constantImage(area, 1, 4, 0.0f);
    // The single 1 lies 10 or more pixels from the edges, beyond the radius of 6, so borders play
    // no part and the output shows the element itself.
    setSample(*mask, 12, 10, 0, 1.0f);
    auto out = makeImage(area, 1, 4);
    DilationFilterRB f;
    f.setGaussian(2.0f);
    ASSERT_TRUE(f.setImages(*mask, *out) && f.filterImage());
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 25; ++x)
        {
            int const dx = x - 12, dy = y - 10;
            double const expected =
                std::abs(dx) <= 6 && std::abs(dy) <= 6 ? std::exp(-(dx * dx + dy * dy) / 8.0) : 0.0;
            ASSERT_NEAR(sampleAt(*out, x, y, 0), expected, 1e-6) << x << "," << y;
        }
}

TEST(MorphologyFilterRB, ErosionMatchesABruteForceLoopAndOpenCV)
{
    IntRect const area(0, 0, 33, 27);
    // A 0/1 mask: inside uniform set regions a 3 x 3 box gives 1/9, next to
    // any clear pixel 0.
    auto mask = makeImage(area, 1, 4);
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 33; ++x)
            setSample(*mask, x, y, 0, (x / 6 + y / 5) % 3 != 0 ? 1.0f : 0.0f);
    ErosionFilterRB f;
    f.setBox(3, 3);
    auto out = makeImage(area, 1, 4);
    ASSERT_TRUE(f.setImages(*mask, *out) && f.filterImage());
    cv::Mat eroded;
    cv::erode(toMat(*mask), eroded, cv::Mat::ones(3, 3, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_REFLECT_101);
    EXPECT_LE(largestDifference(*out, eroded / 9.0f, area), 1e-7);

    auto in = randomImage(area, 1, 2, 81u);
    f.setNormalizedGaussian(1.2f, 1.0f);
    std::vector<float> const kernel(f.kernel(), f.kernel() + 49);
    ASSERT_TRUE(f.setImages(*in, *out) && f.filterImage());
    double worst = 0.0;
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 33; ++x)
        {
            // The predicate accepts every value, which keeps values[k] paired with kernel[k] for
            // the weighted minimum below.
            auto const values = windowValues(*in, x, y, 0, kernel, 7, 7, [](float) { return true; });
            double expected = 1e30;
            for (size_t k = 0; k < values.size(); ++k)
                expected = std::min(expected, double(values[k]) * kernel[k]);
            worst = std::max(worst, std::abs(double(sampleAt(*out, x, y, 0)) - expected));
        }
    EXPECT_LE(worst, 1e-7);
}
