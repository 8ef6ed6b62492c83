// The pedestal against an independent chain (OpenCV's Gaussian and Sobel,
// the logistic curve evaluated directly, the blend by hand), its derived
// settings, its cascade masks and its refusals.
#include "FilterTestImages.h"
#include "PyramidFilterReferences.h"
#include "PedestalFilter.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace filtertest;
using namespace pyramidtest;

namespace
{

// Gradient magnitude with the 3 x 3 Sobel pair scaled so that a step of V gives V.
cv::Mat gradient(cv::Mat const& m)
{
    cv::Mat gx, gy, magnitude;
    cv::Sobel(m, gx, CV_32F, 1, 0, 3, 0.25, 0.0, cv::BORDER_REFLECT_101);
    cv::Sobel(m, gy, CV_32F, 0, 1, 3, 0.25, 0.0, cv::BORDER_REFLECT_101);
    cv::magnitude(gx, gy, magnitude);
    return magnitude;
}

// A float image of logarithmic code values, white at the largest code.
BFImageBufferPtr codeImage(IntRect const& area)
{
    auto b = makeImage(area, 1, 4);
    b->maxValue = 32767;
    return b;
}

// Noisy code values with a soft ramp and a hard step of 5 stops.
BFImageBufferPtr scene(IntRect const& area)
{
    auto b = randomImage(area, 1, 4, 3);
    b->maxValue = 32767;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            setSample(*b, x, y, 0,
                      14000.0f + 60.0f * float(y) + 300.0f * sampleAt(*b, x, y, 0) + (x >= 40 ? 5000.0f : 0.0f));
    return b;
}

bool runFilter(PedestalFilter& f, BFImageBufferPtr in, BFImageBufferPtr out)
{
    return f.setImages(in, out, IntRect()) && f.setup() && f.filter();
}

}  // namespace

TEST(PedestalFilter, DerivedSettings)
{
    PedestalFilter f;
    EXPECT_EQ(f.windowForSigma(1.2f), 7);
    EXPECT_EQ(f.windowForSigma(0.3f), 3);
    EXPECT_EQ(f.windowForSigma(2.0f), 7);
    f.setGaussianSigma(1.5f);
    EXPECT_EQ(f.gaussianSigma, 1.2f);
    f.setBilateralStrength(0.1f);
    EXPECT_EQ(f.bilateralStrength, 0.5f);

    struct Case
    {
        float xoffset, width;
        float span, slope, tableWidth;
    };
    // The defaults; the tone scaling's values; a width the table limits to 3.
    Case const cases[] = {{1.0f, 1.0f, 4.0f, 1.73f, 1.0f}, {3.0f, 0.5f, 4.5f, 3.46f, 0.5f}, {1.0f, 5.0f, 10.0f, 0.5767f, 3.0f}};
    for (Case const& c : cases)
    {
        PedestalFilter p;
        p.setShaperXoffset(c.xoffset);
        p.setShaperWidth(c.width);
        EXPECT_EQ(p.shaperWidth, c.width);
        ASSERT_TRUE(p.setup());
        EXPECT_FLOAT_EQ(p.shaperTable.range, c.span);
        EXPECT_NEAR(p.shaperTable.slope, c.slope, 1e-4);
        EXPECT_EQ(p.shaperTable.centre, c.tableWidth);
        EXPECT_EQ(p.shaperTable.size, 65536);
        EXPECT_EQ(p.cvPerStop, 1000.0f);
    }
    PedestalFilter negative;
    negative.shaperXoffset = -2.0f;
    ASSERT_TRUE(negative.setup());
    EXPECT_EQ(negative.shaperTable.offset, 0.0f);

    for (int w : {3, 4, 5, 6, 7})
    {
        PedestalFilter p;
        p.sobelWindow = w;
        ASSERT_TRUE(p.setup());
        EXPECT_EQ(p.sobelFilter.kernelSize, w == 5 || w == 7 ? w : 3) << w;
    }
    // The bilateral smoothing: signal-independent and on the processor,
    // thresholds in code values.
    PedestalFilter b;
    b.smoothingMode = 1;
    b.bilateralFilter.setNoiseModel(1);
    b.setBilateralStrength(2.0f);
    ASSERT_TRUE(b.setup());
    EXPECT_EQ(b.bilateralFilter.noiseModel, 0);
    EXPECT_EQ(b.bilateralFilter.computeMode, 0);
    EXPECT_EQ(b.bilateralFilter.thresholds[0], 2000.0f);
    EXPECT_EQ(b.bilateralWindow, 7);
}

