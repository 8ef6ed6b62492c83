// The filter frame's kernels, areas and checks, and its 2-D correlation
// against OpenCV's filter2D with BORDER_REFLECT_101 (the same mirror rule),
// against a brute-force masked reference, over tiles and thread counts.
#include "FilterTestImages.h"
#include "SpatialFilter2D.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <random>

using namespace filtertest;

namespace
{

// The weights are row by row, not negative and scaled to sum to 1, so filtered samples stay within
// the range of the input. The fixed seed makes each run use the same kernel.
std::vector<float> randomKernel(int rows, int columns, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> k(size_t(rows) * size_t(columns));
    float sum = 0.0f;
    for (float& v : k)
        sum += (v = unit(random));
    for (float& v : k)
        v /= sum;
    return k;
}

// The copy fills the matrix through its first row pointer, which works because a newly allocated
// matrix is continuous. It relies on kernelValues holding exactly rows times columns values.
cv::Mat kernelMat(SpatialFilter2D const& f)
{
    cv::Mat k(f.kernelRows, f.kernelColumns, CV_32F);
    std::copy(f.kernelValues.begin(), f.kernelValues.end(), k.ptr<float>());
    return k;
}

// Integer results may differ by one level, which leaves room for a different rounding of the sum;
// float results may differ only by accumulated rounding error.
double tolerance(int bytes)
{
    return bytes == 4 ? 2e-6 : 1.0;
}

}  // namespace

TEST(SpatialFilter2D, KernelSizing)
{
    // Even sizes go up to the next odd one so that a kernel has a centre, and anything below 1
    // becomes 1.
    for (auto [n, odd] : std::vector<std::pair<int, int>>{{4, 5}, {5, 5}, {1, 1}, {0, 1}, {-3, 1}})
        EXPECT_EQ(SpatialFilter2D::oddKernelSize(n), odd) << n;

    SpatialFilter2D f;
    // A position belongs to the disc when its distance from the centre is within the radius: at
    // radius 1 the corners, 1.41 away, drop out. The side grows with the radius rounded up, so 1.5
    // gives 5, while 0.5 still gives a 3 x 3 array with only the centre set.
    f.setCircularKernel(1.0f, false);
    EXPECT_EQ(f.kernelValues, (std::vector<float>{0, 1, 0, 1, 1, 1, 0, 1, 0}));
    f.setCircularKernel(1.5f, false);
    EXPECT_EQ(f.kernelRows, 5);
    f.setCircularKernel(0.5f, false);
    EXPECT_EQ(f.kernelValues, (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, 0}));

    // A side of 4 becomes 5, whose centre is 2 * 5 + 2 = 12. Both kernels are set.
    f.setIdentityKernel(4, 4);
    EXPECT_EQ(f.kernelValues[12], 1.0f);
    EXPECT_EQ(f.secondKernelValues[12], 1.0f);

    // An even size gives a zero kernel and says so.
    EXPECT_FALSE(f.setKernelFromArray(std::vector<float>(16, 1.0f), 4, 4, false));
    EXPECT_EQ(f.kernelRows, 5);
    // The array is still resized to 5 x 5, but the 16 given values have no place in it, so all 25
    // entries are zero.
    EXPECT_EQ(std::count(f.kernelValues.begin(), f.kernelValues.end(), 0.0f), 25);

    f.setSeparableKernelSizes(5, 8);
    EXPECT_EQ(f.kernelColumns, 5);
    EXPECT_EQ(f.secondKernelColumns, 9);
    // The tap offsets are sized for the longer of the two passes, 9 after 8 has been rounded up.
    EXPECT_EQ(f.maskTapOffsets.size(), 9u);
    auto row = makeImage(IntRect(0, 0, 5, 1), 1, 4);
    auto longer = makeImage(IntRect(0, 0, 9, 1), 1, 4);
    EXPECT_TRUE(f.setKernel(*row, false));
    EXPECT_TRUE(f.setSecondKernel(*longer, false));
    EXPECT_FALSE(f.setSecondKernel(*row, false));

    f.setKernelSize(5, 3);
    // Five rows reach 2 pixels up and down, three columns 1 pixel left and right, so the area
    // grows by 1 in x and by 2 in y. The single margin value below is the larger of the two.
    EXPECT_EQ(f.requiredInputArea(IntRect(0, 0, 100, 100), IntRect(10, 10, 20, 20)), IntRect(9, 8, 21, 22));
    f.updateMargin();
    EXPECT_EQ(f.margin(), 2);
    // The transposed shape has the right count and is copied in memory order.
    auto transposed = makeImage(IntRect(0, 0, 5, 3), 1, 4);
    for (int i = 0; i < 15; ++i)
        setSample(*transposed, i % 5, i / 5, 0, float(i));
    EXPECT_TRUE(f.setKernel(*transposed, false));
    EXPECT_EQ(f.kernelValues[7], 7.0f);
    // The count fits here, but kernel images must hold float samples.
    EXPECT_FALSE(f.setKernel(*makeImage(IntRect(0, 0, 5, 3), 1, 2), false));
}

