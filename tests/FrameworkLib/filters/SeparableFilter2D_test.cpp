// The separable filter against OpenCV's sepFilter2D (BORDER_REFLECT_101) and
// against the 2-D reference with the product kernel; masks, tiles, threads,
// its kernel checks and intermediate area; and the Gaussian kernels.
#include "FilterTestImages.h"
#include "GaussianFilterSep.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <thread>

using namespace filtertest;

namespace
{

// A kernel as the filter takes it: one row, one channel, four-byte float samples. The taps are
// copied into the image, so a braced list can be passed directly.
BFImageBufferPtr row(std::vector<float> const& values)
{
    auto k = makeImage(IntRect(0, 0, int(values.size()), 1), 1, 4);
    std::copy(values.begin(), values.end(), static_cast<float*>(k->data));
    return k;
}

// The second argument makes the Mat copy the taps instead of pointing into the vector, so it does
// not depend on the vector's lifetime.
cv::Mat mat(std::vector<float> const& values)
{
    return cv::Mat(values, true);
}

// Reads Width() floats from the start of the data, so it holds only for one-row, one-channel float
// images such as those made by row().
std::vector<float> values(BFImageBuffer const& k)
{
    auto p = static_cast<float const*>(k.data);
    return std::vector<float>(p, p + k.Width());
}

}  // namespace