TEST(PedestalFilter, MatchesTheIndependentChain)
{
    IntRect const area(0, 0, 80, 50);
    auto in = scene(area);
    cv::Mat const input = toMat(*in);
    struct Case
    {
        bool preBlur;
        float xoffset, width;
    };
    Case const cases[] = {{true, 1.0f, 1.0f}, {false, 0.5f, 0.5f}, {true, 3.0f, 0.5f}};
    for (Case const& c : cases)
    {
        PedestalFilter f;
        f.preBlur = c.preBlur;
        f.setShaperXoffset(c.xoffset);
        f.setShaperWidth(c.width);
        auto out = codeImage(area);
        ASSERT_TRUE(runFilter(f, in, out));
        cv::Mat const g = gradient(c.preBlur ? gaussian(input, 5, 1.0f) : input);
        cv::Mat const smooth = gaussian(input, 7, 1.2f);
        double worstMask = 0.0, worst = 0.0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x)
            {
                float const m = logistic(g.at<float>(y, x) / 1000.0f, c.xoffset, c.width);
                float const want = input.at<float>(y, x) * m + smooth.at<float>(y, x) * (1.0f - m);
                worstMask = std::max(worstMask, double(std::abs(sampleAt(*f.maskingSignal, x, y, 0) - m)));
                worst = std::max(worst, double(std::abs(sampleAt(*out, x, y, 0) - want)));
            }
        EXPECT_LE(worstMask, 1e-3) << c.xoffset;
        EXPECT_LE(worst, 0.5) << c.xoffset;  // code values, out of some 20000
        // Unblurred, the 5-stop step is past the shaper's end: the input is kept there.
        if (!c.preBlur)
        {
            EXPECT_EQ(sampleAt(*f.maskingSignal, 40, 25, 0), 1.0f);
            EXPECT_EQ(sampleAt(*out, 40, 25, 0), sampleAt(*in, 40, 25, 0));
        }
    }
    // A flat image: no mask, the output is the smoothed (here unchanged) image.
    PedestalFilter flat;
    auto constant = constantImage(area, 1, 4, 15000.0f);
    constant->maxValue = 32767;
    auto out = codeImage(area);
    ASSERT_TRUE(runFilter(flat, constant, out));
    EXPECT_LE(largestDifference(*flat.maskingSignal, cv::Mat::zeros(50, 80, CV_32F), area), 1e-6);
    EXPECT_LE(largestDifference(*out, toMat(*constant), area), 0.01);
}

TEST(PedestalFilter, SmoothingModes)
{
    IntRect const area(0, 0, 64, 40);
    auto in = scene(area);
    PedestalFilter gauss, masked, bilateral;
    masked.smoothingMode = 2;
    masked.preBlur = false;
    bilateral.smoothingMode = 1;
    auto a = codeImage(area), b = codeImage(area), c = codeImage(area);
    ASSERT_TRUE(runFilter(gauss, in, a));
    ASSERT_TRUE(runFilter(masked, in, b));
    ASSERT_TRUE(runFilter(bilateral, in, c));
    // Masked smoothing keeps the input along the step, where the mask is 1,
    // and smooths elsewhere.
    cv::Mat const smooth = gaussian(toMat(*in), 7, 1.2f);
    for (int y = 5; y < 35; ++y)
        EXPECT_NEAR(sampleAt(*masked.smoothedImage, 40, y, 0), sampleAt(*in, 40, y, 0), 0.01f) << y;
    EXPECT_GT(largestDifference(*masked.smoothedImage, toMat(*in), IntRect(5, 5, 30, 35)), 50.0);
    // The bilateral (2000-code threshold) smooths the noise but not the 5000-code step.
    EXPECT_NEAR(sampleAt(*bilateral.smoothedImage, 39, 20, 0), sampleAt(*in, 39, 20, 0), 400.0f);
    EXPECT_LT(std::abs(sampleAt(*c, 15, 20, 0) - smooth.at<float>(20, 15)), 150.0f);
}

