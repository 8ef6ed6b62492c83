/*
 * Runs two bilateral filters over small images of known content and checks the settings that a
 * repair amount yields. Window and strengths are fixed at construction; Apply then takes
 * destination, source, area, abort flag, progress sink and the span of progress to report. Several
 * tests pass one image as both destination and source, so filtering in place has to work. The
 * 16-bit images take 32768 as full scale, and one test goes beyond it on purpose.
 */
#include <gtest/gtest.h>

#include "ChannelBilateralFilter.h"
#include "GrayGuidedBilateralFilter.h"
#include "JpegRepairSmoothing.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

TEST(BilateralFilter, WindowsAndBadSettings)
{
    struct Case { int window; double spatial, range; int size; };
    // An even window drops to the odd size below it, 4 to 3, which leaves a centre pixel. A window
    // below 1, or a spatial or range setting of zero or less, gives size 1.
    for (Case c : {Case{4, 1.0, 10.0, 3}, Case{5, 1.0, 10.0, 5}, Case{1, 1.0, 10.0, 1}, Case{0, 1.0, 10.0, 1},
                   Case{-3, 1.0, 10.0, 1}, Case{5, 0.0, 10.0, 1}, Case{5, 1.0, -2.0, 1}})
    {
        GrayGuidedBilateralFilter<unsigned short> f(c.window, c.spatial, c.range);
        EXPECT_EQ(f.windowSize, c.size) << c.window << " " << c.spatial << " " << c.range;
        EXPECT_EQ(f.windowArea, c.size * c.size);
    }
}

TEST(BilateralFilter, IdentityWindowsLeaveEveryPixelAlone)
{
    NoAbort abort;
    auto const source = RandomImage<unsigned short>(Rgb(), IntRect(0, 0, 9, 7), 32768, 31);
    // Each triple reaches the one-pixel window through a different setting: window, spatial, then
    // range. Only the pixel itself is left to average, so the match must be exact.
    for (auto settings : {std::make_tuple(1, 2.0, 30.0), std::make_tuple(5, 0.0, 30.0), std::make_tuple(5, 2.0, 0.0)})
    {
        auto image = source;
        Image<unsigned short> copy(source.organization, source.area);
        copy.CopyFrom(source, source.area);
        GrayGuidedBilateralFilter<unsigned short> f(std::get<0>(settings), std::get<1>(settings), std::get<2>(settings));
        f.Apply(copy, copy, copy.area, &abort, nullptr, 0, 1);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(copy.PixelAt(x, y)[c], source.PixelAt(x, y)[c]);
    }
}

TEST(BilateralFilter, FlatRegionsKeepTheirLevel)
{
    // The weighted sums were truncated, so a flat region came out a level
    // lower where the normalised weights summed to a little under 1.
    NoAbort abort;
    // Level 1 is the most sensitive: a weighted sum just under 1, if truncated, would give 0.
    for (int level : {1, 200, 1000, 32768})
    {
        auto image = MakeImage<unsigned short>(Rgb(), IntRect(0, 0, 12, 12), [&](int, int, int) { return level; });
        GrayGuidedBilateralFilter<unsigned short>(5, 1.25, 3213.0).Apply(image, image, image.area, &abort, nullptr, 0, 1);
        // Reads what the filter above wrote, so a level lost by either one fails the check below.
        ChannelBilateralFilter<unsigned short>(5, 1.25, 3213.0).Apply(image, image, image.area, &abort, nullptr, 0, 1);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(image.PixelAt(x, y)[1], level) << level;
    }
    auto image8 = MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 8, 8), [](int, int, int) { return 77; });
    GrayGuidedBilateralFilter<unsigned char>(5, 1.25, 25.0).Apply(image8, image8, image8.area, &abort, nullptr, 0, 1);
    EXPECT_EQ(image8.PixelAt(4, 4)[0], 77);
}

