/*
 * Pins the 16-bit contrast and sharpening filters to exact sample values, and checks the
 * summed-area table of RGB sums. The filters work in place, so a test fills a buffer, runs the
 * filter and reads the same buffer back. For both, a parameter of 100 is neutral, and the return
 * value tells whether the buffer was accepted, not whether a pixel changed. Filters that use a
 * neighbourhood leave a border untouched, and the tests fix its width as well as the values inside
 * it.
 */
#include "ContrastAndSharpening.h"

#include <gtest/gtest.h>

#include "RawTestBuffers.h"

namespace {

using rawtest::Pixel16;
using rawtest::Rgb;

// Runs the global form, chosen by the last argument being false, on a single pixel. It needs no
// neighbours, so one pixel is enough.
Rgb Contrast(Rgb const& in, int parameter)
{
    auto b = rawtest::MakeRgb16(1, 1);
    rawtest::SetPixel16(b, 0, 0, in);
    EXPECT_TRUE(AdjustContrast16(b, 32768, parameter, false));
    return Pixel16(b, 0, 0);
}

struct ContrastCase
{
    int parameter;
    Rgb in;
    Rgb out;
};

class GlobalContrastVectors : public ::testing::TestWithParam<ContrastCase>
{
};

TEST_P(GlobalContrastVectors, Pixel)
{
    auto const c = GetParam();
    EXPECT_EQ(Contrast(c.in, c.parameter), c.out);
}

// Above 100 values move away from the middle, below 100 towards it: 16384 becomes 10240 at 200 and
// 22534 at 0. The ends 0 and 65535 stay put. Channels are not independent: at 133 a 32768 gives
// 32767 beside 49152 and 16384, but stays 32768 beside 0 and 65535.
INSTANTIATE_TEST_SUITE_P(Vectors,
                         GlobalContrastVectors,
                         ::testing::Values(ContrastCase{133, {16384, 16384, 16384}, {14354, 14354, 14354}},
                                           ContrastCase{133, {49152, 32768, 16384}, {51181, 32767, 14354}},
                                           ContrastCase{133, {0, 65535, 32768}, {0, 65535, 32768}},
                                           ContrastCase{200, {16384, 16384, 16384}, {10240, 10240, 10240}},
                                           ContrastCase{200, {49152, 49152, 49152}, {55295, 55295, 55295}},
                                           ContrastCase{0, {16384, 16384, 16384}, {22534, 22534, 22534}}));

TEST(AdjustContrast16, LocalContrastOnAUniformArea)
{
    auto b = rawtest::MakeRgb16(30, 30);
    rawtest::Fill16(b, {16384, 32768, 49152});
    ASSERT_TRUE(AdjustContrast16(b, 32768, 150, true));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            // Eleven rows and columns are left alone before the processed part and ten after it,
            // so 30 - 21 = 9 remain. Inside, the distance between the channels grows from 32768 to
            // 39130 although the area is flat.
            bool const processed = x >= 11 && x < 20 && y >= 11 && y < 20;
            ASSERT_EQ(Pixel16(b, x, y), (processed ? Rgb{13839, 33404, 52969} : Rgb{16384, 32768, 49152}))
                << x << ", " << y;
        }
}

TEST(AdjustContrast16, LocalContrastNeedsTwentyTwoRowsAndColumns)
{
    // The border takes 21 in each direction, so at 21 nothing remains to process. That still
    // counts as success; noise is used because any change to it would show.
    for (IntRect area : {IntRect(0, 0, 21, 21), IntRect(0, 0, 21, 40), IntRect(0, 0, 40, 21)})
    {
        auto b = rawtest::MakeBuffer(area);
        rawtest::FillNoise16(b, 3);
        auto const before = rawtest::Samples16(b);
        EXPECT_TRUE(AdjustContrast16(b, 32768, 150, true));
        EXPECT_EQ(rawtest::Samples16(b), before);
    }
    auto empty = rawtest::MakeRgb16(0, 0);
    EXPECT_FALSE(AdjustContrast16(empty, 32768, 150, true));
    // The neutral parameter succeeds even on an empty buffer, which 150 refuses, so neutrality is
    // decided before the area is looked at.
    EXPECT_TRUE(AdjustContrast16(empty, 32768, 100, true));
}

