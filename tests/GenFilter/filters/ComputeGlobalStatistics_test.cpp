// Statistics of synthetic images against values worked out by hand, their
// histogram summaries, and the key values the basic panel takes from them.
#include "BasicPanelStage.h"
#include "BasicPanelToneFill.h"
#include "ComputeGlobalStatistics.h"
#include "DngColorRender.h"
#include "GlobalStatistics.h"
#include "HistogramSummaries.h"
#include "MediaParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Fills every pixel of the area with one colour, given in the sample type's own units: 0 to 255
// for one byte, 0 to 65535 for two, and plain floats for four. The integer casts truncate, so pass
// whole numbers there. An area without width or height leaves the loops unentered and gives an
// empty image.
std::shared_ptr<BFImageBuffer> flat(IntRect const& area, int bytes, float r, float g, float b)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, bytes);
    float const rgb[3] = {r, g, b};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                if (bytes == 1)
                    *TypedSample<uint8_t>(*image, x, y, c) = uint8_t(rgb[c]);
                else if (bytes == 2)
                    *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(rgb[c]);
                else
                    *TypedSample<float>(*image, x, y, c) = rgb[c];
            }
    return image;
}

// The histograms lie one after another in a single vector: red starts at 0, green at 65536 and
// luminance at kLuminanceHistogram. The bin is relative to the luminance part.
int luminanceBin(GlobalStatistics const& s, int bin)
{
    return s.histogram[size_t(GlobalStatistics::kLuminanceHistogram + bin)];
}

TEST(ComputeGlobalStatistics, SamplingGridAndSmallAreas)
{
    auto image = flat(IntRect(5, 5, 15, 15), 4, 0.2f, 0.4f, 0.6f);
    GlobalStatistics s;
    // Step 1 visits all 10 x 10 pixels. The return value counts visited samples, and here no block
    // analysis adds to it.
    EXPECT_EQ(computeGlobalStatistics(*image, s, 1, 2), 100);
    EXPECT_EQ(s.values[17], 100.0f);
    EXPECT_EQ(s.values[22], 100.0f);
    // With step 3 each axis has four sample positions, giving 4 x 4 = 16. Slot 17 follows the
    // visited count while slot 22 keeps the full area of 100. The same object is reused, so a call
    // has to replace the earlier results, not add to them.
    EXPECT_EQ(computeGlobalStatistics(*image, s, 3, 2), 16);  // offsets 0, 3, 6, 9
    EXPECT_EQ(s.values[17], 16.0f);
    EXPECT_EQ(s.values[22], 100.0f);
    EXPECT_EQ(s.groupCount, 2);
    // Too small for the block analysis: no wavelet values, no gradient histograms.
    for (int k = 30; k < s.valueCount; ++k)
        EXPECT_EQ(s.values[k], 0.0f) << k;
    for (float v : s.table)
        ASSERT_EQ(v, 0.0f);

    GlobalStatistics unchanged;
    // A marker value: an empty image must return 0 and leave the caller's statistics as they were.
    unchanged.values[3] = 7.0f;
    auto empty = flat(IntRect(0, 0, 0, 5), 4, 0, 0, 0);
    EXPECT_EQ(computeGlobalStatistics(*empty, unchanged, 1, 2), 0);
    EXPECT_EQ(unchanged.values[3], 7.0f);

    // Too few slots for the requested levels.
    GlobalStatistics small;
    // The uniform grey test reads slots 30 to 39 for two levels, so 39 slots end one short and
    // groupCount must drop to 0.
    small.valueCount = 39;
    computeGlobalStatistics(*image, small, 1, 2);
    EXPECT_EQ(small.groupCount, 0);
}

