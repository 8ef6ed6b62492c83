/*
 * Checks the raw colour rendering, which turns 16-bit samples into output colours in place, from
 * full pixels or from a colour mosaic binned in blocks. The Render helper holds a complete set of
 * arguments, so a test changes the few it is about and then calls the object on a buffer. Three
 * lookup tables for gamma, tone and exposure are passed by reference: a call builds those that are
 * too short and leaves longer ones as they are. Tiles and threads can therefore share tables,
 * provided these are prepared first.
 */
#include "RawColorRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

#include "RawColorTables.h"
#include "RawCurveTables.h"
#include "RawTestBuffers.h"

namespace {

using rawtest::Pixel16;
using rawtest::Rgb;

// One row per output colour and one column per colour code; the fourth column is for the second
// green of a four-colour mosaic.
std::vector<std::vector<float>> const kIdentityCamera = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
std::vector<float> const kFullLevels = {1, 1, 1, 1};
// Codes 0, 1 and 2 are red, green and blue, and 3 is the green in the other row. Keeping the
// greens apart lets a mode use one or both.
CfaPattern const kRggb = {{0, 1}, {3, 2}};

// Entry i holds i, so a table lookup changes nothing and expected values can be read straight from
// the linear arithmetic.
std::vector<int32_t> IdentityTable()
{
    std::vector<int32_t> t(65536);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int32_t(i);
    return t;
}

// Default arguments for RenderRawColor. The object keeps its tables between calls, so a second
// call reuses what the first one built, even if exposure or colorSpace has been changed since.
struct Render
{
    DemosaicOptions options;
    RawColorMode mode = kRawColorPerPixelNoMatrix;
    CfaPattern pattern = kRggb;
    // Black is in sample units, so 1000 takes 1000 from a sample, whereas levels are fractions of
    // full scale: 0.5 stands for about 32767.
    float black = 0.0f;
    float exposure = 0.0f;
    std::vector<float> levels = kFullLevels;
    std::vector<std::vector<float>> camera = kIdentityCamera;
    int32_t colorSpace = 1003;
    // Empty until the first accepted call fills them. Tests that need exact linear results call
    // useIdentityTables before rendering.
    std::vector<int32_t> gamma, tone, exposureTable;

    void operator()(BFImageBuffer& b, int ox = 0, int oy = 0, float const* offset = nullptr)
    {
        RenderRawColor(options, b, ox, oy, mode, pattern, black, exposure, levels, camera, colorSpace, false, gamma,
                       tone, exposureTable, offset);
    }