TEST(AdjustContrast16, GreyStaysGreyAndOtherSampleSizesAreRefused)
{
    Rgb const grey = Contrast({23456, 23456, 23456}, 180);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    auto b8 = rawtest::MakeBuffer(IntRect(0, 0, 2, 2), 1);
    EXPECT_FALSE(AdjustContrast16(b8, 32768, 150, false));
}

// A vertical step between columns 9 and 10, equal in all channels, so results must stay grey.
BFImageBuffer EdgeImage()
{
    auto b = rawtest::MakeRgb16(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            int const v = x < 10 ? 10000 : 50000;
            rawtest::SetPixel16(b, x, y, {v, v, v});
        }
    return b;
}

TEST(SharpenThreeBox16, StepEdgeVector)
{
    auto b = EdgeImage();
    ASSERT_TRUE(SharpenThreeBox16(b, 120, 2, 6));
    // Columns 8 to 11. The overshoot is largest next to the step: 10000 drops by 3413 at column 9
    // and by 2237 at column 8, with the bright side rising by nearly the same amounts.
    int const expected[4] = {7763, 6587, 53412, 52236};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            int want = x < 10 ? 10000 : 50000;
            // A large radius of 6 leaves seven rows before and six after untouched: 20 - 13 = 7
            // rows, 7 to 13.
            bool const row = y >= 7 && y <= 13;
            if (row && (x == 7 || x == 12 || x == 13))
                continue;  // changed too, by amounts the vector leaves open
            if (row && x >= 8 && x <= 11)
                want = expected[x - 8];
            ASSERT_EQ(Pixel16(b, x, y), (Rgb{want, want, want})) << x << ", " << y;
        }
}

TEST(SharpenThreeBox16, SmallAreasAndNeutralStrength)
{
    // The border takes 2 x 6 + 1 = 13 columns, so a width of 13 leaves none to sharpen, whatever
    // the height.
    auto b = rawtest::MakeRgb16(13, 40);
    rawtest::FillNoise16(b, 4);
    auto const before = rawtest::Samples16(b);
    EXPECT_TRUE(SharpenThreeBox16(b, 150, 2, 6));
    EXPECT_EQ(rawtest::Samples16(b), before);
    auto empty = rawtest::MakeRgb16(0, 5);
    EXPECT_FALSE(SharpenThreeBox16(empty, 120, 2, 6));
    EXPECT_TRUE(SharpenThreeBox16(empty, 100, 2, 6));
}

TEST(SharpenThreeBox16, RadiiAreRaisedToTheirMinimum)
{
    auto a = EdgeImage(), b = EdgeImage(), c = EdgeImage();
    SharpenThreeBox16(a, 130, 0, 0);
    // The minimum is 1 for the small radius and that plus 2 for the large one, so 0, 0 must act as
    // 1, 3.
    SharpenThreeBox16(b, 130, 1, 3);
    EXPECT_EQ(rawtest::Samples16(a), rawtest::Samples16(b));
    SharpenThreeBox16(c, 130, 1, 2);  // large radius below r + 2
    EXPECT_EQ(rawtest::Samples16(a), rawtest::Samples16(c));
}

TEST(SharpenThreeBox16, HugeRadiiDoNothing)
{
    auto b = EdgeImage();
    auto const before = rawtest::Samples16(b);
    // Sizes such as 2 x r + 1 would overflow an int at this radius, so it has to be ruled out
    // before such sums are formed.
    EXPECT_TRUE(SharpenThreeBox16(b, 150, 2147483647, 2147483647));
    EXPECT_TRUE(SharpenThreeBox16(b, 150, 2, 2147483647));
    EXPECT_EQ(rawtest::Samples16(b), before);
}

TEST(BuildRgbSummedAreaTable, SumsAreExactOnLargeValues)
{
    auto b = rawtest::MakeRgb16(700, 500);
    rawtest::Fill16(b, {65535, 1, 0});
    std::vector<RgbSum> t;
    BuildRgbSummedAreaTable(b, t);
    ASSERT_EQ(t.size(), 700u * 500u);
    // 350000 x 65535 is far beyond the 2^24 of a float mantissa.
    EXPECT_EQ(t.back().r, int64_t(350000) * 65535);
    EXPECT_EQ(t.back().g, 350000);
    // An entry includes its own row and column: row 2, column 3 covers 3 x 4 = 12 pixels.
    EXPECT_EQ(t[size_t(2 * 700 + 3)].r, int64_t(12) * 65535);
}

}  // namespace