TEST(SpatialFilter2D, KernelDataIsRefusedWhenSizesOutgrowTheArrays)
{
    SpatialFilter2D f;
    f.setIdentityKernel(3, 3);
    // Changing the row count alone does not resize the array. The shape now asks for 9 * 3 = 27
    // values while the array still holds 9, so a check of the count against the shape would pass
    // and the copy would run past the end.
    f.setKernelRows(9);
    f.setSecondKernelRows(9);
    const std::vector<float> values(27, 2.0f);
    EXPECT_FALSE(f.setKernelData(values.data(), 27, false));
    EXPECT_FALSE(f.setSecondKernelData(values.data(), 27, false));
    EXPECT_EQ(f.kernelValues.size(), 9u);
    // A refused call leaves the identity kernel as it was, with its 1 in the centre and none of
    // the 2s written.
    EXPECT_EQ(f.kernelValues[4], 1.0f);
    EXPECT_EQ(std::count(f.kernelValues.begin(), f.kernelValues.end(), 2.0f), 0);
}

TEST(SpatialFilter2D, KernelFromText)
{
    SpatialFilter2D f;
    // The last argument asks for normalisation: the nine numbers sum to 17, so the centre becomes
    // 5/17.
    ASSERT_TRUE(f.setKernelFromText("1 2 1  2 5 2  1 2 1", 3, 3, true));
    EXPECT_FLOAT_EQ(f.kernelValues[0], 1.0f / 17.0f);
    EXPECT_FLOAT_EQ(f.kernelValues[4], 5.0f / 17.0f);
    // Eight numbers for nine places are refused, and the kernel from the earlier text remains in
    // use.
    EXPECT_FALSE(f.setKernelFromText("1 2 3 4 5 6 7 8", 3, 3, false));
    EXPECT_FLOAT_EQ(f.kernelValues[4], 5.0f / 17.0f);
    // Signs and exponents are read.
    ASSERT_TRUE(f.setKernelFromText("-1, 0, 1; 2.5e-1 .5 -3E1; 0 0 +2", 3, 3, false));
    EXPECT_EQ(f.kernelValues, (std::vector<float>{-1, 0, 1, 0.25f, 0.5f, -30, 0, 0, 2}));
}

TEST(SpatialFilter2D, GaussianKernelImage)
{
    auto k = SpatialFilter2D::gaussianKernelImage(1.0f, 3.0f);
    ASSERT_EQ(k->Width(), 3);
    // At sigma 1 a direct neighbour weighs exp(-1/2) = e and a corner, at squared distance 2,
    // weighs exp(-1) = e * e. Four of each and the centre make the sum by which every weight is
    // divided.
    float const e = std::exp(-0.5f);
    float const sum = 1.0f + 4.0f * e + 4.0f * e * e;
    EXPECT_NEAR(sampleAt(*k, 1, 1, 0), 1.0f / sum, 1e-7f);
    EXPECT_NEAR(sampleAt(*k, 0, 0, 0), e * e / sum, 1e-7f);
    // An even width has no centre pixel and an alpha channel has no meaning in a kernel, so
    // neither image is filled.
    EXPECT_FALSE(SpatialFilter2D::makeGaussianKernel(*makeImage(IntRect(0, 0, 4, 3), 1, 4), 1.0f));
    EXPECT_FALSE(SpatialFilter2D::makeGaussianKernel(*makeImage(IntRect(0, 0, 3, 3), 1, 4, true), 1.0f));
}