TEST(ComputeGlobalStatistics, UniformGreyImage)
{
    auto image = flat(IntRect(0, 0, 200, 150), 4, 0.5f, 0.5f, 0.5f);
    GlobalStatistics s;
    // The count returned covers both passes: 30000 pixels of the grid plus 16384 of the 128 x 128
    // block. Slot 17 holds the grid's 30000 alone, which is why it can serve as the divisor for
    // means and histogram shares.
    EXPECT_EQ(computeGlobalStatistics(*image, s, 1, 2), 200 * 150 + 128 * 128);
    float const n = 200 * 150;
    EXPECT_EQ(s.values[17], n);
    EXPECT_EQ(s.values[9], n);  // every pixel bright (L = 0.5 Q)
    EXPECT_EQ(s.values[13], 0.0f);
    EXPECT_EQ(s.values[15], 0.0f);
    EXPECT_EQ(s.values[16], 0.0f);
    // Slot 0 sums the red values (0.5 x 30000 = 15000) and slot 3 sums their squares (0.25 x 30000
    // = 7500). Neither is divided by the pixel count.
    EXPECT_FLOAT_EQ(s.values[0], 0.5f * n);
    EXPECT_FLOAT_EQ(s.values[3], 0.25f * n);
    // Float samples are binned at 32768 bins per 1.0, so 0.5 falls in bin 16384. The 65536 bins
    // therefore reach up to 2.0.
    EXPECT_EQ(luminanceBin(s, 16384), int(n));
    EXPECT_EQ(s.histogram[16384], int(n));  // red
    EXPECT_FLOAT_EQ(s.maxOfMinChannel, 0.5f);
    // Gradient and noise histograms of the 128 x 128 block: all in bin 0.
    for (int h = 0; h < 4; ++h)
    {
        // Expected entries per histogram: 2 x 127 x 127 = 32258 for the two gradient histograms,
        // and 122 x 122 = 14884 for the two noise histograms, whose positions stop short of the
        // block's edges by six in each direction.
        float const counted = h < 2 ? 2.0f * 127 * 127 : 122.0f * 122;
        EXPECT_EQ(s.table[size_t(h * 1000)], counted) << h;
        // The last of a histogram's 1000 entries holds the total, not a bin count. With all counts
        // in bin 0 the two entries are equal.
        EXPECT_EQ(s.table[size_t(h * 1000 + 999)], counted) << h;
    }
    // A flat block has no wavelet detail or noise.
    for (int k = 30; k < 40; ++k)
        EXPECT_NEAR(s.values[k], 0.0f, 1e-5f) << k;

    float key[5];
    float lowest = 0.0f, highest = 0.0f;
    luminanceKeyRange(s.histogram, int(n), key, lowest, highest);
    // All pixels share one bin, so each share of the count is reached there, and 16384 / 32768
    // gives back exactly 0.5.
    for (float v : key)
        EXPECT_EQ(v, 0.5f);
    EXPECT_EQ(lowest, 0.5f);
    EXPECT_EQ(highest, 0.5f);
    std::vector<float> levels;
    histogramPercentiles(s.table, levels);
    // Four histograms with seven levels each; levels 0 to 6 belong to the first.
    ASSERT_EQ(levels.size(), size_t(28));
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[3], 0.0f);
    EXPECT_EQ(levels[6], 0.0f);
}

