/*
 * Checks a separable Gaussian blur and the settings object that applies it to masks. The filter is
 * used in a fixed order: setSigma builds a horizontal and a vertical kernel, setImages binds input
 * and output, and filterImage writes the result. The small helpers create gray images, fill them
 * from a function of x and y, and read samples back. One table of weights for a sigma of 1
 * supplies the expected values for both the filter and the mask blur.
 */
#include "GaussianFilterRB.h"
#include "MaskBlurSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// Top and left place the buffer within the coordinates of a larger image, so a buffer for a part
// can be addressed with the same x and y as the whole.
BFImageBuffer grayImage(int width, int height, int bytesPerSample, int top = 0, int left = 0)
{
    return BFImageBuffer(PixelOrganization(ColorModelGray, 1, false), IntRect(left, top, left + width, top + height),
                         bytesPerSample);
}

// T must match the sample size of the buffer: uint8_t for 1 byte, float for 4. Naming T in the
// call also lets a lambda without captures convert to the function pointer. The image is const,
// yet its pixels are written.
template <typename T>
void fill(const BFImageBuffer& image, T (*value)(int x, int y))
{
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            *TypedSample<T>(image, x, y, 0) = value(x, y);
}

float at(const BFImageBuffer& image, int x, int y)
{
    return *TypedSample<float>(image, x, y, 0);
}

// The seven weights of a sigma of 1, centre at index 3.
const float kSigmaOne[7] = {0.004433f, 0.054006f, 0.242036f, 0.39905f, 0.242036f, 0.054006f, 0.004433f};

} // namespace

TEST(GaussianFilterRB, KernelsFollowTheSigmaAndTheCap)
{
    GaussianFilterRB filter;
    filter.setSigma(11, 1.0f, 1.0f);
    ASSERT_EQ(filter.cols(), 7);
    ASSERT_EQ(filter.rows(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(filter.horizontalKernel()[size_t(i)], kSigmaOne[i], 1e-6) << i;
        EXPECT_NEAR(filter.verticalKernel()[size_t(i)], kSigmaOne[i], 1e-6) << i;
    }
    // Sizes follow 2 x trunc(3 x sigma) + 1, so 2.5 gives 15. They are at least 3, which NaN gives
    // too, and an even cap drops to the odd size below, 20 to 19. A sigma of 20 would need 121
    // taps but stops at 55 even under a cap of 101.
    const struct {
        int maxSize;
        float sigmaX, sigmaY;
        int cols, rows;
    } cases[] = {
        {31, 2.5f, 2.5f, 15, 15}, {21, 20.0f, 20.0f, 21, 21}, {101, 20.0f, 9.0f, 55, 55}, {21, 0.1f, 0.5f, 3, 3},
        {21, 3.5f, 1.0f, 21, 7},  {20, 5.0f, 5.0f, 19, 19},   {21, NAN, 1.0f, 3, 7},
    };
    for (const auto& c : cases) {
        filter.setSigma(c.maxSize, c.sigmaX, c.sigmaY);
        EXPECT_EQ(filter.cols(), c.cols) << c.maxSize << " " << c.sigmaX;
        EXPECT_EQ(filter.rows(), c.rows) << c.maxSize << " " << c.sigmaY;
    }
}

TEST(GaussianFilterRB, AConstantImageStaysConstantToItsBorders)
{
    // The kernel for a sigma of 2 reaches 6 pixels, so in an image 12 high each row reads beyond
    // an edge. The value holds only if the weights add up to 1 and the outside is filled from the
    // image.
    const BFImageBuffer input = grayImage(20, 12, 4);
    fill<float>(input, [](int, int) { return 0.6f; });
    const BFImageBuffer output = grayImage(20, 12, 4);
    GaussianFilterRB filter;
    filter.setSigma(21, 2.0f, 2.0f);
    ASSERT_TRUE(filter.setImages(input, output));
    ASSERT_TRUE(filter.filterImage());
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_NEAR(at(output, x, y), 0.6f, 1e-6) << x << "," << y;
}

TEST(GaussianFilterRB, AnImpulseSpreadsAsTheKernelsAndMirrorsAtTheEdges)
{
    const BFImageBuffer input = grayImage(16, 16, 4);
    // The impulses are far enough apart not to mix: with a reach of 3, the one at 1 ends at column
    // 4 and the one at 8 begins at column 5.
    fill<float>(input, [](int x, int y) { return (x == 8 && y == 8) || (x == 1 && y == 1) ? 1.0f : 0.0f; });
    const BFImageBuffer output = grayImage(16, 16, 4);
    GaussianFilterRB filter;
    filter.setSigma(11, 1.0f, 1.0f);
    ASSERT_TRUE(filter.setImages(input, output));
    ASSERT_TRUE(filter.filterImage());
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            EXPECT_NEAR(at(output, 8 + dx, 8 + dy), kSigmaOne[dx + 3] * kSigmaOne[dy + 3], 1e-6);
    // Four pixels from the impulse lies just outside the seven taps, so the result is exactly 0.
    EXPECT_EQ(at(output, 12, 8), 0.0f);
    // Row and column 0 see the pixel at 1 directly and as the mirror image of
    // row and column -1: twice the weight at distance 1 in each direction.
    EXPECT_NEAR(at(output, 0, 0), 4 * kSigmaOne[4] * kSigmaOne[4], 1e-6);
}

TEST(GaussianFilterRB, InPlaceGivesTheSameAsAnotherBuffer)
{
    const auto pattern = [](int x, int y) { return uint8_t((x * 37 + y * 91 + x * y * 13) % 256); };
    for (const IntRect area : {IntRect(0, 0, 24, 9), IntRect(3, 2, 17, 7), IntRect(0, 4, 24, 9)}) {
        const BFImageBuffer image = grayImage(24, 9, 1);
        fill<uint8_t>(image, pattern);
        // The separate result must be made first, because the second run overwrites part of the
        // source.
        const BFImageBuffer separate = grayImage(area.Width(), area.Height(), 1, area.top, area.left);
        GaussianFilterRB filter;
        filter.setSigma(21, 1.5f, 1.5f);
        ASSERT_TRUE(filter.setImages(image, separate));
        ASSERT_TRUE(filter.filterImage());

        // The view shares its pixels with the image, so output lands on rows that later rows still
        // need as input. The filter has to keep the original values until they are used.
        const BFImageBuffer view(image, area);
        ASSERT_TRUE(filter.setImages(image, view));
        ASSERT_TRUE(filter.filterImage());
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 24; ++x) {
                // Pixels outside the view must keep the pattern, even though the blur reads them.
                const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                ASSERT_EQ(*TypedSample<uint8_t>(image, x, y, 0),
                          inside ? *TypedSample<uint8_t>(separate, x, y, 0) : pattern(x, y))
                    << x << "," << y;
            }
    }
}