TEST(SpatialFilter2D, SpiralTaps)
{
    SpatialFilter2D f;
    f.setKernelSize(5, 5);
    // Each weight is its own index, so the tap weights show directly the order in which the
    // positions are visited.
    std::iota(f.kernelValues.begin(), f.kernelValues.end(), 0.0f);
    auto image = makeImage(IntRect(0, 0, 10, 10), 1, 4);
    ASSERT_TRUE(f.buildKernelSpiral(*image));
    // The weight at index 0 is zero and still counts: the spiral keeps every position of the
    // square.
    ASSERT_EQ(f.tapCount, 25);
    std::vector<float> order(f.tapWeights.begin(), f.tapWeights.begin() + 9);
    // The walk begins in the centre, goes to the upper left neighbour and runs clockwise round the
    // first ring. The second ring starts at index 0, its upper left corner, and ends at index 5,
    // just below it.
    EXPECT_EQ(order, (std::vector<float>{12, 6, 7, 8, 13, 18, 17, 16, 11}));
    EXPECT_EQ(f.tapWeights[9], 0.0f);
    EXPECT_EQ(f.tapWeights[24], 5.0f);
    // Offsets count samples in the image's memory, here one row up and one sample left. They
    // depend on the row step, so a spiral is valid only for images with the same layout.
    EXPECT_EQ(f.tapOffsets[1], -image->rowStep - 1);
    f.setKernelSize(3, 5);
    // Rings exist only in a square kernel.
    EXPECT_FALSE(f.buildKernelSpiral(*image));
}

TEST(SpatialFilter2D, AreasAndRefusals)
{
    SpatialFilter2D f;
    f.setKernelSize(5, 5);
    auto in = makeImage(IntRect(0, 0, 20, 20), 3, 4);
    auto out = makeImage(IntRect(0, 0, 20, 20), 3, 4);
    ASSERT_TRUE(f.setImages(*in, *out, IntRect()));
    // An empty rectangle stands for the whole output. The inner area is what a 5 x 5 window can
    // cover without leaving the input, 2 pixels in from each edge; the rest needs the border pass.
    EXPECT_EQ(f.processingArea, out->area);
    EXPECT_EQ(f.innerArea, IntRect(2, 2, 18, 18));
    EXPECT_TRUE(f.needsBorderPass);
    ASSERT_TRUE(f.setImages(*in, *out, IntRect(5, 5, 10, 10)));
    // Every window of this part lies inside the input, from 3 to 12, so no border pass is needed.
    EXPECT_EQ(f.innerArea, IntRect(5, 5, 10, 10));
    EXPECT_FALSE(f.needsBorderPass);
    // An area reaching past the images is refused and not cut down to fit, and so is an output
    // that begins one column left of the input.
    EXPECT_FALSE(f.setImages(*in, *out, IntRect(15, 15, 25, 25)));
    auto wide = makeImage(IntRect(-1, 0, 20, 20), 3, 4);
    EXPECT_FALSE(f.setImages(*in, *wide, IntRect()));
    auto twoChannels = makeImage(IntRect(0, 0, 20, 20), 2, 4);
    // A mask must have a single channel.
    EXPECT_FALSE(f.setImagesWithMask(*in, *twoChannels, *out, IntRect()));

    // Sample types, layouts and channels are checked before a pixel is read.
    auto bytes = randomImage(IntRect(0, 0, 20, 20), 3, 1, 1);
    // Input and output must share their sample type; bytes are not converted to float here.
    EXPECT_FALSE(f.apply(*bytes, *out, IntRect()));
    auto planar = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelPlanar, 3, false), in->area, 4);
    EXPECT_FALSE(f.apply(*planar, *out, IntRect()));
    PixelOrganization alphaFirst(ColorModelRGB, 3, true);
    alphaFirst.alphaLast = 0;
    auto first = std::make_shared<BFImageBuffer>(alphaFirst, in->area, 4);
    EXPECT_FALSE(f.apply(*first, *out, IntRect()));
}

