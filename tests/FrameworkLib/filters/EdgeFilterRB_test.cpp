// The row-buffer edge filters: Sobel against OpenCV, a step, the binary and
// threshold forms and their degenerate thresholds.
#include "BinarySobelFilterRB.h"
#include "FilterTestImages.h"
#include "SobelFilterRB.h"
#include "ThresholdSobelFilterRB.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

using namespace filtertest;

// Checks both filters over the whole image, borders included, so their border handling has to
// agree with OpenCV's as well as their weights.
TEST(EdgeFilterRB, SobelMatchesOpenCV)
{
    IntRect const area(0, 0, 45, 31);
    auto in = randomImage(area, 1, 4, 71u);
    cv::Mat dx, dy, magnitude;
    // BORDER_REFLECT_101 mirrors about the edge sample without repeating it, so column -1 reads
    // column 1. Any other border rule in the filter would show up along the outermost rows and
    // columns.
    cv::Sobel(toMat(*in), dx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REFLECT_101);
    cv::Sobel(toMat(*in), dy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REFLECT_101);
    cv::magnitude(dx, dy, magnitude);
    SobelFilterRB sobel;
    // Six coefficients describe the 3 x 3 kernel: three for one outer line and three for the
    // opposite one. The line between them has weight zero and is not stored.
    EXPECT_EQ(std::vector<float>(sobel.coefficients(), sobel.coefficients() + 6),
              (std::vector<float>{-1, -2, -1, 1, 2, 1}));
    auto out = makeImage(area, 1, 4);
    ASSERT_TRUE(sobel.setImages(*in, *out) && sobel.filterImage());
    EXPECT_LE(largestDifference(*out, magnitude, area), 2e-6);

    // The edge frame's own coefficients weigh the three columns alike.
    EdgeFilterRB prewitt;
    float const first[3] = {-1, -1, -1}, second[3] = {1, 1, 1};
    prewitt.setCoefficients(first, second);
    ASSERT_TRUE(prewitt.setImages(*in, *out) && prewitt.filterImage());
    // The transpose of this kernel gives the other direction. The overall sign does not matter,
    // because the magnitude squares both derivatives.
    cv::Mat const kx = (cv::Mat_<float>(3, 3) << -1, 0, 1, -1, 0, 1, -1, 0, 1);
    cv::filter2D(toMat(*in), dx, CV_32F, kx, cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
    cv::filter2D(toMat(*in), dy, CV_32F, cv::Mat(kx.t()), cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
    cv::magnitude(dx, dy, magnitude);
    EXPECT_LE(largestDifference(*out, magnitude, area), 2e-6);
}

TEST(EdgeFilterRB, StepsAndThresholds)
{
    IntRect const area(0, 0, 10, 6);
    auto step = makeImage(area, 1, 4);
    // Columns 0 to 4 hold 0 and columns 5 to 9 hold 1, so the vertical derivative is zero
    // everywhere.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            setSample(*step, x, y, 0, x >= 5 ? 1.0f : 0.0f);
    auto out = makeImage(area, 1, 4);
    SobelFilterRB sobel;
    ASSERT_TRUE(sobel.setImages(*step, *out) && sobel.filterImage());
    // The windows at columns 4 and 5 span the step, giving (1 + 2 + 1) * 1 = 4. Row 0 shows that
    // the mirrored border adds no gradient.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(sampleAt(*out, x, 0, 0), x == 4 || x == 5 ? 4.0f : 0.0f) << x;

    // Squared magnitude 16 beside the step, 0 elsewhere.
    struct
    {
        float threshold, width, beside, away;
    } const cases[] = {{24, 8, 0, 0}, {20, 8, 0.5f, 0}, {16, 0, 0, 0}, {15.9f, 0, 1, 0}, {18, 4, 0.5f, 0}, {10, 4, 1, 0}, {0, 0, 1, 0}};
    // The output ramps from 0 at threshold - width to 1 at threshold. For 20 and 8 the ramp runs
    // from 12 to 20, so 16 gives (16 - 12) / 8 = 0.5. With width 0 the value must exceed the
    // threshold: 16 against 16 gives 0.
    for (auto const& c : cases)
    {
        ThresholdSobelFilterRB soft;
        soft.setThresholds(c.threshold, c.width);
        ASSERT_TRUE(soft.setImages(*step, *out) && soft.filterImage());
        EXPECT_EQ(sampleAt(*out, 5, 2, 0), c.beside) << c.threshold << " " << c.width;
        EXPECT_EQ(sampleAt(*out, 0, 2, 0), c.away) << c.threshold << " " << c.width;
    }
    ThresholdSobelFilterRB negative;
    // A negative width becomes zero, so the low threshold coincides with the threshold.
    negative.setThresholds(2.0f, -3.0f);
    EXPECT_EQ(negative.thresholdWidth(), 0.0f);
    EXPECT_EQ(negative.lowThreshold(), 2.0f);

    // The threshold is held squared, 0.5 * 0.5 = 0.25, to be compared with the squared magnitude.
    BinarySobelFilterRB binary(0.5f);
    EXPECT_EQ(binary.threshold(), 0.25f);
    auto flat = constantImage(area, 1, 1, 200.0f);
    auto marks = makeImage(area, 1, 1);
    ASSERT_TRUE(binary.setImages(*flat, *marks) && binary.filterImage());
    EXPECT_TRUE(sameSamples(*marks, *constantImage(area, 1, 1, 0.0f), area));
    ASSERT_TRUE(binary.setImages(*step, *marks) && binary.filterImage());
    // Column 4 touches the step and its 16 exceeds 0.25. The window of column 3 ends at column 4,
    // where the samples are still 0.
    EXPECT_EQ(sampleAt(*marks, 4, 3, 0), 255.0f);
    EXPECT_EQ(sampleAt(*marks, 3, 3, 0), 0.0f);
}