TEST(ComputeGlobalStatistics, BrightDarkAndFleshTonePixels)
{
    struct Case
    {
        float r, g, b;
        bool bright;
        bool flesh;
    };
    // The primed figures are complements, 1 - v / 255. For the first row r' = 1 - 230 / 255 =
    // 0.098 and g' = 0.412, so r' lies between 0.082 and 0.206. The L figures fit weights of 0.3,
    // 0.6 and 0.1: 69 + 90 + 12 = 171.
    Case const cases[] = {
        {230, 150, 120, true, true},    // L = 171; r' 0.098 within g'/5 .. g'/2
        {200, 100, 50, false, false},   // L = 125; b' = 0.80 >= 0.7
        {255, 255, 255, true, false},   // g' = 0
        {20, 20, 20, false, false},
    };
    for (Case const& c : cases)
    {
        auto image = flat(IntRect(0, 0, 2, 2), 1, c.r, c.g, c.b);
        GlobalStatistics s;
        computeGlobalStatistics(*image, s, 1, 2);
        // The image has 2 x 2 equal pixels, so a class counts all four or none. Slots 9 and 13
        // split the pixels between bright and dark.
        EXPECT_EQ(s.values[9], c.bright ? 4.0f : 0.0f) << c.r;
        EXPECT_EQ(s.values[13], c.bright ? 0.0f : 4.0f) << c.r;
        EXPECT_EQ(s.values[21], c.flesh ? 4.0f : 0.0f) << c.r;
        if (c.flesh)
        {
            // Slot 18 sums red over the flesh-tone pixels only: 4 x 230 / 255 = 3.61.
            EXPECT_FLOAT_EQ(s.values[18], 4.0f * c.r / 255.0f);
        }
    }

    // 8-bit bins are the sample values; the luminance bin the integer L.
    auto bright = flat(IntRect(0, 0, 1, 1), 1, 230, 150, 120);
    GlobalStatistics s;
    computeGlobalStatistics(*bright, s, 1, 0);
    EXPECT_EQ(s.histogram[230], 1);
    EXPECT_EQ(s.histogram[65536 + 150], 1);
    EXPECT_EQ(luminanceBin(s, 171), 1);
    EXPECT_FLOAT_EQ(s.values[0], 230.0f / 255.0f);

    // 16-bit full scale is 65535.
    auto shorts = flat(IntRect(0, 0, 1, 1), 2, 65535, 65535, 0);
    computeGlobalStatistics(*shorts, s, 1, 0);
    EXPECT_FLOAT_EQ(s.values[0], 1.0f);
    // Red and green weigh 0.9 together, so L is 0.9 x 65535 cut to 58981, above the limit of
    // 52428.
    EXPECT_EQ(s.values[15], 1.0f);  // L = 58981 >= 0.8 Q

    auto two = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 2, 1), 1);
    // The smallest channels of the two pixels are 240 and 100. The larger of these, 240, is
    // expected; the 255s of the second pixel must not count.
    uint8_t const pixels[6] = {250, 240, 245, 100, 255, 255};
    for (int i = 0; i < 6; ++i)
        TypedSample<uint8_t>(*two, i / 3, 0, 0)[i % 3] = pixels[i];
    computeGlobalStatistics(*two, s, 1, 0);
    EXPECT_FLOAT_EQ(s.maxOfMinChannel, 240.0f / 255.0f);
}

TEST(ComputeGlobalStatistics, NotANumberCountsAsZero)
{
    auto image = flat(IntRect(0, 0, 3, 1), 4, 0.5f, 0.5f, 0.5f);
    *TypedSample<float>(*image, 1, 0, 1) = std::numeric_limits<float>::quiet_NaN();
    *TypedSample<float>(*image, 2, 0, 0) = 7.0f;  // over 2: the last bin
    GlobalStatistics s;
    computeGlobalStatistics(*image, s, 1, 0);
    // One NaN added to a sum would spoil the whole total. Taken as zero, the green sum is 0.5 + 0
    // + 0.5 = 1.0, and the pixel is counted in green bin 0.
    EXPECT_FALSE(std::isnan(s.values[1]));
    EXPECT_FLOAT_EQ(s.values[1], 1.0f);
    EXPECT_EQ(s.histogram[65536 + 0], 1);
    EXPECT_EQ(s.histogram[65535], 1);
}

