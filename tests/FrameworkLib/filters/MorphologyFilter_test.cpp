// Erosion and dilation against OpenCV's erode and dilate with
// BORDER_REFLECT_101, the structuring elements, the binary levels of each
// sample type, grey-scale erosion at the buffer's own scale, refusals,
// tiles and threads.
#include "BinaryDilationFilter.h"
#include "BinaryErosionFilter.h"
#include "FilterTestImages.h"
#include "GrayscaleDilationFilter.h"
#include "GrayscaleErosionFilter.h"

#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

using namespace filtertest;

namespace
{

cv::Mat elementMat(MorphologyFilter const& f)
{
    cv::Mat k(f.kernelRows, f.kernelColumns, CV_8U);
    for (int i = 0; i < f.kernelRows * f.kernelColumns; ++i)
        k.data[i] = f.kernelValues[size_t(i)] != 0.0f ? 1 : 0;
    return k;
}

int ones(MorphologyFilter const& f)
{
    return int(std::count(f.kernelValues.begin(), f.kernelValues.end(), 1.0f));
}

// u reflected about first and last without repeating them, then clamped.
int mirrored(int u, int first, int last)
{
    u = u < first ? 2 * first - u : u;
    u = u > last ? 2 * last - u : u;
    return std::min(last, std::max(first, u));
}

// The grey-scale dilation (or erosion) of a flat element as written: the
// centre, then the larger (smaller) with each one of the element in turn.
float extremeOverElement(BFImageBuffer const& in, MorphologyFilter const& f, int x, int y, bool dilate)
{
    IntRect const b = in.area;
    float d = sampleAt(in, x, y, 0);
    for (int r = 0; r < f.kernelRows; ++r)
        for (int c = 0; c < f.kernelColumns; ++c)
            if (f.kernelValues[size_t(r * f.kernelColumns + c)] != 0.0f)
            {
                int const u = mirrored(x + c - f.kernelColumns / 2, b.left, b.right - 1);
                int const v = mirrored(y + r - f.kernelRows / 2, b.top, b.bottom - 1);
                float const n = sampleAt(in, u, v, 0);
                d = dilate ? (d < n ? n : d) : (n < d ? n : d);
            }
    return d;
}

}  // namespace

TEST(MorphologyFilter, Elements)
{
    GrayscaleDilationFilter f;
    EXPECT_TRUE(f.kernelValues.empty());
    for (float size : {0.0f, 1.0f, 2.0f, 3.0f})
    {
        f.setStructuringElement(true, size);
        EXPECT_EQ(f.elementSize(), 3);
        EXPECT_EQ(ones(f), 9);
    }
    struct Case
    {
        float size;
        int side, count;
    };
    for (Case c : {Case{4, 5, 13}, Case{5, 5, 21}, Case{8, 9, 49}})
    {
        EXPECT_EQ(f.setStructuringElement(true, c.size), c.size / 2);
        EXPECT_EQ(f.elementSize(), c.side);
        EXPECT_EQ(ones(f), c.count) << c.size;
    }
    EXPECT_EQ(f.setStructuringElement(false, 3.0f), 1.5f);
    EXPECT_EQ(f.elementSize(), 9);
    f.setMinimumRadius(0.25f);
    EXPECT_EQ(f.setStructuringElement(false, 5.0f), 2.5f);
    EXPECT_EQ(f.elementSize(), 15);
    EXPECT_FLOAT_EQ(f.kernelValues[7], std::exp(-49.0f / 12.5f));
    EXPECT_FALSE(f.flatElement);

    struct Level
    {
        int bytes;
        uint16_t minimum, low, mid, high, maximum;
    };
    for (Level l : {Level{1, 0, 0, 128, 255, 255}, Level{2, 0, 1, 16384, 32766, 32767}, Level{4, 0, 1, 0, 32766, 32767},
                    Level{3, 0, 0, 1, 1, 1}})
    {
        EXPECT_EQ(f.binaryMinimum(l.bytes), l.minimum);
        EXPECT_EQ(f.binaryLow(l.bytes), l.low);
        EXPECT_EQ(f.binaryMid(l.bytes), l.mid);
        EXPECT_EQ(f.binaryHigh(l.bytes), l.high);
        EXPECT_EQ(f.binaryMaximum(l.bytes), l.maximum) << l.bytes;
    }
}