    void useIdentityTables()
    {
        gamma = tone = exposureTable = IdentityTable();
    }
};

TEST(RenderRawColor, UnknownModeOrSampleSizeChangesNothing)
{
    for (int mode : {2, -3})
    {
        auto b = rawtest::MakeRgb16(4, 4);
        rawtest::Fill16(b, {1000, 2000, 3000});
        Render r;
        r.mode = mode;
        r(b);
        EXPECT_EQ(Pixel16(b, 1, 1), (Rgb{1000, 2000, 3000}));
        // Empty tables show that the mode is rejected before table building starts.
        EXPECT_TRUE(r.gamma.empty() && r.tone.empty() && r.exposureTable.empty());
    }
    auto b8 = rawtest::MakeBuffer(IntRect(0, 0, 4, 4), 1);
    rawtest::At8(b8, 1, 1, 0) = 77;
    Render r;
    r(b8);
    EXPECT_EQ(rawtest::At8(b8, 1, 1, 0), 77);
    EXPECT_TRUE(r.gamma.empty() && r.tone.empty() && r.exposureTable.empty());
}

TEST(RenderRawColor, BlackStaysBlackForAnyExposure)
{
    for (float exposure : {-2.0f, 0.0f, 1.5f, 4.0f})
        for (RawColorMode mode : {kRawColorPerPixelNoMatrix, kRawColorPerPixel})
        {
            // Left unfilled on purpose: the samples start at zero.
            auto b = rawtest::MakeRgb16(3, 3);
            Render r;
            r.mode = mode;
            r.exposure = exposure;
            r.colorSpace = 1000;
            r(b);
            EXPECT_EQ(Pixel16(b, 1, 1), (Rgb{0, 0, 0})) << exposure;
        }
}

TEST(RenderRawColor, FlatGreyFieldStaysFlatAndGrey)
{
    auto b = rawtest::MakeRgb16(9, 7);
    rawtest::Fill16(b, {20000, 20000, 20000});
    Render r;
    r.exposure = 0.5f;
    r(b);
    Rgb const first = Pixel16(b, 0, 0);
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(first[1], first[2]);
    EXPECT_GT(first[0], 0);
    // Comparing the entire 9 by 7 area with the first pixel exposes any dependence on position.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(Pixel16(b, x, y), first);
}

TEST(RenderRawColor, FullScaleIsNotPulledToTheClipLevel)
{
    auto b = rawtest::MakeRgb16(2, 1);
    rawtest::SetPixel16(b, 0, 0, {65535, 65535, 65535});
    rawtest::SetPixel16(b, 1, 0, {65534, 65534, 65534});
    Render r;
    r.levels = {0.5f, 0.5f, 0.5f};
    r.useIdentityTables();
    r(b);
    // 65535 maps to 1 - black = 1; just below full scale to nearly the level 0.5.
    EXPECT_NEAR(Pixel16(b, 0, 0)[0], 65535, 1);
    EXPECT_NEAR(Pixel16(b, 1, 0)[0], 32767, 2);
}

TEST(RenderRawColor, ValuesAtOrBelowBlackBecomeZero)
{
    auto b = rawtest::MakeRgb16(3, 1);
    rawtest::SetPixel16(b, 0, 0, {1000, 1000, 1000});
    rawtest::SetPixel16(b, 1, 0, {999, 500, 1});
    rawtest::SetPixel16(b, 2, 0, {3000, 3000, 3000});
    Render r;
    // Black is subtracted without stretching the rest back to full range: 3000 becomes 2000, and
    // 999 would be -1 but stops at 0.
    r.black = 1000.0f;
    r.useIdentityTables();
    r(b);
    EXPECT_EQ(Pixel16(b, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(Pixel16(b, 1, 0), (Rgb{0, 0, 0}));
    EXPECT_NEAR(Pixel16(b, 2, 0)[0], 2000, 1);
}

TEST(RenderRawColor, OffsetPastTheAreaChangesOnlyTheTables)
{
    auto b = rawtest::MakeRgb16(4, 4);
    rawtest::Fill16(b, {1234, 2345, 3456});
    Render r;
    // An offset equal to the width leaves no column to render. The next call uses the largest int,
    // where adding the offset to a coordinate without care would overflow.
    r(b, 4, 0);
    r(b, 2147483647, 2147483647);
    EXPECT_EQ(Pixel16(b, 3, 3), (Rgb{1234, 2345, 3456}));
    EXPECT_EQ(r.gamma.size(), 65536u);
    EXPECT_EQ(r.tone.size(), 65536u);
    EXPECT_EQ(r.exposureTable.size(), 65536u);
}

TEST(RenderRawColor, OffsetsSkipLeadingRowsAndColumns)
{
    auto b = rawtest::MakeRgb16(4, 4);
    rawtest::Fill16(b, {30000, 30000, 30000});
    Render r;
    // Rendering starts at column 1 and row 2. Pixel (0, 3) is left of that, (3, 1) is above it,
    // and (1, 2) is the first one changed.
    r(b, 1, 2);
    EXPECT_EQ(Pixel16(b, 0, 3), (Rgb{30000, 30000, 30000}));
    EXPECT_EQ(Pixel16(b, 3, 1), (Rgb{30000, 30000, 30000}));
    EXPECT_NE(Pixel16(b, 1, 2), (Rgb{30000, 30000, 30000}));
}

TEST(RenderRawColor, LongTablesAreUsedAsTheyAreShortOnesRebuilt)
{
    auto b = rawtest::MakeRgb16(1, 1);
    Render r;
    // 70000 entries cover every 16-bit sample, so the table stays untouched although its content
    // is a constant 5. The tone table has 100 entries, too few to index by sample, and is
    // replaced.
    r.gamma = std::vector<int32_t>(70000, 5);
    r.tone = std::vector<int32_t>(100, 9);
    r(b);
    EXPECT_EQ(r.gamma, std::vector<int32_t>(70000, 5));
    ASSERT_EQ(r.tone.size(), 65536u);
    std::vector<int32_t> expected(65536);
    RawCurveTables::fillLut(expected, 65536, 0.0f);
    EXPECT_EQ(r.tone, expected);
}

TEST(RenderRawColor, GammaExponentDependsOnOutputSpace)
{
    struct Case
    {
        int32_t space;
        float p;
    };
    for (Case c : {Case{1003, 1.0f / 1.8f}, Case{1000, 1.0f / 2.2f}, Case{1002, 1.0f / 2.2f}, Case{1005, 1.0f / 2.2f},
                   Case{1103, 1.0f / 2.2f}})
    {
        std::vector<int32_t> g, t, e;
        FillRawColorTables(g, t, e, 0.0f, c.space);
        ASSERT_EQ(g.size(), 65536u);
        // Entry 16384 is about a quarter of full scale, where the exponents are easy to tell
        // apart: roughly 30300 for 1 / 1.8 and 34900 for 1 / 2.2.
        EXPECT_EQ(g[16384], int(std::floor(65535.0f * std::pow(16384.0f / 65535.0f, c.p)))) << c.space;
        EXPECT_EQ(g[0], 0);
        EXPECT_EQ(g[65535], 65535);
    }
}

TEST(RenderRawColor, TilesGiveTheSameResultAsTheWholeArea)
{
    // The origin (5, 3) is not zero, and 37 by 23 is no multiple of 16, so the tiles include
    // narrow and low ones at the far edges.
    auto whole = rawtest::MakeRgb16(37, 23, 5, 3);
    rawtest::FillNoise16(whole, 17);
    auto tiled = rawtest::MakeRgb16(37, 23, 5, 3);
    tiled.CopyFrom(tiled.area, whole);

    Render r;
    r.mode = kRawColorPerPixel;
    r.colorSpace = 1000;
    r.exposure = 0.7f;
    r.black = 300.0f;
    r.levels = {0.9f, 0.95f, 0.85f};
    r.camera = {{1.2f, -0.1f, -0.1f, 0}, {-0.2f, 1.3f, -0.1f, 0}, {0.0f, -0.3f, 1.3f, 0}};
    RawColorTables tables;
    tables.prepare(r.exposure, r.colorSpace);
    r.gamma = tables.gamma;
    r.tone = tables.tone;
    r.exposureTable = tables.exposure;
    r(whole);
    for (auto const& part : tiled.area.DivideIntoBlocks(16))
    {
        // The view shares its samples with tiled, so rendering it writes the result straight into
        // the image compared below.
        BFImageBuffer view(tiled, part);
        r(view);
    }
    EXPECT_EQ(rawtest::Samples16(whole), rawtest::Samples16(tiled));
}

TEST(RenderRawColor, ConcurrentTilesShareTablesPreparedBeforehand)
{
    auto whole = rawtest::MakeRgb16(64, 48);
    rawtest::FillNoise16(whole, 23);
    auto tiled = rawtest::MakeRgb16(64, 48);
    tiled.CopyFrom(tiled.area, whole);

    RawColorTables tables;
    // Must come before the threads start. With full-length tables the calls just read them; with
    // empty ones several threads would fill the same vectors at once.
    tables.prepare(1.0f, 1002);
    auto renderOn = [&tables](BFImageBuffer& b) {
        std::vector<float> const levels = {0.9f, 0.9f, 0.9f};
        // The empty pattern is accepted here because this mode works on full pixels; the binned
        // modes refuse it.
        RenderRawColor({}, b, 0, 0, kRawColorPerPixel, {}, 100.0f, 1.0f, levels, kIdentityCamera, 1002, false,
                       tables.gamma, tables.tone, tables.exposure, nullptr);
    };
    renderOn(whole);
    std::vector<std::thread> workers;
    for (auto const& part : tiled.area.DivideIntoBlocks(16))
        workers.emplace_back([&tiled, part, &renderOn] {
            BFImageBuffer view(tiled, part);
            renderOn(view);
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(rawtest::Samples16(whole), rawtest::Samples16(tiled));
    EXPECT_TRUE(tables.isPreparedFor(1.0f, 1002));
}

TEST(RenderRawColor, OffsetArgumentIsAddedAfterTheMatrix)
{
    auto b = rawtest::MakeRgb16(1, 1);
    // The input pixel is zero, so the matrix contributes nothing and the output is the offset
    // itself, in 16-bit sample units.
    float const offset[3] = {1000.0f, 2000.0f, 3000.0f};
    Render r;
    r.useIdentityTables();
    r(b, 0, 0, offset);
    Rgb const p = Pixel16(b, 0, 0);
    EXPECT_NEAR(p[0], 1000, 1);
    EXPECT_NEAR(p[1], 2000, 1);
    EXPECT_NEAR(p[2], 3000, 1);
}

TEST(RenderRawColor, HostileArgumentsAreRefusedBeforeAnyChange)
{
    auto b = rawtest::MakeRgb16(4, 4);
    rawtest::Fill16(b, {100, 200, 300});
    // One Render goes through all the refusals. Each bad argument is put right before the next is
    // set, so every throw has a single cause.
    Render r;
    EXPECT_THROW(r(b, -1, 0), std::invalid_argument);
    r.levels = {1, 1};
    EXPECT_THROW(r(b), std::invalid_argument);
    r.levels = {1, 1, 1};
    // Three levels are enough for the modes that work with three colours, but the second green
    // needs a fourth.
    r.mode = kRawColorBinnedFourColors;
    EXPECT_THROW(r(b), std::invalid_argument);
    r.levels = kFullLevels;
    r.mode = kRawColorPerPixel;
    r.camera = {{1, 0, 0, 0}, {0, 1, 0}};
    EXPECT_THROW(r(b), std::invalid_argument);
    r.camera = kIdentityCamera;
    r.mode = kRawColorBinnedThreeColors;
    // A ragged pattern would be indexed past the end of its short row.
    r.pattern = {{0, 1}, {2}};
    EXPECT_THROW(r(b), std::invalid_argument);
    r.pattern = {};
    EXPECT_THROW(r(b), std::invalid_argument);
    EXPECT_EQ(Pixel16(b, 2, 2), (Rgb{100, 200, 300}));
    // The arguments are checked before tables are built, so even these are unchanged after a
    // throw.
    EXPECT_TRUE(r.gamma.empty());
}

TEST(RenderRawColor, NaNInputsGiveDefinedSamples)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    auto b = rawtest::MakeRgb16(2, 2);
    rawtest::Fill16(b, {40000, 20000, 10000});
    Render r;
    r.mode = kRawColorPerPixel;
    r.black = nan;
    r.exposure = nan;
    r.camera = {{nan, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    r(b);
    // Converting NaN to an integer is undefined in C++, so it has to be caught on the way and
    // become 0. Red is the channel whose matrix row holds the NaN.
    EXPECT_EQ(Pixel16(b, 0, 0)[0], 0);
}

// ---- Binned modes

BFImageBuffer Mosaic(int w, int h, std::vector<int> const& values)
{
    // Puts the values, given row by row, into channel 0, where the binned modes read the mosaic.
    // The other two channels stay zero until a render writes them.
    auto b = rawtest::MakeRgb16(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rawtest::At16(b, x, y, 0) = uint16_t(values[size_t(y * w + x)]);
    return b;
}

void ExpectPixelNear(BFImageBuffer const& b, int x, int y, Rgb const& expected)
{
    Rgb const p = Pixel16(b, x, y);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p[size_t(c)], expected[size_t(c)], 1) << "(" << x << ", " << y << ") channel " << c;
}

TEST(RenderRawColorBinned, ThreeColourModeTakesTheLastGreen)
{
    // Both greens write to the same slot and the later one wins: 2000 is replaced by 4000, not
    // averaged to 3000.
    auto b = Mosaic(2, 2, {1000, 2000, 4000, 8000});
    Render r;
    r.mode = kRawColorBinnedThreeColors;
    r.useIdentityTables();
    r(b);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            ExpectPixelNear(b, x, y, {1000, 4000, 8000});
}

TEST(RenderRawColorBinned, FourColourModeUsesBothGreens)
{
    auto b = Mosaic(2, 2, {1000, 2000, 4000, 8000});
    Render r;
    r.mode = kRawColorBinnedFourColors;
    // The green row takes half of each green, which gives (2000 + 4000) / 2 = 3000.
    r.camera = {{1, 0, 0, 0}, {0, 0.5f, 0, 0.5f}, {0, 0, 1, 0}};
    r.useIdentityTables();
    r(b);
    ExpectPixelNear(b, 1, 1, {1000, 3000, 8000});
}

TEST(RenderRawColorBinned, SixRowPatternAveragesItsThreeByThreeBlock)
{
    // A 3x3 quarter with five greens, two reds and two blues.
    CfaPattern const pattern = {{1, 0, 1, 1, 2, 1}, {2, 1, 2, 0, 1, 0}, {1, 0, 1, 1, 2, 1},
                                {1, 2, 1, 1, 0, 1}, {0, 1, 0, 2, 1, 2}, {1, 2, 1, 1, 0, 1}};
    // Unlike the two-row pattern, samples of one colour are averaged here: green is (1000 + 1200 +
    // 1400 + 1600 + 1800) / 5 = 1400.
    auto b = Mosaic(3, 3, {1000, 3000, 1200, 5000, 1400, 7000, 1600, 9000, 1800});
    Render r;
    r.mode = kRawColorBinnedThreeColors;
    r.pattern = pattern;
    r.useIdentityTables();
    r(b);
    // red (3000 + 9000) / 2, green mean of five, blue (5000 + 7000) / 2.
    ExpectPixelNear(b, 2, 2, {6000, 1400, 6000});
}

TEST(RenderRawColorBinned, OddWidthReusesTheBlocksFirstColumn)
{
    // Columns 0 and 1 form a full block; column 2 begins one whose right half lies outside the
    // area.
    auto b = Mosaic(3, 2, {1000, 2000, 3000, 4000, 8000, 6000});
    Render r;
    r.mode = kRawColorBinnedThreeColors;
    r.useIdentityTables();
    r(b);
    // Second block at x = 2: (3, y) falls back to column 2, read twice.
    // Colours R at (2,0) = 3000, G at (3,0) -> 3000 again, G2 at (2,1) = 6000, B at (3,1) -> 6000.
    ExpectPixelNear(b, 2, 0, {3000, 6000, 6000});
    ExpectPixelNear(b, 2, 1, {3000, 6000, 6000});
}

TEST(RenderRawColorBinned, OffsetShiftsATwoRowPattern)
{
    auto b = Mosaic(3, 2, {9, 1000, 2000, 9, 4000, 8000});
    Render r;
    r.mode = kRawColorBinnedThreeColors;
    r.useIdentityTables();
    r(b, 1, 0);
    // The block at x = 1 reads colour pattern[0][0] = red at x = 1.
    ExpectPixelNear(b, 1, 0, {1000, 4000, 8000});
    // Column 0 lies before the offset, so it keeps its mosaic value 9 and the zeros in the other
    // channels.
    EXPECT_EQ(Pixel16(b, 0, 0), (Rgb{9, 0, 0}));
}

TEST(RenderRawColorBinned, SampleAboveItsLevelContributesTheLevel)
{
    auto b = Mosaic(2, 2, {60000, 2000, 4000, 8000});
    Render r;
    r.mode = kRawColorBinnedThreeColors;
    // Levels are looked up by colour code, so this one limits red alone: 60000 is cut to 0.5 *
    // 65535, about 32767.
    r.levels = {0.5f, 1, 1, 1};
    r.useIdentityTables();
    r(b);
    ExpectPixelNear(b, 0, 0, {32767, 4000, 8000});
}

TEST(RenderRawColorBinned, BlockAlignedTilesGiveTheSameResultAsTheWholeArea)
{
    CfaPattern const xtrans = {{1, 0, 1, 1, 2, 1}, {2, 1, 2, 0, 1, 0}, {1, 0, 1, 1, 2, 1},
                               {1, 2, 1, 1, 0, 1}, {0, 1, 0, 2, 1, 2}, {1, 2, 1, 1, 0, 1}};
    struct Case
    {
        CfaPattern pattern;
        RawColorMode mode;
        int tile;
    };
    // Tile sizes are multiples of the pattern's period, 2 or 6, so that a tile starts at the same
    // point of the pattern as the whole area does. A tile of 15 would fit the 3 by 3 blocks but
    // start halfway through the six-row pattern.
    for (Case const& c : {Case{kRggb, kRawColorBinnedThreeColors, 16}, Case{kRggb, kRawColorBinnedFourColors, 10},
                          Case{xtrans, kRawColorBinnedThreeColors, 18}})
    {
        // Neither 53 nor 41 divides by 2 or 3, so incomplete blocks at the right and bottom edges
        // are compared too.
        auto whole = rawtest::MakeRgb16(53, 41);
        rawtest::FillNoise16(whole, 29);
        auto tiled = rawtest::MakeRgb16(53, 41);
        tiled.CopyFrom(tiled.area, whole);
        Render r;
        r.mode = c.mode;
        r.pattern = c.pattern;
        r.colorSpace = 1002;
        r.levels = {0.9f, 0.8f, 0.9f, 0.8f};
        r.camera = {{1.1f, 0, -0.1f, 0}, {0, 0.5f, 0, 0.5f}, {-0.1f, 0, 1.1f, 0}};
        // This call also builds the tables, which the tiles then reuse.
        r(whole);
        for (auto const& part : tiled.area.DivideIntoBlocks(c.tile))
        {
            BFImageBuffer view(tiled, part);
            r(view);
        }
        EXPECT_EQ(rawtest::Samples16(whole), rawtest::Samples16(tiled)) << c.tile;
    }
}

TEST(RawColorTables, PrepareRebuildsOnlyWhenSettingsChange)
{
    RawColorTables t;
    t.prepare(0.0f, 1003);
    EXPECT_TRUE(t.isPreparedFor(0.0f, 1003));
    std::vector<int32_t> const gamma18 = t.gamma;
    t.tone[5] = -1;  // marks the current build
    t.prepare(0.0f, 1003);
    EXPECT_EQ(t.tone[5], -1);
    t.prepare(0.0f, 1000);
    EXPECT_FALSE(t.isPreparedFor(0.0f, 1003));
    EXPECT_NE(t.gamma, gamma18);
    // A new colour space rebuilds the tone table along with the gamma, which wipes out the mark.
    EXPECT_NE(t.tone[5], -1);
    // Now just the exposure differs, and the tables must equal a direct build with the same
    // settings.
    t.prepare(1.0f, 1000);
    std::vector<int32_t> g, tone, e;
    FillRawColorTables(g, tone, e, 1.0f, 1000);
    EXPECT_EQ(t.exposure, e);
    EXPECT_EQ(t.tone, tone);
}

}  // namespace
