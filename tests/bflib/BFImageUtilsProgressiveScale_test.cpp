/*
 * Checks progressive image scaling on tiny images whose results can be worked out by hand. The
 * tests build a source from a row-major list or a fill, run a scale, and flatten the destination
 * into a list to compare. Depending on which axes grow or shrink, ScaleImage copies, runs one
 * pass, or runs two through an intermediate image, and the sizes are picked to steer it down each
 * path. The testers and sinks passed in drive and record what happens between rows. The codes seen
 * here are 0 for done, 1 for aborted, -1 for refused images and -108 for memory running out in a
 * two-pass scale.
 */
#include "BFImageUtilsProgressiveScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "Image.h"
#include "PixelOrganization.h"
#include "ProgressUpdateSink.h"

namespace
{

using BFImageUtils::ScaleImage;

// With a single channel a pixel is one sample, so the lists in the tests hold one number per
// pixel.
PixelOrganization Gray()
{
    return PixelOrganization(ColorModelGray, 1, false);
}

template <typename T>
Image<T> Filled(PixelOrganization const& org, IntRect const& area, T value)
{
    Image<T> image(org, area);
    image.Fill(value, area);
    return image;
}

// Gray image from a row-major list.
template <typename T>
Image<T> GrayImage(int width, int height, std::vector<T> const& samples)
{
    Image<T> image(Gray(), IntRect(0, 0, width, height));
    // Pixel (x, y) is list entry y * width + x: with width 3, pixel (1, 1) is entry 4. A list that
    // is too short makes at() throw instead of reading past its end.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *image.PixelAt(x, y) = samples.at(size_t(y * width + x));
    return image;
}

// Flattens by row, then pixel, then channel, walking the image's own area rather than starting at
// zero. Two images with different origins therefore give equal lists when their contents match.
template <typename T>
std::vector<T> Samples(Image<T> const& image)
{
    std::vector<T> out;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            for (int c = 0; c < image.organization.totalChannels; ++c)
                out.push_back(image.PixelAt(x, y)[c]);
    return out;
}

// Keeps the fractions in the order they arrive, so a test can check both the values and how often
// progress was reported.
class RecordingSink : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

// Gives the same answer to each question and counts the questions. The count tells a path that
// ignores the answer from one that does not ask.
class CountingTester : public AbortTester
{
public:
    explicit CountingTester(bool answer) : answer(answer) {}
    bool AbortRequested() override
    {
        ++asked;
        return answer;
    }
    bool answer;
    int asked = 0;
};

// Stands in for an allocation failing in the middle of a pass.
class ThrowingTester : public AbortTester
{
public:
    bool AbortRequested() override { throw std::bad_alloc(); }
};

}  // namespace