TEST(PedestalFilter, CascadeMasks)
{
    IntRect const area(0, 0, 60, 40);
    auto in = scene(area);
    {
        PedestalFilter f;  // no cascade mask asked for: none made
        auto out = codeImage(area);
        ASSERT_TRUE(runFilter(f, in, out));
        EXPECT_EQ(f.cascadeMask, nullptr);
    }
    {
        PedestalFilter f;
        f.produceCascadeMask = true;
        f.useLocalRange = false;
        auto out = codeImage(area);
        ASSERT_TRUE(runFilter(f, in, out));
        EXPECT_EQ(f.cascadeMask, f.maskingSignal);
    }
    PedestalFilter f;
    f.produceCascadeMask = true;
    auto out = codeImage(area);
    ASSERT_TRUE(runFilter(f, in, out));
    ASSERT_NE(f.cascadeMask, nullptr);
    ASSERT_NE(f.cascadeMask, f.maskingSignal);
    bool atLeastMask = true, larger = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
        {
            float const c = sampleAt(*f.cascadeMask, x, y, 0), m = sampleAt(*f.maskingSignal, x, y, 0);
            atLeastMask = atLeastMask && c >= m;
            larger = larger || c > m + 0.01f;
        }
    EXPECT_TRUE(atLeastMask);
    EXPECT_TRUE(larger);  // the local range adds to the masking signal

    // An input mask: the masking signal never falls below it.
    auto input = constantImage(area, 1, 4, 0.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            setSample(*input, x, y, 0, 0.75f);
    EXPECT_FALSE(f.setCascadeMask(makeImage(IntRect(0, 0, 30, 20), 1, 4)));
    EXPECT_NE(f.cascadeMask, nullptr);
    ASSERT_TRUE(f.setCascadeMask(input));
    f.useInputMask = true;
    f.produceCascadeMask = false;
    ASSERT_TRUE(f.filter());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_GE(sampleAt(*f.maskingSignal, x, y, 0), sampleAt(*input, x, y, 0));
    EXPECT_EQ(f.cascadeMask, input);
}

TEST(PedestalFilter, OneChannelGivesTheGeneralPassesPictureToTheBit)
{
    // One channel takes the side-by-side passes; the same samples in both
    // channels of a two-channel image take the general ones. Bilateral
    // smoothing, local range cascade and an input mask: every step in play.
    IntRect const area(0, 0, 61, 43);  // odd widths end rows in remainders
    auto single = scene(area);
    auto pair = makeImage(area, 2, 4);
    pair->maxValue = 32767;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 2; ++c)
                setSample(*pair, x, y, c, sampleAt(*single, x, y, 0));
    BFImageBufferPtr pedestals[2], cascades[2];
    for (int k = 0; k < 2; ++k)
    {
        PedestalFilter f;
        f.smoothingMode = 1;
        f.setBilateralStrength(3.0f);
        f.produceCascadeMask = true;
        f.localRangeRadius = 2.5f;
        auto in = k == 0 ? single : pair;
        pedestals[k] = makeImage(area, k + 1, 4);
        pedestals[k]->maxValue = 32767;
        ASSERT_TRUE(f.setImages(in, pedestals[k], IntRect()) && f.setup());
        // The run makes its cascade mask in the buffer of the one it was given.
        auto floorMask = constantImage(area, 1, 4, 0.0f);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < 20; ++x)
                setSample(*floorMask, x, y, 0, 0.6f);
        ASSERT_TRUE(f.setCascadeMask(floorMask));
        f.useInputMask = true;
        ASSERT_TRUE(f.filter());
        cascades[k] = f.cascadeMask;
    }
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            ASSERT_EQ(sampleAt(*pedestals[0], x, y, 0), sampleAt(*pedestals[1], x, y, 0)) << x << "," << y;
            ASSERT_EQ(sampleAt(*pedestals[0], x, y, 0), sampleAt(*pedestals[1], x, y, 1)) << x << "," << y;
            ASSERT_EQ(sampleAt(*cascades[0], x, y, 0), sampleAt(*cascades[1], x, y, 0)) << x << "," << y;
        }
}

TEST(PedestalFilter, TheCascadeMaskIsTheShapedRangeAtLeastTheMaskingSignal)
{
    // The local range filter run on its own, shaper included, then the
    // larger of it and the masking signal: the cascade mask to the bit.
    IntRect const area(0, 0, 61, 43);
    auto in = scene(area);
    PedestalFilter f;
    f.produceCascadeMask = true;
    f.localRangeRadius = 2.5f;
    f.localRangeXoffset = 1.5f;
    f.localRangeWidth = 0.5f;
    auto out = codeImage(area);
    ASSERT_TRUE(runFilter(f, in, out));
    ASSERT_NE(f.cascadeMask, f.maskingSignal);

    LocalRangeFilter range;
    ASSERT_TRUE(range.setRadiusAndSigma(2.5f, f.localRangeSigma));
    ASSERT_TRUE(range.setShaperTable(f.shaperTableSize, 1.5f, 0.5f));
    auto shaped = codeImage(area);
    ASSERT_TRUE(range.setImages(in, shaped, IntRect()) && range.filter());
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ASSERT_EQ(sampleAt(*f.cascadeMask, x, y, 0),
                      std::max(sampleAt(*shaped, x, y, 0), sampleAt(*f.maskingSignal, x, y, 0)))
                << x << "," << y;
}

TEST(PedestalFilter, Refusals)
{
    IntRect const area(0, 0, 30, 20);
    auto in = scene(area);
    PedestalFilter f;
    auto out16 = makeImage(area, 1, 2);
    EXPECT_FALSE(f.setImages(in, out16, IntRect()));
    EXPECT_FALSE(f.setImages(constantImage(area, 1, 2, 5.0f), codeImage(area), IntRect()));
    auto out = codeImage(area);
    ASSERT_TRUE(f.setImages(in, out, IntRect()));
    EXPECT_FALSE(f.filter());  // before setup
    ASSERT_TRUE(f.setup());
    f.useInputMask = true;  // but no cascade mask
    EXPECT_FALSE(f.filter());
    f.useInputMask = false;
    EXPECT_TRUE(f.filter());

    // A processing area inside the output: only that area is written.
    auto marked = constantImage(area, 1, 4, -5.0f);
    PedestalFilter inner;
    IntRect const part(5, 4, 25, 16);
    ASSERT_TRUE(inner.setImages(in, marked, part) && inner.setup() && inner.filter());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(sampleAt(*marked, x, y, 0) == -5.0f, !IntRect(x, y, x + 1, y + 1).EnclosedBy(part)) << x << " " << y;
}
