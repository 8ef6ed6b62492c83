// Mask algebra: set operations and comparisons at each sample type's levels,
// inversion, repeated and chained erosion and dilation, and refusals.
#include "FilterTestImages.h"
#include "MorphologyObject.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

using namespace filtertest;

namespace
{

// The two half masks cut this area into quadrants, and the tests sample one point in each: (2, 2)
// is set in both masks, (2, 9) only in the first, (12, 2) only in the second and (12, 9) in
// neither.
IntRect const kArea(0, 0, 16, 12);

// Set (at value) in the left half for the first mask, the top half for the second.
std::pair<BFImageBufferPtr, BFImageBufferPtr> halves(int bytes, float value)
{
    auto a = constantImage(kArea, 1, bytes, 0.0f);
    auto b = constantImage(kArea, 1, bytes, 0.0f);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
        {
            if (x < 8)
                setSample(*a, x, y, 0, value);
            if (y < 6)
                setSample(*b, x, y, 0, value);
        }
    return {a, b};
}

// A 10 x 10 square covering 10 to 19 on both axes. The margin of 10 pixels keeps a few 3 x 3
// passes away from the image border.
BFImageBufferPtr square(int bytes, float value)
{
    auto m = constantImage(IntRect(0, 0, 30, 30), 1, bytes, 0.0f);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            setSample(*m, x, y, 0, value);
    return m;
}

}  // namespace

TEST(MorphologyObject, SetOperationsAtEachType)
{
    struct Case
    {
        int bytes;
        // full is the value written into the input masks, set the one expected for a true result.
        // They differ for 16-bit samples, where 32768 goes in and 32767 comes out.
        float full, set;
    };
    for (Case c : {Case{2, 32768, 32767}, Case{1, 255, 255}, Case{4, 1.0f, 1.0f}})
    {
        auto [a, b] = halves(c.bytes, c.full);
        MorphologyObject m;
        auto out = makeImage(kArea, 1, c.bytes);
        ASSERT_TRUE(m.Union(*a, *b, *out));
        EXPECT_EQ(sampleAt(*out, 2, 9, 0), c.set);
        EXPECT_EQ(sampleAt(*out, 12, 9, 0), 0.0f);
        ASSERT_TRUE(m.Intersection(*a, *b, *out));
        EXPECT_EQ(sampleAt(*out, 2, 2, 0), c.set);
        EXPECT_EQ(sampleAt(*out, 2, 9, 0), 0.0f);
        ASSERT_TRUE(m.ExclusiveOR(*a, *b, *out));
        EXPECT_EQ(sampleAt(*out, 2, 2, 0), 0.0f);
        EXPECT_EQ(sampleAt(*out, 12, 2, 0), c.set);
        ASSERT_TRUE(m.GreaterThan(*a, *b, *out));
        EXPECT_EQ(sampleAt(*out, 2, 9, 0), c.set);
        EXPECT_EQ(sampleAt(*out, 2, 2, 0), 0.0f);
        // Both masks are set at (2, 2), so only the comparison that admits equality gives a set
        // pixel there.
        ASSERT_TRUE(m.GreaterThanEqual(*a, *b, *out));
        EXPECT_EQ(sampleAt(*out, 2, 2, 0), c.set);
        ASSERT_TRUE(m.LessThan(*a, *b, *out));
        EXPECT_EQ(sampleAt(*out, 12, 2, 0), c.set);
        ASSERT_TRUE(m.LessThanEqual(*a, *b, *out));
        // Neither mask is set at (12, 9), and equal clear samples satisfy the rule too. At (2, 9)
        // the first mask is the greater, which makes it false.
        EXPECT_EQ(sampleAt(*out, 12, 9, 0), c.set);
        EXPECT_EQ(sampleAt(*out, 2, 9, 0), 0.0f);
        // In place.
        ASSERT_TRUE(m.Union(*a, *b, *a));
        // This pixel was clear in the first mask and set in the second, so a set value here shows
        // that the union was written over its own operand.
        EXPECT_EQ(sampleAt(*a, 12, 2, 0), c.set);
    }
    // The threshold itself counts as set, for ExclusiveOR too.
    MorphologyObject m;
    // 32766 is one below the set level of 32767. The results are still 32767, because the
    // operations write the level and do not copy the operand's sample.
    auto t = constantImage(kArea, 1, 2, 32766.0f);
    auto zero = constantImage(kArea, 1, 2, 0.0f);
    auto out = makeImage(kArea, 1, 2);
    ASSERT_TRUE(m.Union(*t, *zero, *out));
    EXPECT_EQ(sampleAt(*out, 0, 0, 0), 32767.0f);
    ASSERT_TRUE(m.ExclusiveOR(*t, *zero, *out));
    EXPECT_EQ(sampleAt(*out, 0, 0, 0), 32767.0f);
    // NaN makes every rule false.
    auto nan = constantImage(kArea, 1, 4, std::nanf(""));
    auto one = constantImage(kArea, 1, 4, 1.0f);
    auto floats = makeImage(kArea, 1, 4);
    ASSERT_TRUE(m.Union(*nan, *nan, *floats));
    EXPECT_EQ(sampleAt(*floats, 0, 0, 0), 0.0f);
    ASSERT_TRUE(m.LessThan(*nan, *one, *floats));
    EXPECT_EQ(sampleAt(*floats, 0, 0, 0), 0.0f);
}