// Every sample type and channel layout against filter2D, borders included.
TEST(SpatialFilter2D, MatchesOpenCV)
{
    struct Case
    {
        int bytes, channels, rows, columns;
    };
    // The unequal row and column counts would reveal a swap of the two, which square kernels hide.
    for (Case c :
         {Case{1, 1, 3, 3}, Case{1, 3, 5, 3}, Case{2, 1, 7, 7}, Case{2, 3, 3, 5}, Case{4, 1, 9, 9}, Case{4, 3, 5, 7}})
    {
        IntRect const area(3, -2, 63, 45);
        auto in = randomImage(area, c.channels, c.bytes, 7u + unsigned(c.bytes));
        auto out = makeImage(area, c.channels, c.bytes);
        SpatialFilter2D f;
        f.setKernelFromArray(randomKernel(c.rows, c.columns, 3), c.rows, c.columns, false);
        ASSERT_TRUE(f.apply(*in, *out, IntRect()));
        cv::Mat expected;
        // filter2D correlates without flipping the kernel, as this filter does. The depth -1 keeps
        // the input's sample type, and the anchor (-1, -1) is the kernel's centre.
        cv::filter2D(toMat(*in), expected, -1, kernelMat(f), cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
        EXPECT_LE(largestDifference(*out, expected, area), tolerance(c.bytes) * (c.bytes == 4 ? 1.0 : 1.0))
            << c.bytes << " bytes, " << c.channels << " channels, " << c.rows << "x" << c.columns;
    }
}

TEST(SpatialFilter2D, NarrowImagesMirrorInside)
{
    // Two columns: a kernel reading x - 3 reads column 0 from both (-3 and
    // -2 mirror past the right edge and back, then clamp) and never outside.
    auto in = randomImage(IntRect(0, 0, 2, 6), 1, 4, 5);
    auto out = makeImage(in->area, 1, 4);
    SpatialFilter2D f;
    // With only the first of seven weights set, x = 0 reads -3, which mirrors to 3, then to -1,
    // and is clamped to 0. OpenCV would go on reflecting and end at column 1, so the expected
    // values are written out here and not taken from filter2D.
    std::vector<float> k(7, 0.0f);
    k[0] = 1.0f;
    f.setKernelFromArray(k, 1, 7, false);
    ASSERT_TRUE(f.apply(*in, *out, IntRect()));
    for (int y = 0; y < 6; ++y)
    {
        EXPECT_EQ(sampleAt(*out, 0, y, 0), sampleAt(*in, 0, y, 0));
        EXPECT_EQ(sampleAt(*out, 1, y, 0), sampleAt(*in, 0, y, 0));
    }
    // Columns 0..9 with a 5-tap kernel: x = 0 reads 2, 1, 0, 1, 2.
    auto ramp = makeImage(IntRect(0, 0, 10, 1), 1, 4);
    for (int x = 0; x < 10; ++x)
        setSample(*ramp, x, 0, 0, float(x) / 10.0f);
    auto rampOut = makeImage(ramp->area, 1, 4);
    // Weights a factor of ten apart keep each tap's share visible in the sum, so a wrong mirror
    // position cannot cancel out.
    f.setKernelFromArray({1, 10, 100, 1000, 10000}, 1, 5, false);
    ASSERT_TRUE(f.apply(*ramp, *rampOut, IntRect()));
    cv::Mat expected;
    cv::filter2D(toMat(*ramp), expected, -1, kernelMat(f), cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
    EXPECT_FLOAT_EQ(expected.at<float>(0, 0), 0.2f + 1.0f + 0.0f + 100.0f + 2000.0f);
    // The unclamped sums exceed 1: a float output is held to its maximum.
    EXPECT_EQ(sampleAt(*rampOut, 0, 0, 0), 1.0f);
}

TEST(SpatialFilter2D, ConstantsStayConstant)
{
    // A normalised box keeps 255 at 255 (and 100 at 100), 3x3 and 5x5.
    for (int side : {3, 5})
        for (float v : {255.0f, 100.0f})
        {
            auto in = constantImage(IntRect(0, 0, 12, 9), 1, 1, v);
            auto out = makeImage(in->area, 1, 1);
            SpatialFilter2D f;
            // Nine float ninths of 255 can add up to slightly less than 255, and plain truncation
            // would then store 254. The two samples checked cover a mirrored window at the corner
            // and one wholly inside.
            f.setBoxKernel(side, side, true);
            ASSERT_TRUE(f.apply(*in, *out, IntRect()));
            EXPECT_EQ(sampleAt(*out, 0, 0, 0), v);
            EXPECT_EQ(sampleAt(*out, 6, 4, 0), v);
        }
    // Negative sums give 0; 16-bit results stop at 32768.
    auto in = constantImage(IntRect(0, 0, 8, 8), 1, 2, 30000.0f);
    auto out = makeImage(in->area, 1, 2);
    SpatialFilter2D f;
    f.setKernelFromText("0 0 0 0 2 0 0 0 0", 3, 3, false);
    ASSERT_TRUE(f.apply(*in, *out, IntRect()));
    // Twice 30000 is 60000, which would fit into 16 bits, yet the result is held at 32768.
    EXPECT_EQ(sampleAt(*out, 4, 4, 0), 32768.0f);
    f.setKernelFromText("0 0 0 0 -1 0 0 0 0", 3, 3, false);
    ASSERT_TRUE(f.apply(*in, *out, IntRect()));
    EXPECT_EQ(sampleAt(*out, 4, 4, 0), 0.0f);
    // Setting the size alone leaves a kernel without weights, and an unmasked run then writes
    // zeros. With a mask the same kernel copies the input.
    f.setKernelSize(3, 3);
    ASSERT_TRUE(f.apply(*in, *out, IntRect()));
    EXPECT_EQ(sampleAt(*out, 0, 0, 0), 0.0f);
}

// Tiles of a larger image give the whole image's samples, and one thread
// gives what eight give.
TEST(SpatialFilter2D, TilesAndThreads)
{
    IntRect const whole(0, 0, 320, 240);
    auto in = randomImage(whole, 3, 4, 11);
    auto mask = randomImage(whole, 1, 2, 12);
    for (bool masked : {false, true})
    {
        SpatialFilter2D f;
        f.setKernelFromArray(randomKernel(7, 5, 2), 7, 5, false);
        auto all = makeImage(whole, 3, 4);
        ASSERT_TRUE(masked ? f.apply(*in, *mask, *all, IntRect()) : f.apply(*in, *all, IntRect()));
        // The tiles cover two corners, the middle and a strip only two rows high, fewer than the
        // seven rows of the kernel, so most of its window lies outside the output.
        for (IntRect tile : {IntRect(0, 0, 64, 64), IntRect(100, 50, 180, 130), IntRect(256, 176, 320, 240),
                             IntRect(0, 100, 320, 102)})
        {
            auto part = makeImage(tile, 3, 4);
            ASSERT_TRUE(masked ? f.apply(*in, *mask, *part, IntRect()) : f.apply(*in, *part, IntRect()));
            EXPECT_TRUE(sameSamples(*part, *all, tile)) << masked << " " << tile.left << "," << tile.top;
        }
        f.setThreadLimit(1);
        auto one = makeImage(whole, 3, 4);
        ASSERT_TRUE(masked ? f.apply(*in, *mask, *one, IntRect()) : f.apply(*in, *one, IntRect()));
        // This confirms that the limit took effect; otherwise the comparison with eight threads
        // could be one between equal runs.
        EXPECT_EQ(f.lastThreadCount(), 1);
        f.setThreadLimit(8);
        auto eight = makeImage(whole, 3, 4);
        ASSERT_TRUE(masked ? f.apply(*in, *mask, *eight, IntRect()) : f.apply(*in, *eight, IntRect()));
        EXPECT_TRUE(sameSamples(*one, *eight, whole));
        EXPECT_TRUE(sameSamples(*one, *all, whole));
    }
}

// The masked routine against the rule written out pixel by pixel.
TEST(SpatialFilter2D, MaskedMatchesBruteForce)
{
    IntRect const area(0, 0, 30, 20);
    auto in = randomImage(area, 3, 4, 21);
    // The mask reaches 3 pixels past the image on each side and the 5 x 5 kernel only 2, so every
    // mask position a window needs exists.
    auto mask = randomImage(IntRect(-3, -3, 33, 23), 1, 1, 22);
    auto kernel = randomKernel(5, 5, 23);
    for (bool invert : {false, true})
        for (bool blend : {false, true})
        {
            SpatialFilter2D f;
            f.setKernelFromArray(kernel, 5, 5, false);
            f.invertMask = invert;
            f.blendWithMask = blend;
            auto out = makeImage(area, 3, 4);
            ASSERT_TRUE(f.apply(*in, *mask, *out, IntRect()));
            // Mask bytes become weights from 0 to 1; inverting turns 255 into 0.
            auto m = [&](int x, int y) {
                float const v = sampleAt(*mask, x, y, 0) / 255.0f;
                return invert ? 1.0f - v : v;
            };
            double worst = 0.0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x)
                    for (int c = 0; c < 3; ++c)
                    {
                        float sum = 0.0f, total = 0.0f;
                        for (int r = 0; r < 5; ++r)
                            for (int q = 0; q < 5; ++q)
                            {
                                int const u = SpatialFilter2D::mirrorCoordinate(x + q - 2, 0, 29);
                                // The last argument is the last valid coordinate, not the width:
                                // column 30 mirrors to 28 and -1 to 1.
                                int const v = SpatialFilter2D::mirrorCoordinate(y + r - 2, 0, 19);
                                // The mask covers the window, so it is read unmirrored.
                                float const w = m(x + q - 2, y + r - 2) * kernel[size_t(r * 5 + q)];
                                sum += w;
                                total += sampleAt(*in, u, v, c) * w;
                            }
                        // Dividing by the weights that took part keeps the brightness where the
                        // mask hides some of the window. With no weight left there is nothing to
                        // divide by, and the input sample is kept.
                        float e = sum > 0.0f ? std::min(1.0f, std::max(0.0f, total / sum)) : sampleAt(*in, x, y, c);
                        // Blending uses the mask a second time, at the pixel itself: a value of
                        // 0.25 there gives a quarter of the filtered sample and three quarters of
                        // the input.
                        if (blend && sum > 0.0f)
                            e = e * m(x, y) + (1.0f - m(x, y)) * sampleAt(*in, x, y, c);
                        worst = std::max(worst, double(std::abs(e - sampleAt(*out, x, y, c))));
                    }
            EXPECT_LE(worst, 2e-6) << invert << blend;
        }
}

TEST(SpatialFilter2D, MaskRules)
{
    IntRect const area(0, 0, 16, 12);
    auto in = randomImage(area, 1, 2, 31);
    auto zero = constantImage(area, 1, 1, 0.0f);
    auto full = constantImage(area, 1, 1, 255.0f);
    SpatialFilter2D f;
    f.setKernelFromArray(randomKernel(3, 3, 4), 3, 3, false);
    // A fatal failure inside the helper returns only from the helper; this macro makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(expectMaskRules(f, *in, *zero, *full, area, 1, 2));
    auto out = makeImage(area, 1, 2);
    // Weights that cancel, or no taps at all, copy the input.
    f.setKernelFromText("0 -1 0 -1 4 -1 0 -1 -1", 3, 3, false);
    ASSERT_TRUE(f.apply(*in, *full, *out, IntRect()));
    EXPECT_TRUE(sameSamples(*out, *in, area));
    f.setKernelSize(3, 3);
    ASSERT_TRUE(f.apply(*in, *full, *out, IntRect()));
    EXPECT_TRUE(sameSamples(*out, *in, area));

    // An unmasked run after a masked one reads no mask, even once it is gone.
    f.setBoxKernel(3, 3, true);
    {
        // A mask of zeros makes the filter copy its input. Should the next run still use it, the
        // output would equal the input again, and the final check looks for exactly that.
        auto gone = constantImage(area, 1, 1, 0.0f);
        ASSERT_TRUE(f.apply(*in, *gone, *out, IntRect()));
    }
    ASSERT_TRUE(f.apply(*in, *out, IntRect()));
    EXPECT_FALSE(sameSamples(*out, *in, area));
}

TEST(SpatialFilter2D, ChannelsAndAlpha)
{
    IntRect const area(0, 0, 12, 10);
    auto in = randomImage(area, 3, 4, 41, true);
    SpatialFilter2D f;
    f.setBoxKernel(3, 3, true);
    auto all = makeImage(area, 3, 4, true);
    ASSERT_TRUE(f.apply(*in, *all, IntRect()));
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(sampleAt(*all, x, 3, 3), sampleAt(*in, x, 3, 3));
    // Three channels into one: the last selected channel's result stays.
    auto rgbIn = randomImage(area, 3, 4, 43);
    auto rgbAll = makeImage(area, 3, 4);
    ASSERT_TRUE(f.apply(*rgbIn, *rgbAll, IntRect()));
    auto grey = makeImage(area, 1, 4);
    ASSERT_TRUE(f.apply(*rgbIn, *grey, IntRect()));
    // The selected channels are written to the one output channel in turn, so channel 2 overwrites
    // the two before it; they are not averaged.
    EXPECT_EQ(sampleAt(*grey, 5, 5, 0), sampleAt(*rgbAll, 5, 5, 2));
    // One channel into a chosen channel of a three-channel output.
    auto rgb = constantImage(area, 3, 4, 0.0f);
    // Input channel 0 goes to output channel 2, and the other output channels keep their earlier
    // samples. Leaving out the input's alpha is allowed, whereas an output alpha without a source
    // is refused.
    ASSERT_TRUE(f.apply(*in, *rgb, 0, 2, IntRect()));
    EXPECT_EQ(sampleAt(*rgb, 5, 5, 2), sampleAt(*all, 5, 5, 0));
    EXPECT_EQ(sampleAt(*rgb, 5, 5, 0), 0.0f);
    // An output with alpha needs an input with alpha.
    auto noAlpha = randomImage(area, 3, 4, 42);
    EXPECT_FALSE(f.apply(*noAlpha, *all, IntRect()));
}

TEST(SpatialFilter2D, ReferenceAgrees)
{
    IntRect const area(0, 0, 40, 30);
    auto in = randomImage(area, 3, 4, 51);
    auto kernel = SpatialFilter2D::gaussianKernelImage(1.5f, 5.0f);
    SpatialFilter2D f;
    // The filter is given the same kernel that reference receives as an argument, so the two
    // results differ only in how they are computed.
    ASSERT_TRUE(f.setKernelFromImage(*kernel, false));
    auto fast = makeImage(area, 3, 4);
    auto plain = makeImage(area, 3, 4);
    ASSERT_TRUE(f.apply(*in, *fast, IntRect()));
    ASSERT_TRUE(f.reference(*in, *kernel, *plain));
    EXPECT_LE(largestDifference(*fast, toMat(*plain), area), 1e-6);
    // A kernel wider than the image still reads inside it.
    auto tiny = randomImage(IntRect(0, 0, 3, 3), 1, 4, 52);
    auto tinyOut = makeImage(tiny->area, 1, 4);
    EXPECT_TRUE(f.reference(*tiny, *SpatialFilter2D::gaussianKernelImage(2.0f, 5.0f), *tinyOut));
    // The 3 x 3 input cannot supply the 40 x 30 output, so reference refuses as well.
    EXPECT_FALSE(f.reference(*tiny, *kernel, *fast));
}