// Flat elements: grey-scale erosion and dilation are OpenCV's erode and
// dilate; the binary forms are those of the thresholded mask.
TEST(MorphologyFilter, MatchesOpenCV)
{
    IntRect const area(-3, 2, 70, 51);
    for (int bytes : {1, 2, 4})
        for (float size : {3.0f, 5.0f, 8.0f})
        {
            auto in = randomImage(area, 1, bytes, 200u + unsigned(bytes));
            auto out = makeImage(area, 1, bytes);
            GrayscaleErosionFilter erosion;
            GrayscaleDilationFilter dilation;
            erosion.setStructuringElement(true, size);
            dilation.setStructuringElement(true, size);
            cv::Mat expected;
            ASSERT_TRUE(erosion.apply(*in, *out, area));
            cv::erode(toMat(*in), expected, elementMat(erosion), cv::Point(-1, -1), 1, cv::BORDER_REFLECT_101);
            EXPECT_EQ(largestDifference(*out, expected, area), 0.0) << bytes << " " << size;
            ASSERT_TRUE(dilation.apply(*in, *out, area));
            cv::dilate(toMat(*in), expected, elementMat(dilation), cv::Point(-1, -1), 1, cv::BORDER_REFLECT_101);
            EXPECT_EQ(largestDifference(*out, expected, area), 0.0) << bytes << " " << size;

            // A mask of set and unset pixels (a quarter set).
            auto mask = makeImage(area, 1, bytes);
            float const set = bytes == 1 ? 255.0f : (bytes == 2 ? 32767.0f : 1.0f);
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    setSample(*mask, x, y, 0, sampleAt(*in, x, y, 0) > 0.75f * float(in->maxValue) ? set : 0.0f);
            BinaryErosionFilter binaryErosion;
            BinaryDilationFilter binaryDilation(size);
            binaryErosion.setStructuringElement(true, size);
            ASSERT_TRUE(binaryErosion.apply(*mask, *out, area));
            cv::erode(toMat(*mask), expected, elementMat(binaryErosion), cv::Point(-1, -1), 1, cv::BORDER_REFLECT_101);
            EXPECT_EQ(largestDifference(*out, expected, area), 0.0) << bytes << " " << size;
            ASSERT_TRUE(binaryDilation.apply(*mask, *out, area));
            cv::dilate(toMat(*mask), expected, elementMat(binaryDilation), cv::Point(-1, -1), 1,
                       cv::BORDER_REFLECT_101);
            EXPECT_EQ(largestDifference(*out, expected, area), 0.0) << bytes << " " << size;
        }
}

TEST(MorphologyFilter, BinaryLevels)
{
    IntRect const area(0, 0, 9, 9);
    BinaryErosionFilter erosion;
    erosion.setStructuringElement(true, 3.0f);
    // 254 is unset in 8-bit masks: its neighbours are cleared.
    auto bytes = constantImage(area, 1, 1, 255.0f);
    setSample(*bytes, 4, 4, 0, 254.0f);
    auto out = makeImage(area, 1, 1);
    ASSERT_TRUE(erosion.apply(*bytes, *out, area));
    EXPECT_EQ(sampleAt(*out, 3, 3, 0), 0.0f);
    EXPECT_EQ(sampleAt(*out, 1, 1, 0), 255.0f);
    // 0.99997 is set in float masks; NaN is not.
    auto floats = constantImage(area, 1, 4, 0.99997f);
    setSample(*floats, 4, 4, 0, std::nanf(""));
    auto floatOut = makeImage(area, 1, 4);
    ASSERT_TRUE(erosion.apply(*floats, *floatOut, area));
    EXPECT_EQ(sampleAt(*floatOut, 1, 1, 0), 1.0f);
    EXPECT_EQ(sampleAt(*floatOut, 5, 5, 0), 0.0f);
    // A 16-bit mask at the buffer's full value 32768 comes out at 32767,
    // which still counts as set for a second pass.
    auto shorts = constantImage(area, 1, 2, 0.0f);
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x)
            setSample(*shorts, x, y, 0, 32768.0f);
    auto once = makeImage(area, 1, 2);
    auto twice = makeImage(area, 1, 2);
    ASSERT_TRUE(erosion.apply(*shorts, *once, area));
    ASSERT_TRUE(erosion.apply(*once, *twice, area));
    EXPECT_EQ(sampleAt(*once, 2, 2, 0), 32767.0f);
    EXPECT_EQ(sampleAt(*twice, 2, 2, 0), 0.0f);
    EXPECT_EQ(sampleAt(*twice, 3, 3, 0), 32767.0f);
    // A pixel in the top row survives exactly when its mirrored window is set.
    auto top = constantImage(area, 1, 1, 255.0f);
    setSample(*top, 6, 1, 0, 0.0f);
    ASSERT_TRUE(erosion.apply(*top, *out, area));
    EXPECT_EQ(sampleAt(*out, 1, 0, 0), 255.0f);
    EXPECT_EQ(sampleAt(*out, 5, 0, 0), 0.0f);
}