TEST(MorphologyObject, Invert)
{
    MorphologyObject m;
    // Inversion works from the buffer's full value of 32768, not from the mask level 32767: 32768
    // becomes 0 and 0 becomes 32768. That is why inverting twice restores the samples exactly.
    auto [a, b] = halves(2, 32768);
    auto out = makeImage(kArea, 1, 2);
    ASSERT_TRUE(m.Invert(*a, *out));
    EXPECT_EQ(sampleAt(*out, 2, 2, 0), 0.0f);
    EXPECT_EQ(sampleAt(*out, 12, 2, 0), 32768.0f);
    ASSERT_TRUE(m.Invert(*out, *out));
    EXPECT_TRUE(sameSamples(*out, *a, kArea));
    // A 16-bit sample above the full value gives 0, not a wrapped value.
    setSample(*a, 0, 0, 0, 65535.0f);
    // 32768 - 65535 is negative, and storing it unclamped in an unsigned 16-bit sample would wrap
    // it to a bright value.
    ASSERT_TRUE(m.Invert(*a, *out));
    EXPECT_EQ(sampleAt(*out, 0, 0, 0), 0.0f);
    // Channel 2 is sampled to show that inversion covers the further channels, unlike the erosion
    // and dilation passes, which write channel 0 only.
    auto floats = constantImage(kArea, 3, 4, 0.25f);
    auto floatOut = makeImage(kArea, 3, 4);
    ASSERT_TRUE(m.Invert(*floats, *floatOut));
    EXPECT_EQ(sampleAt(*floatOut, 3, 3, 2), 0.75f);
    auto bytes = constantImage(kArea, 1, 1, 255.0f);
    ASSERT_TRUE(m.Invert(*bytes, *bytes));
    EXPECT_EQ(sampleAt(*bytes, 3, 3, 0), 0.0f);
}