TEST(BilateralFilter, EdgesAreKeptAndNoiseIsSmoothed)
{
    NoAbort abort;
    std::mt19937 random(4);
    std::uniform_int_distribution<int> noise(-200, 200);
    auto image = MakeImage<unsigned short>(Grey(), IntRect(0, 0, 16, 16), [&](int x, int, int) { return (x < 8 ? 5000 : 25000) + noise(random); });
    auto const before = image;
    Image<unsigned short> out(image.organization, image.area);
    // The step of 20000 is 25 times the range setting of 800, while samples on one side differ by
    // at most 400. Neighbours across the edge must therefore count for almost nothing.
    GrayGuidedBilateralFilter<unsigned short>(5, 1.25, 800.0).Apply(out, image, image.area, &abort, nullptr, 0, 1);
    EXPECT_NEAR(*out.PixelAt(7, 8), 5000, 300);
    EXPECT_NEAR(*out.PixelAt(8, 8), 25000, 300);
    double spreadIn = 0, spreadOut = 0;
    // Column 3's window spans columns 1 to 5, all on the dark side, and rows 2 to 13 keep it
    // inside the image, so only noise is measured.
    for (int y = 2; y < 14; ++y)
    {
        spreadIn += std::abs(*image.PixelAt(3, y) - 5000);
        spreadOut += std::abs(*out.PixelAt(3, y) - 5000);
    }
    EXPECT_LT(spreadOut, spreadIn / 2);
}

TEST(BilateralFilter, SamplesBeyondFullScaleDoNotReadPastTheRangeTable)
{
    NoAbort abort;
    auto image = MakeImage<unsigned short>(Grey(), IntRect(0, 0, 6, 6), [](int x, int, int) { return x < 3 ? 0 : 65535; });
    ChannelBilateralFilter<unsigned short>(3, 1.0, 3213.0).Apply(image, image, image.area, &abort, nullptr, 0, 1);
    GrayGuidedBilateralFilter<unsigned short>(3, 1.0, 3213.0).Apply(image, image, image.area, &abort, nullptr, 0, 1);
    EXPECT_LE(*image.PixelAt(5, 3), 65535);
    // This pixel is 0 and its window takes in column 3 at 65535. With equal weights, three bright
    // pixels of nine would pull it up to 21845.
    EXPECT_LT(*image.PixelAt(2, 3), 1000);
}

TEST(BilateralFilter, TransparentPixelsKeepTheDestinationAndWeighNothing)
{
    NoAbort abort;
    RecordedProgress progress;
    auto source = MakeImage<unsigned short>(Rgba(), IntRect(0, 0, 4, 4), [](int x, int, int c) {
        return c == 3 ? (x == 0 ? 0 : 32768) : (x == 0 ? 30000 : 1000);
    });
    Image<unsigned short> dest(source.organization, source.area);
    dest.Fill(7, dest.area);
    // The range setting of 30000 exceeds the colour difference of 29000, so the bright column is
    // not shut out by its colour; its zero alpha has to do that.
    GrayGuidedBilateralFilter<unsigned short>(3, 1.0, 30000.0).Apply(dest, source, source.area, &abort, &progress, 0.0, 0.5);
    EXPECT_EQ(dest.PixelAt(0, 1)[0], 7);      // transparent: untouched
    EXPECT_EQ(dest.PixelAt(1, 1)[0], 1000);   // the bright transparent neighbour has no weight
    EXPECT_EQ(dest.PixelAt(1, 1)[3], 32768);  // alpha copied
    // One report for each of the four rows, ending at the upper end of the span passed in.
    ASSERT_EQ(progress.reports.size(), 4u);
    EXPECT_DOUBLE_EQ(progress.reports.back(), 0.5);
}

TEST(JpegRepairSmoothing, SettingsFromTheRepairAmount)
{
    struct Case { int amount, window8; double range8, range16; };
    // The window widens from 3 to 5 between amounts 18 and 19, at either depth.
    for (Case c : {Case{1, 3, 1, 33}, Case{18, 3, 5, 579}, Case{19, 5, 6, 611}, Case{100, 5, 25, 3213}})
    {
        auto const s8 = JpegRepairSmoothing::ForAmount<unsigned char>(c.amount);
        auto const s16 = JpegRepairSmoothing::ForAmount<unsigned short>(c.amount);
        EXPECT_EQ(s8.window, c.window8) << c.amount;
        EXPECT_EQ(s16.window, c.window8);
        EXPECT_EQ(s8.rangeSigma, c.range8) << c.amount;
        EXPECT_EQ(s16.rangeSigma, c.range16) << c.amount;
    }
    EXPECT_DOUBLE_EQ(JpegRepairSmoothing::ForAmount<unsigned char>(25).spatialSigma, 1.25);
}