TEST(SeparableFilter2D, MatchesOpenCV)
{
    struct Case
    {
        int bytes, channels;
        std::vector<float> h, v;
    };
    // Every kernel sums to 1, so a constant area keeps its level. The pair 0.1, 0.3, 0.6 across
    // and 0.6, 0.3, 0.1 down is asymmetric on purpose of coverage: a flipped kernel or swapped
    // directions would change the result, which the symmetric kernels cannot show.
    std::vector<Case> cases{{1, 1, {0.25f, 0.5f, 0.25f}, {0.1f, 0.2f, 0.4f, 0.2f, 0.1f}},
                            {1, 3, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, {0.3f, 0.4f, 0.3f}},
                            {2, 1, {0.1f, 0.2f, 0.4f, 0.2f, 0.1f}, {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f}},
                            {2, 3, {1.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
                            {4, 1, {0.1f, 0.3f, 0.6f}, {0.6f, 0.3f, 0.1f}},
                            {4, 3, {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f}, {0.25f, 0.5f, 0.25f}}};
    for (Case const& c : cases)
    {
        // The origin is neither zero nor positive in x, so code that mixes image coordinates with
        // buffer offsets would read the wrong samples.
        IntRect const area(-4, 7, 77, 60);
        auto in = randomImage(area, c.channels, c.bytes, 3u + unsigned(c.bytes));
        auto out = makeImage(area, c.channels, c.bytes);
        SeparableFilter2D f;
        ASSERT_TRUE(f.setKernels(*row(c.h), *row(c.v), false));
        // With an empty rectangle the whole output is filtered; the comparison below covers all of
        // area.
        ASSERT_TRUE(f.apply(*in, *out, IntRect()));
        cv::Mat expected;
        // Depth -1 keeps the input's sample type, the anchor (-1, -1) is the kernel's centre and
        // 0.0 adds no offset, so only the taps and the mirrored border decide the result.
        cv::sepFilter2D(toMat(*in), expected, -1, mat(c.h), mat(c.v), cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
        // Integer samples may differ by one level, since the two implementations may round
        // differently; float samples have no such step and are held to 1e-6.
        EXPECT_LE(largestDifference(*out, expected, area), c.bytes == 4 ? 1e-6 : 1.0)
            << c.bytes << " bytes, " << c.channels << " channels";
    }
}

// Gaussians of widths 3 to 15 agree with the 2-D correlation by their
// product kernel, borders included.
TEST(SeparableFilter2D, MatchesProductKernel)
{
    IntRect const area(0, 0, 41, 37);
    auto in = randomImage(area, 3, 4, 17);
    for (int width : {3, 5, 7, 9, 11, 15})
    {
        auto k = makeImage(IntRect(0, 0, width, 1), 1, 4);
        // Sigma grows with the width, from 0.75 at 3 taps to 3.75 at 15, so the outer taps keep a
        // noticeable weight at every width.
        ASSERT_TRUE(GaussianFilterSep::fillGaussianKernel(*k, float(width) / 4.0f));
        SeparableFilter2D f;
        ASSERT_TRUE(f.setKernels(*k, false));
        auto out = makeImage(area, 3, 4);
        ASSERT_TRUE(f.apply(*in, *out, IntRect()));
        auto product = makeImage(IntRect(0, 0, width, width), 1, 4);
        // Element (x, y) is the vertical tap y times the horizontal tap x. A single 2-D
        // correlation with these products equals the two 1-D passes, apart from float rounding.
        for (int y = 0; y < width; ++y)
            for (int x = 0; x < width; ++x)
                setSample(*product, x, y, 0, sampleAt(*k, y, 0, 0) * sampleAt(*k, x, 0, 0));
        auto expected = makeImage(area, 3, 4);
        ASSERT_TRUE(SpatialFilter2D().reference(*in, *product, *expected));
        // The two ways add the same products in a different order, so the results are compared
        // within a tolerance and not exactly.
        EXPECT_LE(largestDifference(*out, toMat(*expected), area), 1e-5) << width;

        // One direction at a time agrees with the plain form of that direction.
        auto once = makeImage(area, 3, 4);
        SeparableFilter2D horizontalOnly;
        // A vertical kernel of the single tap 1 leaves its input unchanged, so apply() yields the
        // horizontal pass alone.
        ASSERT_TRUE(horizontalOnly.setKernels(*k, *row({1.0f}), false));
        ASSERT_TRUE(horizontalOnly.apply(*in, *once, IntRect()));
        // The last argument selects the horizontal direction. This overwrites expected, which is
        // no longer needed for the product kernel, and the match must be exact here.
        ASSERT_TRUE(horizontalOnly.reference(*in, *k, *expected, true));
        EXPECT_TRUE(sameSamples(*once, *expected, area)) << width;
    }
}

TEST(SeparableFilter2D, ConstantsAndClamps)
{
    IntRect const area(0, 0, 20, 16);
    auto in = constantImage(area, 1, 1, 255.0f);
    auto out = makeImage(area, 1, 1);
    SeparableFilter2D f;
    auto third = row({1.0f, 1.0f, 1.0f});
    // The flag normalises the taps: they sum to 3, so each becomes 1/3. Without it, 255 would be
    // summed nine times over the two passes and the check for 255 would only prove the clamp.
    ASSERT_TRUE(f.setKernels(*third, true));
    ASSERT_TRUE(f.apply(*in, *out, IntRect()));
    EXPECT_EQ(sampleAt(*out, 0, 0, 0), 255.0f);
    EXPECT_EQ(sampleAt(*out, 10, 8, 0), 255.0f);
    // A mask of 128 renormalises over the same taps: still 255.
    auto half = constantImage(area, 1, 1, 128.0f);
    ASSERT_TRUE(f.apply(*in, *half, *out, IntRect()));
    EXPECT_EQ(sampleAt(*out, 10, 8, 0), 255.0f);

    // 10 - x with (-1, 0, 1) across and (0, 1, 0) down: -2 inside, unclamped
    // for float, 0 at the mirrored first and last columns.
    auto ramp = makeImage(IntRect(0, 0, 11, 5), 1, 4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x)
            setSample(*ramp, x, y, 0, 10.0f - float(x));
    auto rampOut = makeImage(ramp->area, 1, 4);
    // At x = 5 the taps give -(10 - 4) + (10 - 6) = -2. At x = 0 the neighbour at -1 mirrors to 1,
    // so -9 + 9 = 0; at x = 10 the neighbour at 11 mirrors to 9, so -1 + 1 = 0.
    ASSERT_TRUE(f.setKernels(*row({-1.0f, 0.0f, 1.0f}), *row({0.0f, 1.0f, 0.0f}), false));
    ASSERT_TRUE(f.apply(*ramp, *rampOut, IntRect()));
    EXPECT_EQ(sampleAt(*rampOut, 5, 2, 0), -2.0f);
    EXPECT_EQ(sampleAt(*rampOut, 0, 2, 0), 0.0f);
    EXPECT_EQ(sampleAt(*rampOut, 10, 2, 0), 0.0f);
    // A full float mask: the horizontal weights cancel, the intermediate
    // receives the input; the masked output is held to [0, 1].
    auto fullMask = constantImage(ramp->area, 1, 4, 1.0f);
    ASSERT_TRUE(f.apply(*ramp, *fullMask, *rampOut, IntRect()));
    // With a full mask the horizontal weights sum to -1 + 0 + 1 = 0, which leaves nothing to
    // divide by, so the first pass hands on the input. The filter keeps that pass in intermediate,
    // where it can be inspected after the run.
    EXPECT_TRUE(sameSamples(*f.intermediate, *ramp, ramp->area));
    // The vertical kernel (0, 1, 0) passes on 10 - 3 = 7, which the masked output limits to 1.
    EXPECT_EQ(sampleAt(*rampOut, 3, 3, 0), 1.0f);

    // 16-bit results stop at 32768.
    auto bright = constantImage(area, 1, 2, 30000.0f);
    auto brightOut = makeImage(area, 1, 2);
    // One kernel given alone serves both directions. Each direction doubles, so 30000 would reach
    // 120000; even one doubling, 60000, is above the limit. The limit is 32768 although the sample
    // type could hold up to 65535.
    ASSERT_TRUE(f.setKernels(*row({0.0f, 2.0f, 0.0f}), false));
    ASSERT_TRUE(f.apply(*bright, *brightOut, IntRect()));
    EXPECT_EQ(sampleAt(*brightOut, 4, 4, 0), 32768.0f);
}

TEST(SeparableFilter2D, MaskRules)
{
    IntRect const area(0, 0, 24, 18);
    auto in = randomImage(area, 3, 2, 61);
    auto zero = constantImage(area, 1, 2, 0.0f);
    // For two-byte masks 32768 is the full level, the same value at which 16-bit results stop.
    auto full = constantImage(area, 1, 2, 32768.0f);
    SeparableFilter2D f;
    auto k = row({0.1f, 0.2f, 0.4f, 0.2f, 0.1f});
    ASSERT_TRUE(f.setKernels(*k, false));
    // A fatal failure inside the helper returns only from the helper; the wrapper makes it end
    // this test too.
    ASSERT_NO_FATAL_FAILURE(expectMaskRules(f, *in, *zero, *full, area, 3, 2));
    auto out = makeImage(area, 3, 2);
    // An all-zero kernel writes 0 unmasked and passes the input masked.
    f.setSeparableKernelSizes(5, 5);
    ASSERT_TRUE(f.apply(*in, *full, *out, IntRect()));
    EXPECT_TRUE(sameSamples(*out, *in, area));
    ASSERT_TRUE(f.apply(*in, *out, IntRect()));
    EXPECT_EQ(sampleAt(*out, 3, 3, 1), 0.0f);
    // Blending at mask 0 keeps the input.
    f.setKernels(*k, false);
    f.blendWithMask = true;
    // An 8-bit mask with 16-bit images: the mask's sample type need not be that of the input.
    // Columns 0 to 11 are clear, 12 to 23 are full.
    auto left = constantImage(area, 1, 1, 0.0f);
    for (int y = 0; y < 18; ++y)
        for (int x = 12; x < 24; ++x)
            setSample(*left, x, y, 0, 255.0f);
    ASSERT_TRUE(f.apply(*in, *left, *out, IntRect()));
    // The five taps reach two columns to each side. Column 9 reads up to column 11, where the mask
    // is still 0, while column 10 would already read the full mask at 12, so the comparison ends
    // before it.
    EXPECT_TRUE(sameSamples(*out, *in, IntRect(0, 0, 10, 18)));
}

TEST(SeparableFilter2D, TilesAndThreads)
{
    IntRect const whole(0, 0, 300, 200);
    auto in = randomImage(whole, 3, 1, 71);
    auto mask = randomImage(whole, 1, 4, 72);
    auto k = GaussianFilterSep::createGaussianKernel(2.0f, 6.0f);
    for (bool masked : {false, true})
    {
        SeparableFilter2D f;
        ASSERT_TRUE(f.setKernels(*k, true));
        // The same filter object serves every output in turn, so anything it kept from one output
        // area must not leak into the next.
        auto run = [&](BFImageBuffer& out) {
            return masked ? f.apply(*in, *mask, out, IntRect()) : f.apply(*in, out, IntRect());
        };
        auto all = makeImage(whole, 3, 1);
        ASSERT_TRUE(run(*all));
        // The tiles cover two opposite corners, the interior, a strip along the bottom and a
        // single column at the right edge.
        for (IntRect tile : {IntRect(0, 0, 64, 64), IntRect(120, 60, 200, 140), IntRect(236, 136, 300, 200),
                             IntRect(0, 190, 300, 200), IntRect(299, 0, 300, 200)})
        {
            auto part = makeImage(tile, 3, 1);
            // The input stays whole and only the output shrinks. Taps beyond a tile's edge must
            // come from the input; mirroring at the tile edge would make its border samples differ
            // from the full run.
            ASSERT_TRUE(run(*part));
            EXPECT_TRUE(sameSamples(*part, *all, tile)) << masked << " " << tile.left << "," << tile.top;
        }
        // One thread and eight must agree to the last sample, and also with the run made before a
        // limit was set, so how the rows are divided must not show in the result.
        f.setThreadLimit(1);
        auto one = makeImage(whole, 3, 1);
        ASSERT_TRUE(run(*one));
        f.setThreadLimit(8);
        auto eight = makeImage(whole, 3, 1);
        ASSERT_TRUE(run(*eight));
        EXPECT_TRUE(sameSamples(*one, *eight, whole));
        EXPECT_TRUE(sameSamples(*one, *all, whole));
    }
}

TEST(SeparableFilter2D, KernelsAndAreas)
{
    SeparableFilter2D f;
    // The first kernel is the horizontal one, the second the vertical one; they may differ in
    // length.
    ASSERT_TRUE(f.setKernels(*row({1, 2, 3, 2, 1}), *row({1, 1, 1, 1, 1, 1, 1, 1, 1}), true));
    EXPECT_EQ(f.kernelColumns, 5);
    EXPECT_EQ(f.secondKernelColumns, 9);
    f.updateMargin();
    // The margin is the larger reach of the two kernels: 5 taps reach 2, 9 taps reach 4. It is
    // read after updateMargin(), once both kernels are set.
    EXPECT_EQ(f.margin(), 4);
    // The taps 1, 2, 3, 2, 1 sum to 9, and normalising divides each by that sum.
    EXPECT_EQ(values(*f.horizontalKernel()), (std::vector<float>{1 / 9.0f, 2 / 9.0f, 3 / 9.0f, 2 / 9.0f, 1 / 9.0f}));

    // Refused in turn: a second row, an even width without a centre tap, 8-bit samples and three
    // channels.
    EXPECT_FALSE(f.setKernel(*makeImage(IntRect(0, 0, 5, 2), 1, 4), false));
    EXPECT_FALSE(f.setKernel(*makeImage(IntRect(0, 0, 4, 1), 1, 4), false));
    EXPECT_FALSE(f.setKernel(*makeImage(IntRect(0, 0, 5, 1), 1, 1), false));
    EXPECT_FALSE(f.setKernel(*makeImage(IntRect(0, 0, 5, 1), 3, 4), false));
    // A second kernel sized as a column becomes a row.
    f.setKernelSize(9, 1);
    ASSERT_TRUE(f.setSecondKernel(*row({1, 1, 1, 1, 1, 1, 1, 1, 1}), false));
    EXPECT_EQ(f.secondKernelRows, 1);
    EXPECT_EQ(f.secondKernelColumns, 9);

    SeparableFilter2D g;
    ASSERT_TRUE(g.setKernels(*row({1, 1, 1}), *row({1, 1, 1, 1, 1, 1, 1}), true));
    auto in = makeImage(IntRect(0, 0, 200, 200), 1, 4);
    auto out = makeImage(IntRect(0, 0, 200, 200), 1, 4);
    ASSERT_TRUE(g.setImages(*in, *out, IntRect(50, 50, 150, 110)));
    // Seven vertical taps reach 3 rows, so the intermediate needs rows 47 to 113 for an output of
    // rows 50 to 110. Its columns stay those of the output, because the horizontal pass has
    // already gathered the neighbours across.
    EXPECT_EQ(g.intermediate->area, IntRect(50, 47, 150, 113));
    ASSERT_TRUE(g.setImages(*in, *out, IntRect(50, 0, 150, 60)));
    // At the top the area is cut to the input: row -3 does not exist, so it begins at 0, while
    // below it still extends by 3 to row 63.
    EXPECT_EQ(g.intermediate->area, IntRect(50, 0, 150, 63));
    // Three channels into one are refused.
    auto rgb = makeImage(in->area, 3, 4);
    EXPECT_FALSE(g.apply(*rgb, *out, IntRect()));
}

TEST(GaussianFilterSep, Kernels)
{
    GaussianFilterSep f;
    EXPECT_EQ(f.sigmaX, 0.5f);
    EXPECT_EQ(f.sizeFactor, 6.0f);
    EXPECT_EQ(f.minSigma, 0.25f);
    // A new filter has its default sigma and size factor but no taps until a sigma or size is set.
    EXPECT_TRUE(f.kernelValues.empty());

    // Sigma 0.1 is raised to the minimum 0.25. The outer taps are then exp(-8) = 0.000335 before
    // normalising and the centre 1, which gives 0.99933 after it. Down, 3 * 6 = 18 becomes the odd
    // length 19.
    ASSERT_TRUE(f.setSigma(0.1f, 3.0f, 6.0f));
    EXPECT_EQ(f.sigmaX, 0.25f);
    ASSERT_EQ(f.kernelColumns, 3);
    EXPECT_NEAR(f.kernelValues[0], 0.00033524f, 1e-8f);
    EXPECT_NEAR(f.kernelValues[1], 0.99932957f, 1e-7f);
    EXPECT_EQ(f.secondKernelColumns, 19);

    struct Size
    {
        float sigma, factor;
        int taps;
        float storedFactor;
    };
    // The factor is held between 1 and 10: 0.5 is stored as 1 and 25 as 10. Sigma 1 with factor 1
    // still gives 3 taps, the least; 1 * 10 gives 11 and 2 * 6 = 12 gives 13, as lengths are made
    // odd.
    for (Size s : {Size{1, 0.5f, 3, 1}, Size{1, 25, 11, 10}, Size{2, 6, 13, 6}})
    {
        ASSERT_TRUE(f.setSigma(s.sigma, s.sigma, s.factor));
        EXPECT_EQ(f.kernelColumns, s.taps) << s.factor;
        EXPECT_EQ(f.sizeFactor, s.storedFactor);
    }
    struct ByteSize
    {
        int size;
        float sigma;
        int taps;
    };
    // The taps do not simply follow the size asked for. The results fit a ratio of size to sigma
    // cut to a whole number: 6 / 0.7 becomes 8 and 0.7 * 8 = 5.6 gives 5 taps; 5 / 1.7 becomes 2
    // and 3.4 gives 3.
    for (ByteSize s : {ByteSize{6, 1, 7}, ByteSize{7, 1, 7}, ByteSize{10, 2, 11}, ByteSize{6, 0.7f, 5},
                       ByteSize{5, 1.7f, 3}, ByteSize{8, 0.1f, 3}})
    {
        ASSERT_TRUE(f.setKernelSize(s.size, s.sigma));
        EXPECT_EQ(f.kernelColumns, s.taps) << s.size << " " << s.sigma;
    }
    // The last size was set with sigma 0.1, which this route raises to the minimum as well.
    EXPECT_EQ(f.sigmaX, 0.25f);

    auto k = GaussianFilterSep::createGaussianKernel(1.0f, 3.0f);
    ASSERT_EQ(k->Width(), 3);
    // With exp(-0.5) = 0.60653 on both sides of 1, the sum is 2.21306; the centre becomes 1 /
    // 2.21306 = 0.45186 and each side 0.27407.
    EXPECT_NEAR(values(*k)[0], 0.27406862f, 1e-8f);
    EXPECT_NEAR(values(*k)[1], 0.45186275f, 1e-8f);
    EXPECT_NEAR(values(*k)[2], 0.27406862f, 1e-8f);
    auto five = makeImage(IntRect(0, 0, 5, 1), 1, 4);
    ASSERT_TRUE(GaussianFilterSep::fillGaussianKernel(*five, 1.0f));
    EXPECT_NEAR(sampleAt(*five, 0, 0, 0), 0.05448869f, 1e-8f);
    EXPECT_NEAR(sampleAt(*five, 2, 0, 0), 0.40261996f, 1e-7f);
    auto tiny = GaussianFilterSep::createGaussianKernel(0.1f, 6.0f);
    // The static function does not raise sigma to the filter's minimum: at 0.1 the tap beside the
    // centre is exp(-50), about 1.9e-22, and not the 0.000335 seen with 0.25.
    EXPECT_NEAR(sampleAt(*tiny, 0, 0, 0), 1.9e-22f, 1e-23f);
    auto one = makeImage(IntRect(0, 0, 1, 1), 3, 4);
    ASSERT_TRUE(GaussianFilterSep::fillGaussianKernel(*one, 1.0f));
    // Filling writes every channel, so the last of the three is checked; setKernel() by contrast
    // refuses a three-channel kernel.
    EXPECT_EQ(sampleAt(*one, 0, 0, 2), 1.0f);
    for (auto bad : {makeImage(IntRect(0, 0, 4, 1), 1, 4), makeImage(IntRect(0, 0, 5, 2), 1, 4),
                     makeImage(IntRect(0, 0, 5, 1), 1, 2), makeImage(IntRect(0, 0, 5, 1), 1, 4, true)})
        EXPECT_FALSE(GaussianFilterSep::fillGaussianKernel(*bad, 1.0f));

    // Same taps as a plain separable filter given them.
    ASSERT_TRUE(f.setSigma(1.5f, 1.5f, 6.0f));
    SeparableFilter2D plain;
    ASSERT_TRUE(plain.setKernels(*f.horizontalKernel(), false));
    auto in = randomImage(IntRect(0, 0, 30, 30), 3, 2, 81);
    auto a = makeImage(in->area, 3, 2);
    auto b = makeImage(in->area, 3, 2);
    ASSERT_TRUE(f.apply(*in, *a, IntRect()));
    ASSERT_TRUE(plain.apply(*in, *b, IntRect()));
    EXPECT_TRUE(sameSamples(*a, *b, in->area));
}

// The device passes against the processor passes on the OpenCL device, over
// whole images and outputs inside larger inputs; images the device passes do
// not take run on the processor and reach the device output all the same.
TEST(GaussianFilterSep, DeviceAgreesWithTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // The object is not used again, but it must be named: a temporary would be destroyed at the
    // end of this statement, before the filters run.
    EnabledDevice const listed(device);
    struct Case
    {
        int channels;
        IntRect input, output;
        float sigma;
    };
    // The cases are a plain image, a shifted origin with three channels, an output inside a larger
    // input, and an image of 3 columns. In the last, sigma 3 gives 19 taps reaching 9 columns, so
    // the mirroring has to fold back several times.
    for (Case c : {Case{1, IntRect(0, 0, 100, 60), IntRect(0, 0, 100, 60), 1.0f},
                   Case{3, IntRect(3, -2, 80, 51), IntRect(3, -2, 80, 51), 2.5f},
                   Case{1, IntRect(0, 0, 40, 30), IntRect(5, 4, 31, 25), 4.0f},
                   Case{1, IntRect(0, 0, 3, 40), IntRect(0, 0, 3, 40), 3.0f}})
    {
        auto in = randomImage(c.input, c.channels, 4, 400);
        auto onProcessor = makeImage(c.output, c.channels, 4);
        auto onDevice = makeImage(c.output, c.channels, 4);
        GaussianFilterSep cpu;
        ASSERT_TRUE(cpu.setSigma(c.sigma, c.sigma, 6.0f));
        ASSERT_TRUE(cpu.apply(*in, *onProcessor, IntRect()));
        GaussianFilterSep gpu;
        ASSERT_TRUE(gpu.setSigma(c.sigma, c.sigma, 6.0f));
        // The order is upload, filter, download; onDevice holds the result only after
        // downloadResult().
        ASSERT_TRUE(gpu.uploadInputImage(in, onDevice, 9));
        ASSERT_TRUE(gpu.filter());
        // Without this check a silent fallback would compare the processor with itself, and the
        // test would pass without using the device.
        EXPECT_EQ(gpu.deviceFallback, 0);
        ASSERT_TRUE(gpu.downloadResult(onDevice));
        EXPECT_LE(largestDifference(*onDevice, toMat(*onProcessor), c.output), 1e-5) << c.channels << " " << c.sigma;
        // The area processed is that of the input, even where the output covers only part of it.
        EXPECT_EQ(gpu.processingArea, c.input);
    }
    // A constant stays constant; 8-bit device images and general kernels run
    // on the processor.
    IntRect const area(0, 0, 50, 40);
    auto flat = constantImage(area, 1, 4, 0.625f);
    auto flatOut = makeImage(area, 1, 4);
    GaussianFilterSep g;
    g.setSigma(3.0f, 1.0f, 6.0f);
    ASSERT_TRUE(g.uploadInputImage(flat, flatOut, 9));
    ASSERT_TRUE(g.filter());
    ASSERT_TRUE(g.downloadResult(flatOut));
    EXPECT_LE(largestDifference(*flatOut, toMat(*flat), area), 1e-6);

    auto bytes = randomImage(area, 3, 1, 401);
    auto bytesOut = makeImage(area, 3, 1);
    auto expected = makeImage(area, 3, 1);
    GaussianFilterSep onProcessor;
    onProcessor.setSigma(3.0f, 1.0f, 6.0f);
    ASSERT_TRUE(onProcessor.apply(*bytes, *expected, IntRect()));
    GaussianFilterSep h;
    h.setSigma(3.0f, 1.0f, 6.0f);
    ASSERT_TRUE(h.uploadInputImage(bytes, bytesOut, 9));
    ASSERT_TRUE(h.filter());
    // The 8-bit images are counted as one fallback, and since both results then come from the
    // processor they must match exactly, not within a tolerance.
    EXPECT_EQ(h.deviceFallback, 1);
    ASSERT_TRUE(h.downloadResult(bytesOut));
    EXPECT_TRUE(sameSamples(*bytesOut, *expected, area));

    SeparableFilter2D general;
    ASSERT_TRUE(general.setKernels(*row({0.25f, 0.5f, 0.25f}), false));
    auto generalOut = makeImage(area, 1, 4);
    auto generalExpected = makeImage(area, 1, 4);
    ASSERT_TRUE(general.apply(*flat, *generalExpected, IntRect()));
    ASSERT_TRUE(general.uploadInputImage(flat, generalOut, 9));
    ASSERT_TRUE(general.filter());
    ASSERT_TRUE(general.downloadResult(generalOut));
    EXPECT_TRUE(sameSamples(*generalOut, *generalExpected, area));
}

// The blocked run (both passes per block of rows) gives the samples of the
// two passes through the intermediate buffer, at every sample type, for
// narrow and short images, tiles, and kernels longer than the image.
TEST(SeparableFilter2D, BlockedRunEqualsTheTwoPasses)
{
    struct Case
    {
        int bytes, channels;
        IntRect input, area;
        float sigma;
    };
    // The third case is 8 columns wide while sigma 4 gives 25 taps. The fourth is 7 rows high
    // while sigma 2.1 down gives 13. The second filters only part of its input, down to the bottom
    // edge.
    for (Case c : {Case{4, 1, IntRect(0, 0, 700, 300), IntRect(0, 0, 700, 300), 2.0f},
                   Case{1, 3, IntRect(0, 0, 300, 200), IntRect(20, 150, 290, 200), 5.0f},
                   Case{2, 1, IntRect(-5, -5, 3, 90), IntRect(-5, -5, 3, 90), 4.0f},
                   Case{4, 3, IntRect(0, 0, 600, 7), IntRect(0, 0, 600, 7), 3.0f}})
    {
        auto in = randomImage(c.input, c.channels, c.bytes, 600);
        auto blocked = makeImage(c.input, c.channels, c.bytes);
        auto twoPasses = makeImage(c.input, c.channels, c.bytes);
        GaussianFilterSep f;
        // The two sigmas differ, so exchanging the passes would show.
        ASSERT_TRUE(f.setSigma(c.sigma, c.sigma * 0.7f, 6.0f));
        ASSERT_TRUE(f.apply(*in, *blocked, c.area));
        // Sets up the intermediate buffer that apply_horizontal() fills and apply_vertical()
        // reads, so it has to come before both.
        ASSERT_TRUE(f.setImages(*in, *twoPasses, c.area));
        ASSERT_TRUE(f.selectChannels(-1, -1));
        // The template type must match the sample size of the images. && keeps the order and skips
        // the vertical pass if the horizontal one fails.
        bool const done = c.bytes == 1   ? f.apply_horizontal<uint8_t>() && f.apply_vertical<uint8_t>()
                          : c.bytes == 2 ? f.apply_horizontal<uint16_t>() && f.apply_vertical<uint16_t>()
                                         : f.apply_horizontal<float>() && f.apply_vertical<float>();
        ASSERT_TRUE(done);
        // Compared within c.area only, the part both runs were asked to write.
        EXPECT_TRUE(sameSamples(*blocked, *twoPasses, c.area)) << c.bytes << " " << c.sigma;
    }
}

// The general and masked device passes against the processor passes on the
// OpenCL device: tap tables with negative taps, masks of each sample type
// with clear regions (where the input passes through), Gaussian masked
// passes; blending and inverted masks stay with the processor.
TEST(SeparableFilter2D, GeneralAndMaskedDevicePassesAgreeWithTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const listed(device);
    int const kind = device->defaultBufferKind();
    struct Case
    {
        char const* name;
        int channels;
        IntRect input, output;
        int maskBytes;  // 0: no mask
        bool gaussian;
        bool blend;
        // The expected deviceFallback: 0 when the device does the work, 1 when the processor takes
        // over.
        int fallback;
    };
    IntRect const whole(0, 0, 70, 45);
    for (Case c : {Case{"general", 1, whole, whole, 0, false, false, 0},
                   Case{"general rgb inside", 3, IntRect(-4, 2, 60, 50), IntRect(1, 6, 50, 41), 0, false, false, 0},
                   Case{"masked 16-bit", 1, whole, whole, 2, false, false, 0},
                   Case{"masked 8-bit rgb", 3, whole, whole, 1, false, false, 0},
                   Case{"masked float gaussian", 1, whole, whole, 4, true, false, 0},
                   Case{"masked 16-bit gaussian rgb", 3, whole, whole, 2, true, false, 0},
                   Case{"blended", 1, whole, whole, 2, false, true, 1}})
    {
        auto in = randomImage(c.input, c.channels, 4, 700);
        // The mask: random, with a clear band where every tap is 0.
        auto mask = c.maskBytes ? randomImage(c.input, 1, c.maskBytes, 701) : nullptr;
        // The clear band covers columns 20 to 39 from the left edge over the full height, wide
        // enough that the longest horizontal kernel here, 9 taps, fits inside it.
        if (mask)
            for (int y = c.input.top; y < c.input.bottom; ++y)
                for (int x = c.input.left + 20; x < c.input.left + 40; ++x)
                    setSample(*mask, x, y, 0, 0.0f);
        std::unique_ptr<SeparableFilter2D> cpu, gpu;
        for (auto* f : {&cpu, &gpu})
        {
            if (c.gaussian)
            {
                auto g = std::make_unique<GaussianFilterSep>();
                ASSERT_TRUE(g->setSigma(1.5f, 2.5f, 6.0f));
                *f = std::move(g);
            }
            else
            {
                *f = std::make_unique<SeparableFilter2D>();
                // The taps are asymmetric, partly negative and not normalised: they sum to 1.85
                // across and 0.8 down. A reversed tap table or an unwanted normalisation would
                // therefore be noticed.
                ASSERT_TRUE((*f)->setKernels(*row({-0.25f, 0.5f, 1.0f, 0.5f, 0.1f}), *row({0.3f, 0.6f, -0.1f}), false));
            }
            (*f)->blendWithMask = c.blend;
        }
        auto onProcessor = makeImage(c.output, c.channels, 4);
        if (mask)
            ASSERT_TRUE(cpu->apply(*in, *mask, *onProcessor, IntRect())) << c.name;
        else
            ASSERT_TRUE(cpu->apply(*in, *onProcessor, IntRect())) << c.name;

        GPImagePtr const deviceIn = device->uploadImage(in, kind);
        // Uploading a new image is how the device output is created; its contents are replaced by
        // the filter.
        GPImagePtr const deviceOut = device->uploadImage(makeImage(c.output, c.channels, 4), kind);
        // A null mask stands for no mask, so the same setGPUImages() call serves both kinds of
        // case.
        GPImagePtr const deviceMask = mask ? device->uploadImage(mask, kind) : nullptr;
        ASSERT_TRUE(deviceIn && deviceOut && (!mask || deviceMask)) << c.name;
        ASSERT_TRUE(gpu->setGPUImages(device, deviceIn, deviceOut, deviceMask));
        ASSERT_TRUE(gpu->filter()) << c.name;
        EXPECT_EQ(gpu->deviceFallback, c.fallback) << c.name;
        BFImageBufferPtr const onDevice = gpu->downloadImage(deviceOut);
        ASSERT_TRUE(onDevice);
        EXPECT_LE(largestDifference(*onDevice, toMat(*onProcessor), c.output), 1e-5) << c.name;
        if (mask)
        {
            // Column 30 lies at least 9 columns inside the band, beyond the reach of 4, so every
            // tap there is masked out. The input must come through exactly, not merely within the
            // tolerance.
            EXPECT_EQ(sampleAt(*onDevice, c.input.left + 30, c.input.top + 9, 0),
                      sampleAt(*in, c.input.left + 30, c.input.top + 9, 0))
                << c.name;
        }
    }
}

// Two threads filtering different images on the device at once, with
// different kernels of each pass kind, get the processor's results: the
// launches of one record type take turns and each thread fills its own record.
TEST(SeparableFilter2D, DeviceRunsOnTwoThreadsAtOnce)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    int const kind = device->defaultBufferKind();
    IntRect const area(0, 0, 90, 70);
    // Results go back through the pointers and are judged after the threads end. An early return
    // skips the final subtraction, so fallbacks stays at 0 or above and fails the check for -100.
    auto work = [&](int index, double* worst, int* fallbacks) {
        *worst = 0.0;
        *fallbacks = 0;
        auto in = randomImage(area, 1, 4, 900u + unsigned(index));
        // The kernels have 3 and 5 taps, so a thread that ran with the other's parameters would
        // get clearly different samples.
        std::vector<float> const h = index == 0 ? std::vector<float>{0.2f, 0.6f, 0.2f}
                                                : std::vector<float>{0.1f, -0.2f, 0.5f, 0.4f, 0.2f};
        // Several rounds make it likelier that the two threads overlap on the device. The filters
        // and images are each round's own; only the device is shared.
        for (int round = 0; round < 6; ++round)
        {
            SeparableFilter2D cpu, gpu;
            if (!cpu.setKernels(*row(h), false) || !gpu.setKernels(*row(h), false))
                return;
            auto expected = makeImage(area, 1, 4);
            if (!cpu.apply(*in, *expected, IntRect()))
                return;
            GPImagePtr const deviceIn = device->uploadImage(in, kind);
            GPImagePtr const deviceOut = device->uploadImage(makeImage(area, 1, 4), kind);
            if (!deviceIn || !deviceOut || !gpu.setGPUImages(device, deviceIn, deviceOut, nullptr) || !gpu.filter())
                return;
            *fallbacks += gpu.deviceFallback;
            BFImageBufferPtr const result = gpu.downloadImage(deviceOut);
            if (!result)
                return;
            *worst = std::max(*worst, largestDifference(*result, toMat(*expected), area));
        }
        *fallbacks -= 100;  // finished every round
    };
    // The initial 1.0 is far above the tolerance; work() resets it to 0 and then keeps the largest
    // difference of all rounds.
    double worst[2] = {1.0, 1.0};
    int fallbacks[2] = {0, 0};
    std::thread first(work, 0, &worst[0], &fallbacks[0]);
    std::thread second(work, 1, &worst[1], &fallbacks[1]);
    // Both joins come before the results are read, and before the arrays and the locals that work
    // captures by reference go out of scope.
    first.join();
    second.join();
    for (int i = 0; i < 2; ++i)
    {
        // Six finished rounds without a fallback give 0 - 100 = -100; a single fallback would give
        // -99.
        EXPECT_EQ(fallbacks[i], -100) << i;
        EXPECT_LE(worst[i], 1e-5) << i;
    }
}