TEST(GaussianFilterRB, IntegerOutputsAreClampedAndTruncated)
{
    const BFImageBuffer input = grayImage(8, 8, 4);
    // Both values lie outside 0 to 1, so they must end at 0 and at maxValue. Columns 0 and 7 are
    // beyond the reach of the three taps from the step at column 4.
    fill<float>(input, [](int x, int) { return x < 4 ? -0.5f : 2.0f; });
    const BFImageBuffer output = grayImage(8, 8, 2);
    GaussianFilterRB filter;
    filter.setSigma(3, 0.5f, 0.5f);
    ASSERT_TRUE(filter.setImages(input, output));
    ASSERT_TRUE(filter.filterImage());
    EXPECT_EQ(*TypedSample<uint16_t>(output, 0, 3, 0), 0);
    EXPECT_EQ(*TypedSample<uint16_t>(output, 7, 3, 0), uint16_t(output.maxValue));
    // The images hold a single channel, so index 1 is refused.
    EXPECT_FALSE(filter.filterChannel(1, 0));
}

TEST(MaskBlurSettings, TheRadiusGivesTheSigma)
{
    MaskBlurSettings settings;
    // Sigma is a third of the radius, held between 0 and 3.5: a radius of 30 would give 10 and is
    // cut to 3.5. The same upper limit applies to setKernel.
    const struct {
        float radius, sigma;
    } cases[] = {{0.9f, 0.3f}, {30.0f, 3.5f}, {3.0f, 1.0f}, {-3.0f, 0.0f}};
    for (const auto& c : cases) {
        settings.setRadius(c.radius);
        EXPECT_FLOAT_EQ(settings.sigma, c.sigma) << c.radius;
    }
    settings.setKernel(99, 7.0f);
    EXPECT_FLOAT_EQ(settings.sigma, 3.5f);
}

TEST(MaskBlurSettings, SmallSigmasLeaveTheMaskAndOthersBlurSevenTaps)
{
    BFImageBuffer mask = grayImage(15, 15, 4);
    fill<float>(mask, [](int x, int y) { return x == 7 && y == 7 ? 1.0f : 0.0f; });
    MaskBlurSettings settings;
    // This radius gives a sigma of 0.3, too small to blur. The call still reports success, and the
    // untouched impulse serves the next step.
    settings.setRadius(0.9f);
    EXPECT_TRUE(settings.blur(mask, mask.area));
    EXPECT_EQ(at(mask, 7, 7), 1.0f);
    EXPECT_EQ(at(mask, 6, 7), 0.0f);

    settings.setRadius(3.0f);
    ASSERT_TRUE(settings.blur(mask, IntRect(0, 0, 15, 15)));
    EXPECT_NEAR(at(mask, 7, 7), kSigmaOne[3] * kSigmaOne[3], 1e-6);
    // Column 10 is 3 from the impulse, the last one that seven taps reach.
    EXPECT_GT(at(mask, 10, 7), 0.0f);
    EXPECT_EQ(at(mask, 11, 7), 0.0f);
    EXPECT_EQ(at(mask, 7, 3), 0.0f);
}