// Repeated passes read the previous result; Open and Close chain their
// iterations; the band between a dilated and an eroded mask.
TEST(MorphologyObject, RepeatedPasses)
{
    MorphologyObject m;
    auto mask = square(2, 32768);
    IntRect const area = mask->area;
    auto twice = makeImage(area, 1, 2);
    // Each pass with the 3 x 3 element adds one pixel on every side, so two passes take the square
    // from 10..19 to 8..21.
    ASSERT_TRUE(m.Dilate(*mask, *twice, 2, false));
    cv::Mat expected;
    cv::Mat source = toMat(*mask);
    // The dilation writes set pixels as 32767, so the reference is brought to that level before
    // OpenCV runs; otherwise the set pixels would differ by 1.
    source.setTo(32767, source == 32768);
    cv::dilate(source, expected, cv::Mat::ones(3, 3, CV_8U), cv::Point(-1, -1), 2, cv::BORDER_REFLECT_101);
    EXPECT_EQ(largestDifference(*twice, expected, area), 0.0);
    auto once = makeImage(area, 1, 2);
    // A count of 0 still runs one pass: the square shrinks to 11..18, so (11, 11) stays set and
    // (10, 10) is cleared.
    ASSERT_TRUE(m.Erode(*mask, *once, 0, false));
    EXPECT_EQ(sampleAt(*once, 11, 11, 0), 32767.0f);
    EXPECT_EQ(sampleAt(*once, 10, 10, 0), 0.0f);
    auto band = makeImage(area, 1, 2);
    ASSERT_TRUE(m.GreaterThan(*twice, *once, *band));
    // Column 8 is set in the dilated mask only and belongs to the band. Column 15 is set in both
    // and column 7 in neither, so the strict comparison clears them.
    EXPECT_EQ(sampleAt(*band, 8, 15, 0), 32767.0f);
    EXPECT_EQ(sampleAt(*band, 15, 15, 0), 0.0f);
    EXPECT_EQ(sampleAt(*band, 7, 15, 0), 0.0f);

    // Grey-scale Open with two iterations is erode, dilate, erode, dilate.
    auto noisy = randomImage(IntRect(0, 0, 40, 30), 1, 4, 300);
    auto opened = makeImage(noisy->area, 1, 4);
    ASSERT_TRUE(m.Open(*noisy, *opened, 2, true));
    auto a = makeImage(noisy->area, 1, 4);
    auto b = makeImage(noisy->area, 1, 4);
    // The chain is replayed with the object's own filters, so it uses the same elements as Open.
    // Two buffers alternate because a filter refuses to write into its input.
    ASSERT_TRUE(m.grayscaleErosionFilter.apply(*noisy, *a, noisy->area));
    ASSERT_TRUE(m.grayscaleDilationFilter.apply(*a, *b, noisy->area));
    ASSERT_TRUE(m.grayscaleErosionFilter.apply(*b, *a, noisy->area));
    ASSERT_TRUE(m.grayscaleDilationFilter.apply(*a, *b, noisy->area));
    EXPECT_TRUE(sameSamples(*opened, *b, noisy->area));
    // Binary Close of a 16-bit mask gives only 0 and 32767.
    auto closed = makeImage(area, 1, 2);
    ASSERT_TRUE(m.Close(*mask, *closed, 1, false));
    EXPECT_EQ(sampleAt(*closed, 15, 15, 0), 32767.0f);
    EXPECT_EQ(sampleAt(*closed, 2, 2, 0), 0.0f);

    // Over part of the image, later passes see the input around the area.
    IntRect const part(5, 5, 25, 25);
    auto partial = constantImage(area, 1, 2, 0.0f);
    // Three passes can carry the influence of the surroundings three pixels into the part. The
    // comparison therefore uses 5 + 3 = 8 up to 25 - 3 = 22, where the result has to match a run
    // over the whole image.
    ASSERT_TRUE(m.Dilate(*mask, *partial, part, 3, false));
    auto whole = makeImage(area, 1, 2);
    ASSERT_TRUE(m.Dilate(*mask, *whole, 3, false));
    EXPECT_TRUE(sameSamples(*partial, *whole, IntRect(8, 8, 22, 22)));
    EXPECT_EQ(sampleAt(*partial, 2, 2, 0), 0.0f);
}

TEST(MorphologyObject, Refusals)
{
    MorphologyObject m;
    auto [a, b] = halves(2, 32768);
    // Filled with 5 so that the check after the refused calls can tell whether one of them wrote
    // to the output.
    auto out = constantImage(kArea, 1, 2, 5.0f);
    auto bytes = makeImage(kArea, 1, 1);
    EXPECT_FALSE(m.Union(*a, *bytes, *out));
    EXPECT_FALSE(m.Union(*a, *b, *out, IntRect()));
    // The area ends at 20 x 20, past the 16 x 12 masks, and is refused outright, not clipped.
    EXPECT_FALSE(m.Union(*a, *b, *out, IntRect(10, 10, 20, 20)));
    auto larger = makeImage(IntRect(0, 0, 17, 12), 1, 2);
    EXPECT_FALSE(m.Union(*a, *b, *larger));
    auto rgb = constantImage(kArea, 3, 2, 100.0f);
    auto rgbOut = makeImage(kArea, 3, 2);
    EXPECT_FALSE(m.Union(*rgb, *a, *rgbOut));  // second operand has fewer channels
    EXPECT_FALSE(m.Invert(*rgb, *out));
    // A pass reads neighbours that it would already have overwritten, so input and output must be
    // different buffers here, while Union and Invert work in place.
    EXPECT_FALSE(m.Dilate(*a, *a, 1, false));
    EXPECT_FALSE(m.Open(*a, *a, 2, true));
    EXPECT_EQ(sampleAt(*out, 3, 3, 0), 5.0f);
    // Dilating a three-channel image writes only channel 0.
    auto colour = constantImage(kArea, 3, 2, 7.0f);
    ASSERT_TRUE(m.Dilate(*rgb, *colour, 2, true));
    EXPECT_EQ(sampleAt(*colour, 3, 3, 1), 7.0f);
}