// Flat discs of several sizes and other elements of ones give the samples of
// the extreme over the element as written, at every sample type, borders,
// tiles, inputs smaller than the element and NaN samples included (a NaN
// centre stays, NaN neighbours are passed over).
TEST(MorphologyFilter, FlatElementsTakeTheExtremeOverTheElement)
{
    struct Case
    {
        IntRect input, area;
    };
    std::vector<Case> const cases{{IntRect(-3, 2, 70, 51), IntRect(-3, 2, 70, 51)},
                                  {IntRect(0, 0, 600, 140), IntRect(5, 130, 590, 140)},
                                  {IntRect(0, 0, 3, 2), IntRect(0, 0, 3, 2)},
                                  {IntRect(0, 0, 1, 20), IntRect(0, 3, 1, 17)}};
    // A plus, rows of ones off the centre column, and rows with a gap.
    std::vector<std::vector<float>> const others{{0, 1, 0, 1, 1, 1, 0, 1, 0},
                                                 {0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0},
                                                 {1, 0, 1, 1, 1, 1, 1, 0, 1}};
    for (int bytes : {1, 2, 4})
        for (Case const& c : cases)
        {
            auto in = randomImage(c.input, 1, bytes, 300u + unsigned(bytes));
            if (bytes == 4)
                for (int i = 0; i < c.input.Width() * c.input.Height(); i += 7)
                    setSample(*in, c.input.left + i % c.input.Width(), c.input.top + i / c.input.Width(), 0,
                              std::nanf(""));
            for (int element = 0; element < 7; ++element)
                for (bool dilate : {true, false})
                {
                    GrayscaleDilationFilter dilation;
                    GrayscaleErosionFilter erosion;
                    MorphologyFilter& f = dilate ? static_cast<MorphologyFilter&>(dilation) : erosion;
                    if (element < 4)
                        f.setStructuringElement(true, std::vector<float>{3.0f, 5.0f, 8.0f, 13.0f}[size_t(element)]);
                    else
                        ASSERT_TRUE(f.setKernelFromArray(others[size_t(element - 4)], 3,
                                                         int(others[size_t(element - 4)].size()) / 3, false));
                    auto out = makeImage(c.input, 1, bytes);
                    ASSERT_TRUE(f.apply(*in, *out, c.area));
                    int wrong = 0;
                    for (int y = c.area.top; y < c.area.bottom; ++y)
                        for (int x = c.area.left; x < c.area.right; ++x)
                        {
                            float const expected = extremeOverElement(*in, f, x, y, dilate);
                            float const got = sampleAt(*out, x, y, 0);
                            wrong += std::isnan(expected) ? !std::isnan(got) : got != expected;
                        }
                    EXPECT_EQ(wrong, 0) << bytes << " bytes, element " << element << (dilate ? " dilation " : " erosion ")
                                        << c.input.Width() << "x" << c.input.Height();
                }
        }
}