TEST(HistogramSummaries, KeyRangeAndPercentiles)
{
    std::vector<int> histograms(GlobalStatistics::kHistogramSize, 0);
    float key[5];
    float lowest = -1.0f, highest = -1.0f;
    // A pixel count of 0 must give the default keys without a division by it, and must overwrite
    // the -1 markers.
    luminanceKeyRange(histograms, 0, key, lowest, highest);
    float const defaults[5] = {0.0f, 1.0f, 0.5f, 0.3f, 0.7f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(key[i], defaults[i]);
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 1.0f);

    // 100 counts over bins 0..99 of the luminance histogram.
    for (int k = 0; k < 100; ++k)
        histograms[size_t(GlobalStatistics::kLuminanceHistogram + k)] = 1;
    luminanceKeyRange(histograms, 100, key, lowest, highest);
    EXPECT_EQ(key[0], 0.0f);              // 1 / 100 >= 0.005 at bin 0
    EXPECT_EQ(key[1], 99.0f / 32768.0f);  // 100 / 100 >= 0.995
    // Each key is the first bin where the running share reaches its level. Bins 0 to 49 hold 50 of
    // 100 counts, so the 0.5 level is met at bin 49, not 50; likewise 29 for 0.3 and 69 for 0.7.
    EXPECT_EQ(key[2], 49.0f / 32768.0f);
    EXPECT_EQ(key[3], 29.0f / 32768.0f);
    EXPECT_EQ(key[4], 69.0f / 32768.0f);
    EXPECT_EQ(highest, 99.0f / 32768.0f);

    std::vector<float> table(GlobalStatistics::kTableSize, 0.0f);
    table[3] = 10.0f;
    table[500] = 10.0f;
    // The total of the two counts above, in the entry reserved for it. The running share is 10 /
    // 20 = 0.5 at bin 3 and 1.0 at bin 500, so the first four levels give 3 / 10000 and the last
    // three 500 / 10000.
    table[999] = 20.0f;
    table[1000 + 7] = 4.0f;  // counted, but no count in bin 1999
    // Wrong size and stale contents: the call must resize the vector to 28 and replace the old
    // values.
    std::vector<float> levels(3, 9.0f);
    histogramPercentiles(table, levels);
    ASSERT_EQ(levels.size(), size_t(28));
    float const expected[7] = {0.0003f, 0.0003f, 0.0003f, 0.0003f, 0.05f, 0.05f, 0.05f};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(levels[size_t(i)], expected[i]) << i;
    // With a total of 0 the first and last level of this histogram still find bin 7, while the
    // level after the first comes out as 0.
    EXPECT_FLOAT_EQ(levels[7], 0.0007f);
    EXPECT_EQ(levels[8], 0.0f);
    EXPECT_FLOAT_EQ(levels[13], 0.0007f);
    EXPECT_EQ(levels[14], 0.0f);  // empty luminance-noise histogram
    // The last level of an empty histogram is 1.0, so its levels span the whole range instead of
    // collapsing to 0.
    EXPECT_EQ(levels[20], 1.0f);
}

TEST(ComputeGlobalStatistics, BasicPanelKeyValuesComeFromTheStatistics)
{
    // Two strips of a grey image, merged as the statistics stage does.
    QVector<GlobalStatistics> statistics(2);
    auto top = flat(IntRect(0, 0, 64, 32), 4, 0.25f, 0.25f, 0.25f);
    auto bottom = flat(IntRect(0, 32, 64, 64), 4, 0.75f, 0.75f, 0.75f);
    computeGlobalStatistics(*top, statistics[0], 1, 2);
    computeGlobalStatistics(*bottom, statistics[1], 1, 2);
    for (GlobalStatistics& s : statistics)
        s.pixelCount = int64_t(s.values[17]);
    // The merge needs each strip's pixelCount, set just above from slot 17. Both strips have 64 x
    // 32 = 2048 pixels and so weigh the same.
    mergeGlobalStatistics(statistics);

    BasicPanelStage stage(nullptr, 0);
    DngColorRender render;
    MediaParams edit;
    FillToneParameters(stage, edit, render, statistics, stage.tone, false);
    // Points into the stage, in the key order of luminanceKeyRange: low, high, then the 0.5, 0.3
    // and 0.7 levels. The 0.25 bin holds exactly half the pixels, enough for 0.5 and 0.3, while
    // 0.7 needs the brighter strip.
    float const* t = stage.toneAnalysis;
    EXPECT_EQ(t[0], 0.25f);
    EXPECT_EQ(t[1], 0.75f);
    EXPECT_EQ(t[2], 0.25f);  // half the pixels are at 0.25
    EXPECT_EQ(t[3], 0.25f);
    EXPECT_EQ(t[4], 0.75f);
    EXPECT_EQ(t[5], 0.6f);

    // Without statistics the key values keep their initial values.
    BasicPanelStage plain(nullptr, 0);
    FillToneParameters(plain, edit, render, QVector<GlobalStatistics>(), plain.tone, false);
    EXPECT_EQ(plain.toneAnalysis[1], 1.0f);
    EXPECT_EQ(plain.toneAnalysis[2], 0.5f);
}

}  // namespace