// The tester would abort at the first question, so code 0 together with a count of 0 shows that
// the copy does not consult it. Progress comes once per row: 1/2, then 2/2. The destination starts
// at (10, 20), which shows that pixels are matched by their offset from each area's corner.
TEST(ProgressiveScale, EqualSizesCopyWithProgressAndNeverAskTheTester)
{
    Image<unsigned char> source = GrayImage<unsigned char>(3, 2, {1, 2, 3, 4, 5, 6});
    Image<unsigned char> destination = Filled<unsigned char>(Gray(), IntRect(10, 20, 13, 22), 0);
    RecordingSink sink;
    CountingTester tester(true);
    EXPECT_EQ(ScaleImage(source, destination, &tester, &sink, 0.0, 1.0).code, 0);
    EXPECT_EQ(Samples(destination), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sink.values, (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(tester.asked, 0);
}

// The corners of both images coincide, so destination column x reads source position x * (2 - 1) /
// (3 - 1), and the middle column sits at 0.5. In the first row that is (10 + 21) / 2 = 15.5,
// stored as 15: the stretch truncates bytes. In the second row it is exactly 35.
TEST(ProgressiveScale, GrowingAxesStretchCornerAligned)
{
    Image<unsigned char> source = GrayImage<unsigned char>(2, 2, {10, 21, 30, 40});
    Image<unsigned char> destination = Filled<unsigned char>(Gray(), IntRect(0, 0, 3, 2), 0);
    EXPECT_EQ(ScaleImage(source, destination, nullptr, nullptr, 0.0, 1.0).code, 0);
    EXPECT_EQ(Samples(destination), (std::vector<unsigned char>{10, 15, 21, 30, 35, 40}));
}

// Each two-pass shape equals its two single-axis passes run by hand in the
// documented order.
TEST(ProgressiveScale, TwoPassesRunTheGrowingAxisFirstAndHeightFirstWhenBothShrink)
{
    struct Case
    {
        int sw, sh, dw, dh;
        bool horizontalFirst;
    };
    // The intermediate image has the new size on the axis done first and the old size on the
    // other: 4x6 to 8x3 goes through 8x6, 6x4 to 3x8 through 6x8, and 6x6 to 3x3 through 6x3. It
    // holds whole bytes, so swapping the passes can change the result.
    for (Case const c : {Case{4, 6, 8, 3, true}, Case{6, 4, 3, 8, false}, Case{6, 6, 3, 3, false}})
    {
        std::vector<unsigned char> samples;
        // 37 and 251 share no factor, so the samples, at most 36 of them, all differ and a
        // misplaced pixel cannot hide behind an equal one.
        for (int i = 0; i < c.sw * c.sh; ++i)
            samples.push_back(static_cast<unsigned char>((i * 37) % 251));
        Image<unsigned char> source = GrayImage<unsigned char>(c.sw, c.sh, samples);
        Image<unsigned char> destination = Filled<unsigned char>(Gray(), IntRect(0, 0, c.dw, c.dh), 0);
        RecordingSink sink;
        ASSERT_EQ(ScaleImage(source, destination, nullptr, &sink, 0.0, 1.0).code, 0);
        // Both passes must report within their own half of the range. A value of exactly 0.5
        // counts for neither half, so reaching the seam is not enough.
        bool sawFirstHalf = false, sawSecondHalf = false;
        for (double v : sink.values)
        {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
            sawFirstHalf |= v < 0.5;
            sawSecondHalf |= v > 0.5;
        }
        EXPECT_TRUE(sawFirstHalf && sawSecondHalf);

        IntRect const between = c.horizontalFirst ? IntRect(0, 0, c.dw, c.sh) : IntRect(0, 0, c.sw, c.dh);
        Image<unsigned char> middle = Filled<unsigned char>(Gray(), between, 0);
        Image<unsigned char> expected = Filled<unsigned char>(Gray(), IntRect(0, 0, c.dw, c.dh), 0);
        if (c.horizontalFirst)
        {
            BFImageUtils::ScaleImageHorizontal(source, middle, nullptr, nullptr, 0.0, 1.0);
            BFImageUtils::ScaleImageVertical(middle, expected, nullptr, nullptr, 0.0, 1.0);
        }
        else
        {
            BFImageUtils::ScaleImageVertical(source, middle, nullptr, nullptr, 0.0, 1.0);
            BFImageUtils::ScaleImageHorizontal(middle, expected, nullptr, nullptr, 0.0, 1.0);
        }
        EXPECT_EQ(Samples(destination), Samples(expected)) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

// The other pixels are far from the first one, so any weight given to them would lift the 10 or
// lower the 30.
TEST(ProgressiveScale, ShrinkToOnePixelTakesTheFirstPixelOfItsRow)
{
    Image<unsigned char> source = GrayImage<unsigned char>(4, 2, {10, 200, 200, 200, 30, 0, 0, 0});
    Image<unsigned char> destination = Filled<unsigned char>(Gray(), IntRect(0, 0, 1, 2), 0);
    EXPECT_EQ(ScaleImage(source, destination, nullptr, nullptr, 0.0, 1.0).code, 0);
    EXPECT_EQ(Samples(destination), (std::vector<unsigned char>{10, 30}));
}

// The step is (5 - 1) / (3 - 1) = 2, so the windows centre on samples 0, 2 and 4. The centre
// weighs 1 and the sample before it e^-2, about 0.135, while the sample after it is left out.
// Pixel 1 is (0.135 * 2 + 4) / 1.135, about 3.76, with nothing from the 8. Pixel 0 has no sample
// before it and stays 1.
TEST(ProgressiveScale, ShrinkFiveToThreeTakesTheHalfOpenGaussianWindow)
{
    double const w = std::exp(-2.0);
    Image<float> source = GrayImage<float>(5, 1, {1.0f, 2.0f, 4.0f, 8.0f, 16.0f});
    Image<float> destination = Filled<float>(Gray(), IntRect(0, 0, 3, 1), 0.0f);
    EXPECT_EQ(BFImageUtils::ShrinkImageInOneDimension(source, destination, true, nullptr, nullptr, 0, 1).code, 0);
    EXPECT_FLOAT_EQ(*destination.PixelAt(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(*destination.PixelAt(1, 0), float((w * 2.0 + 4.0) / (w + 1.0)));
    EXPECT_FLOAT_EQ(*destination.PixelAt(2, 0), float((w * 8.0 + 16.0) / (w + 1.0)));

    // 8 bits add 0.5 and truncate: 255 / (1 + e^-2) = 224.6, 255 e^-2 / (1 + e^-2) = 30.4.
    Image<unsigned char> bytes = GrayImage<unsigned char>(5, 1, {0, 0, 255, 255, 0});
    Image<unsigned char> small = Filled<unsigned char>(Gray(), IntRect(0, 0, 3, 1), 0);
    EXPECT_EQ(ScaleImage(bytes, small, nullptr, nullptr, 0, 1).code, 0);
    EXPECT_EQ(Samples(small), (std::vector<unsigned char>{0, 225, 30}));
}

// A constant column must come back unchanged, which holds only if the weighted sum is divided by
// the sum of the weights. 32768 does not fit a signed 16-bit value, so a signed conversion on the
// way would show.
TEST(ProgressiveScale, ShrinkColumnsReducesTheHeight)
{
    Image<unsigned short> source = GrayImage<unsigned short>(1, 5, {32768, 32768, 32768, 32768, 32768});
    Image<unsigned short> destination = Filled<unsigned short>(Gray(), IntRect(0, 0, 1, 3), 0);
    EXPECT_EQ(ScaleImage(source, destination, nullptr, nullptr, 0, 1).code, 0);
    EXPECT_EQ(Samples(destination), (std::vector<unsigned short>{32768, 32768, 32768}));
}

// The fill of 99 lies far above the source values, so a single written pixel would be noticed.
TEST(ProgressiveScale, AbortBeforeAnyRowOrLine)
{
    // Stretch: aborted before the first pixel is written.
    Image<unsigned char> source = GrayImage<unsigned char>(2, 2, {1, 2, 3, 4});
    Image<unsigned char> wide = Filled<unsigned char>(Gray(), IntRect(0, 0, 4, 4), 99);
    CountingTester always(true);
    EXPECT_EQ(ScaleImage(source, wide, &always, nullptr, 0, 1).code, 1);
    EXPECT_EQ(Samples(wide), std::vector<unsigned char>(16, 99));

    // Shrink: progress start first, then the abort.
    Image<unsigned char> row = GrayImage<unsigned char>(4, 1, {1, 2, 3, 4});
    Image<unsigned char> narrow = Filled<unsigned char>(Gray(), IntRect(0, 0, 2, 1), 99);
    RecordingSink sink;
    EXPECT_EQ(BFImageUtils::ShrinkImageInOneDimension(row, narrow, true, &always, &sink, 0.25, 0.75).code, 1);
    EXPECT_EQ(sink.values, (std::vector<double>{0.25}));
    EXPECT_EQ(Samples(narrow), (std::vector<unsigned char>{99, 99}));

    // Two passes: the destination stays untouched.
    Image<unsigned char> square = GrayImage<unsigned char>(4, 4, std::vector<unsigned char>(16, 5));
    // 4x4 to 8x2 widens first, so the aborted pass was working on the 8x4 intermediate image and
    // not on the destination.
    Image<unsigned char> mixed = Filled<unsigned char>(Gray(), IntRect(0, 0, 8, 2), 99);
    EXPECT_EQ(ScaleImage(square, mixed, &always, nullptr, 0, 1).code, 1);
    EXPECT_EQ(Samples(mixed), std::vector<unsigned char>(16, 99));
}

// The tester is asked once ahead of each row, so the third question comes when two rows are
// written. A caller that gets code 1 may thus hold a partly filled destination. The uniform source
// makes finished rows 10 whatever the weights are.
TEST(ProgressiveScale, AbortAfterSomeRowsKeepsTheFinishedRows)
{
    class AbortOnThird : public AbortTester
    {
    public:
        bool AbortRequested() override { return ++asked == 3; }
        int asked = 0;
    } tester;
    Image<unsigned char> source = GrayImage<unsigned char>(2, 2, {10, 10, 10, 10});
    Image<unsigned char> destination = Filled<unsigned char>(Gray(), IntRect(0, 0, 3, 3), 99);
    EXPECT_EQ(ScaleImage(source, destination, &tester, nullptr, 0, 1).code, 1);
    EXPECT_EQ(Samples(destination), (std::vector<unsigned char>{10, 10, 10, 10, 10, 10, 99, 99, 99}));
}

// 3x3 to 2x5 shrinks the width and grows the height, so the null pointers go through both passes.
// The constant survives only if the weights of each pass add up to one.
TEST(ProgressiveScale, NullTesterAndSinkRunToTheEnd)
{
    Image<float> source = GrayImage<float>(3, 3, std::vector<float>(9, 0.5f));
    Image<float> destination = Filled<float>(Gray(), IntRect(0, 0, 2, 5), 0.0f);
    EXPECT_EQ(ScaleImage(source, destination, nullptr, nullptr, 0, 1).code, 0);
    for (float v : Samples(destination))
        EXPECT_FLOAT_EQ(v, 0.5f);
}

// Zero height on both sides counts as a finished job with code 0. Not even the start of the
// progress range is reported, which a shrink with lines does first.
TEST(ProgressiveScale, EmptyLinesReturnAtOnceWithoutProgress)
{
    Image<unsigned char> source(Gray(), IntRect(0, 0, 4, 0));
    Image<unsigned char> destination(Gray(), IntRect(0, 0, 2, 0));
    RecordingSink sink;
    EXPECT_EQ(BFImageUtils::ShrinkImageInOneDimension(source, destination, true, nullptr, &sink, 0, 1).code, 0);
    EXPECT_TRUE(sink.values.empty());
}

TEST(ProgressiveScale, OutOfMemoryIsMinus108InTheTwoPassScaleAndLeavesEveryOtherPath)
{
    // A pass whose work fails to allocate: the two-pass scale catches it, the
    // one-pass scale and the operations called directly let it leave.
    ThrowingTester failing;
    Image<unsigned char> source = GrayImage<unsigned char>(2, 2, {1, 2, 3, 4});
    Image<unsigned char> big = Filled<unsigned char>(Gray(), IntRect(0, 0, 4, 4), 0);
    // 2x2 to 4x4 grows both axes in a single stretch, and 2x2 to 1x2 below changes only the width,
    // so neither enters the two-pass code that catches the exception.
    EXPECT_THROW(ScaleImage(source, big, &failing, nullptr, 0, 1), std::bad_alloc);
    EXPECT_THROW(BFImageUtils::StretchImage(source, big, &failing, nullptr, 0, 1), std::bad_alloc);
    Image<unsigned char> line = Filled<unsigned char>(Gray(), IntRect(0, 0, 1, 2), 0);
    EXPECT_THROW(BFImageUtils::ScaleImageHorizontal(source, line, &failing, nullptr, 0, 1), std::bad_alloc);
    EXPECT_THROW(BFImageUtils::ShrinkImageInOneDimension(source, line, true, &failing, nullptr, 0, 1),
                 std::bad_alloc);
    EXPECT_THROW(ScaleImage(source, line, &failing, nullptr, 0, 1), std::bad_alloc);
    // 2x2 to 4x1 grows one axis and shrinks the other, which takes two passes, so the same
    // exception comes back as a code.
    Image<unsigned char> mixed = Filled<unsigned char>(Gray(), IntRect(0, 0, 4, 1), 0);
    EXPECT_EQ(ScaleImage(source, mixed, &failing, nullptr, 0, 1).code, -108);

    // An intermediate image that cannot be allocated. The images wrap a small
    // block they never read, since the scale stops before the first pass.
    static unsigned char block[64];
    PixelOrganization const rgba(ColorModelRGB, 3, true);
    // The width halves and the height doubles, so the height goes first and the intermediate image
    // would be 2^20 by 2^22: 2^42 pixels of several floats each, tens of terabytes.
    Image<float> hugeSource(BFImageBuffer(block, IntRect(0, 0, 1 << 20, 1 << 21), 0, 4, rgba));
    Image<float> hugeDestination(BFImageBuffer(block, IntRect(0, 0, 1 << 19, 1 << 22), 0, 4, rgba));
    EXPECT_EQ(ScaleImage(hugeSource, hugeDestination, nullptr, nullptr, 0, 1).code, -108);
}

TEST(ProgressiveScale, UnusableImagesAreRefused)
{
    Image<unsigned char> gray = GrayImage<unsigned char>(2, 2, {1, 2, 3, 4});
    Image<unsigned char> rgb = Filled<unsigned char>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 3, 3), 0);
    // Source and destination must share one pixel organization; gray is not converted to RGB.
    EXPECT_EQ(ScaleImage(gray, rgb, nullptr, nullptr, 0, 1).code, -1);
    Image<unsigned char> tall = Filled<unsigned char>(Gray(), IntRect(0, 0, 1, 5), 0);
    // A single-axis pass needs the other axis to match. The vertical scale is refused because the
    // widths are 2 and 1, the horizontal shrink below because the heights are 2 and 5.
    EXPECT_EQ(BFImageUtils::ScaleImageVertical(gray, tall, nullptr, nullptr, 0, 1).code, -1);
    EXPECT_EQ(BFImageUtils::ShrinkImageInOneDimension(gray, tall, true, nullptr, nullptr, 0, 1).code, -1);
    // ScaleImage refuses an empty source, whereas the shrink called directly accepts images
    // without lines and returns 0.
    Image<unsigned char> none(Gray(), IntRect(0, 0, 0, 0));
    EXPECT_EQ(ScaleImage(none, tall, nullptr, nullptr, 0, 1).code, -1);
}