TEST(MorphologyFilter, GreyScaleAtTheBuffersScale)
{
    IntRect const area(0, 0, 15, 15);
    // Float erosion of a constant keeps it exactly.
    GrayscaleErosionFilter erosion;
    erosion.setStructuringElement(false, 3.0f);
    auto floats = constantImage(area, 1, 4, 0.3f);
    auto out = makeImage(area, 1, 4);
    ASSERT_TRUE(erosion.apply(*floats, *out, area));
    EXPECT_EQ(sampleAt(*out, 7, 7, 0), 0.3f);
    EXPECT_EQ(sampleAt(*out, 0, 0, 0), 0.3f);
    // 8-bit erosion with a Gaussian element darkens the neighbours of a dark
    // pixel by their weights: 255 (1 - exp(-1 / 4.5)) one pixel away.
    auto bytes = constantImage(area, 1, 1, 255.0f);
    setSample(*bytes, 7, 7, 0, 0.0f);
    auto byteOut = makeImage(area, 1, 1);
    ASSERT_TRUE(erosion.apply(*bytes, *byteOut, area));
    EXPECT_EQ(sampleAt(*byteOut, 8, 7, 0), std::trunc(255.0f * (1.0f - std::exp(-1.0f / 4.5f))));
    EXPECT_EQ(sampleAt(*byteOut, 7, 7, 0), 0.0f);
    // A 16-bit region at 32768 keeps it under flat erosion.
    erosion.setStructuringElement(true, 3.0f);
    auto shorts = constantImage(area, 1, 2, 32768.0f);
    auto shortOut = makeImage(area, 1, 2);
    ASSERT_TRUE(erosion.apply(*shorts, *shortOut, area));
    EXPECT_EQ(sampleAt(*shortOut, 7, 7, 0), 32768.0f);
    // Grey-scale dilation with Gaussian weights spreads a bright pixel.
    GrayscaleDilationFilter dilation;
    dilation.setStructuringElement(false, 3.0f);
    auto dark = constantImage(area, 1, 4, 0.0f);
    setSample(*dark, 7, 7, 0, 1.0f);
    ASSERT_TRUE(dilation.apply(*dark, *out, area));
    EXPECT_FLOAT_EQ(sampleAt(*out, 9, 7, 0), std::exp(-4.0f / 4.5f));
}

TEST(MorphologyFilter, Refusals)
{
    IntRect const area(0, 0, 10, 10);
    GrayscaleDilationFilter f;
    auto in = randomImage(area, 1, 2, 5);
    auto out = makeImage(area, 1, 2);
    EXPECT_FALSE(f.apply(*in, *out, area));  // no element yet
    f.setStructuringElement(true, 3.0f);
    EXPECT_FALSE(f.apply(*in, *out, IntRect()));
    EXPECT_FALSE(f.apply(*in, *out, IntRect(5, 5, 12, 12)));
    EXPECT_FALSE(f.apply(*in, *makeImage(area, 1, 1), area));
    EXPECT_FALSE(f.apply(*in, *makeImage(IntRect(0, 0, 11, 10), 1, 2), area));
    EXPECT_FALSE(f.apply(*in, *in, area));  // in place would read written pixels
    // Three channels into one: channel 0 of the input.
    auto rgb = randomImage(area, 3, 2, 6);
    ASSERT_TRUE(f.apply(*rgb, *out, area));
    auto channel0 = makeImage(area, 1, 2);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            setSample(*channel0, x, y, 0, sampleAt(*rgb, x, y, 0));
    auto expected = makeImage(area, 1, 2);
    ASSERT_TRUE(f.apply(*channel0, *expected, area));
    EXPECT_TRUE(sameSamples(*out, *expected, area));
}

TEST(MorphologyFilter, TilesAndThreads)
{
    IntRect const whole(0, 0, 300, 200);
    auto in = randomImage(whole, 1, 4, 8);
    GrayscaleErosionFilter f;
    f.setStructuringElement(false, 3.0f);
    auto all = makeImage(whole, 1, 4);
    ASSERT_TRUE(f.apply(*in, *all, whole));
    for (IntRect tile : {IntRect(0, 0, 64, 64), IntRect(100, 50, 180, 130), IntRect(250, 150, 300, 200)})
    {
        auto part = makeImage(tile, 1, 4);
        ASSERT_TRUE(f.apply(*in, *part, tile));
        EXPECT_TRUE(sameSamples(*part, *all, tile)) << tile.left;
    }
    f.setThreadLimit(1);
    auto one = makeImage(whole, 1, 4);
    ASSERT_TRUE(f.apply(*in, *one, whole));
    EXPECT_TRUE(sameSamples(*one, *all, whole));
    // An input of one row reads every neighbour row from it.
    auto line = randomImage(IntRect(0, 0, 20, 1), 1, 4, 9);
    auto lineOut = makeImage(line->area, 1, 4);
    GrayscaleDilationFilter d;
    d.setStructuringElement(true, 3.0f);
    ASSERT_TRUE(d.apply(*line, *lineOut, line->area));
    EXPECT_EQ(sampleAt(*lineOut, 5, 0, 0),
              std::max({sampleAt(*line, 4, 0, 0), sampleAt(*line, 5, 0, 0), sampleAt(*line, 6, 0, 0)}));
}
