#include "DemosaicBayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BFImageBuffer.h"
#include "BayerHomogeneity.h"
#include "BayerLumaChroma.h"
#include "CfaWorkImage.h"
#include "DemosaicSupport.h"
#include "DemosaicToneTables.h"
#include "DemosaicTestMosaics.h"

namespace {

using namespace demosaictest;

uint16_t Flat(int, int, int)
{
    return 20000;
}

}  // namespace

TEST(DemosaicBayer, SharedCurveTablesHaveTheirKnownValues)
{
    DemosaicToneTables const& t = DemosaicToneTables::shared();
    EXPECT_EQ(t.forwardCurve[0], 0);
    EXPECT_EQ(t.forwardCurve[14213], 30000);
    EXPECT_EQ(t.inverseCurve[30000], 14213);
    EXPECT_EQ(t.forwardCurve[15806], 32767);
    EXPECT_EQ(t.forwardCurve[15807], 32769);
    EXPECT_EQ(t.inverseCurve[32768], 15806);
    EXPECT_EQ(t.forwardCurve[65535], 65534);
    EXPECT_EQ(t.inverseCurve[65535], 65535);
    // Near the top the curve is flat; the search in single precision lands here.
    EXPECT_EQ(t.inverseCurve[65530], 65531);
}

TEST(DemosaicBayer, RefusedInputsLeaveTheBufferUntouched)
{
    IntRect const area(0, 0, 24, 24);
    DemosaicOptions const options = Options();
    struct Case
    {
        const char* what;
        int bytes;
        CfaPattern pattern;
        int method;
    };
    Case const cases[] = {
        {"8-bit", 1, kRGGB, 12},
        {"float", 4, kRGGB, 12},
        {"three rows", 2, {{0, 1, 0}, {1, 2, 1}, {0, 1, 0}}, 12},
        {"six rows", 2, CfaPattern(6, std::vector<int32_t>(6, 1)), 12},
        {"three greens", 2, {{1, 1}, {1, 0}}, 12},
        {"short row", 2, {{0, 1}, {1}}, 12},
    };
    for (Case const& c : cases)
        for (bool curve : {false, true})
        {
            BFImageBuffer b(PixelOrganization(), area, c.bytes);
            std::memset(b.data, 0x5A, size_t(b.bufferSize));
            EXPECT_FALSE(DemosaicBayer(options, b, c.pattern, c.method, curve)) << c.what;
            auto const* bytes = static_cast<const unsigned char*>(b.data);
            bool untouched = true;
            for (uint64_t i = 0; i < b.bufferSize; ++i)
                untouched = untouched && bytes[i] == 0x5A;
            EXPECT_TRUE(untouched) << c.what;
        }
}

TEST(DemosaicBayer, NumbersOutsideTheTableRunMethodTwo)
{
    IntRect const area(0, 0, 40, 30);
    BFImageBuffer two = Mosaic(area, kRGGB, SmoothColours);
    ASSERT_TRUE(DemosaicBayer(Options(), two, kRGGB, 2, true));
    for (int method : {13, 100, -1})
    {
        BFImageBuffer b = Mosaic(area, kRGGB, SmoothColours);
        ASSERT_TRUE(DemosaicBayer(Options(), b, kRGGB, method, true)) << method;
        EXPECT_EQ(Samples(b), Samples(two)) << method;
    }
}

TEST(DemosaicBayer, PlainMethodsKeepRawSamplesAndFollowSmoothColour)
{
    DemosaicOptions options = Options();
    for (bool artifacts : {false, true})
        for (int method : {1, 2, 3, 10, 11})
        {
            options.skipArtifactPass = !artifacts;
            IntRect const area(0, 0, 64, 48);
            BFImageBuffer b = Mosaic(area, kRGGB, SmoothColours);
            ASSERT_TRUE(DemosaicBayer(options, b, kRGGB, method, false)) << method;
            // Method 3 leaves a ring of 6 as the work image loaded it.
            double worst = 0;
            for (int y = 6; y < 42; ++y)
                for (int x = 6; x < 58; ++x)
                    for (int c = 0; c < 3; ++c)
                    {
                        uint16_t const v = *TypedSample<uint16_t>(b, x, y, c);
                        if (c == kRGGB[size_t(y % 2)][size_t(x % 2)] && !(artifacts && method == 2))
                        {
                            ASSERT_EQ(v, SmoothColours(x, y, c)) << method << " raw at " << x << "," << y;
                        }
                        worst = std::max(worst, std::fabs(v - double(SmoothColours(x, y, c))));
                    }
            EXPECT_LT(worst, 60.0) << method;
        }
}

TEST(DemosaicBayer, GradientCorrectedBlocksHaveNoSeams)
{
    IntRect const area(0, 0, 1100, 700);
    BFImageBuffer blocks = Mosaic(area, kRGGB, SmoothColours);
    ASSERT_TRUE(DemosaicBayer(Options(), blocks, kRGGB, 2, false));
    // The same pixels as a run on two separate halves each grown by the
    // blocks' margin: no pixel depends on the split.
    for (IntRect const half : {IntRect(0, 0, 512, 700), IntRect(512, 0, 1100, 700)})
    {
        IntRect grown = half.Expanded(6);
        grown.Intersect(area);
        BFImageBuffer part = Mosaic(grown, kRGGB, SmoothColours);
        ASSERT_TRUE(DemosaicBayer(Options(), part, kRGGB, 2, false));
        for (int y = half.top + 2; y < half.bottom - 2; y += 3)
            for (int x = half.left + 2; x < half.right - 2; x += 3)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(*TypedSample<uint16_t>(part, x, y, c), *TypedSample<uint16_t>(blocks, x, y, c))
                        << x << "," << y << " c " << c;
    }
}

TEST(DemosaicBayer, MethodZeroFillsEachCellFromItself)
{
    IntRect const area(0, 0, 5, 3);  // the last row and column are not touched
    CfaPattern const pattern{{1, 0}, {2, 3}};  // second green coded 3
    BFImageBuffer b = Mosaic(area, pattern, [](int x, int y, int) { return uint16_t(100 + 10 * x + y); });
    ASSERT_TRUE(DemosaicBayer(Options(), b, pattern, 0, false));
    // Cell (0,0)-(1,1): green 100 at (0,0), red 110 at (1,0), blue 101 at
    // (0,1), green 111 at (1,1).
    auto px = [&](int x, int y, int c) { return *TypedSample<uint16_t>(b, x, y, c); };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            EXPECT_EQ(px(x, y, 0), 110);
            EXPECT_EQ(px(x, y, 2), 101);
        }
    EXPECT_EQ(px(0, 0, 1), 100);
    EXPECT_EQ(px(1, 1, 1), 111);
    EXPECT_EQ(px(1, 0, 1), 105);  // mean of the two greens
    EXPECT_EQ(px(4, 0, 0), 7);    // last column untouched
    EXPECT_EQ(px(0, 2, 0), 7);    // last row untouched
}

TEST(DemosaicBayer, LumaChromaKeepsFlatFieldsAndItsRing)
{
    for (CfaPattern const& pattern : {kRGGB, CfaPattern{{1, 0}, {2, 1}}, CfaPattern{{2, 3}, {3, 0}}})
    {
        IntRect const area(0, 0, 40, 31);
        BFImageBuffer b = Mosaic(area, pattern, Flat);
        ASSERT_TRUE(DemosaicBayer(Options(), b, pattern, 12, true));
        for (int y = 2; y < 29; ++y)
            for (int x = 2; x < 38; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(*TypedSample<uint16_t>(b, x, y, c), 20000, 40) << x << "," << y << " c " << c;
    }
    // 11 x 11: only the inner 9 x 9 is written; 10 x 100 is refused.
    BFImageBuffer small = Mosaic(IntRect(0, 0, 11, 11), kRGGB, Flat);
    ASSERT_TRUE(DemosaicBayer(Options(), small, kRGGB, 12, false));
    EXPECT_EQ(*TypedSample<uint16_t>(small, 0, 5, 2), 7);
    EXPECT_EQ(*TypedSample<uint16_t>(small, 10, 10, 1), 7);
    EXPECT_EQ(*TypedSample<uint16_t>(small, 5, 5, 2), 20000);
    BFImageBuffer narrow = Mosaic(IntRect(0, 0, 10, 100), kRGGB, Flat);
    std::vector<uint16_t> const before = Samples(narrow);
    EXPECT_FALSE(DemosaicBayer(Options(), narrow, kRGGB, 12, false));
    EXPECT_EQ(Samples(narrow), before);
}

TEST(DemosaicBayer, LumaChromaIsCloseOnSmoothColourAndHasNoBlockSeams)
{
    IntRect const area(0, 0, 1100, 700);
    BFImageBuffer tiled = Mosaic(area, kRGGB, SmoothColours);
    BFImageBuffer whole = Mosaic(area, kRGGB, SmoothColours);
    CfaPattern pattern = kRGGB;
    ASSERT_TRUE(DemosaicBayerLumaChromaTiled(tiled, pattern));
    // One block over the whole image gives the same pixels: the split into
    // [0,512) and [512,1100) leaves no seam.
    ASSERT_TRUE(LumaChromaDemosaicBlock(whole, kRGGB, 0, 1, -2.0f, ChromaFilterBank::production()));
    EXPECT_EQ(Samples(tiled), Samples(whole));
    double worst = 0;
    for (int y = 3; y < 697; ++y)
        for (int x = 3; x < 1097; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(*TypedSample<uint16_t>(tiled, x, y, c) - double(SmoothColours(x, y, c))));
    EXPECT_LT(worst, 60.0);
}

TEST(CfaWorkImage, LoadRephasesAndStoreWritesBack)
{
    BFImageBuffer b = Mosaic(IntRect(3, 1, 9, 6), kRGGB, [](int x, int y, int) { return uint16_t(x * 100 + y); });
    CfaWorkImage work;
    work.load(b, kRGGB);
    ASSERT_FALSE(work.failed);
    EXPECT_EQ(work.pattern, CfaPattern({{2, 1}, {1, 0}}));
    EXPECT_EQ(work.width, 6);
    EXPECT_EQ(work.samplesPerPixel(), 3);
    EXPECT_FLOAT_EQ(work.labCurve[0], 0.13793103f);
    EXPECT_FLOAT_EQ(work.labCurve[65535], 1.0f);
    work.samples()[0] = 4242;
    work.store(b);
    EXPECT_EQ(*TypedSample<uint16_t>(b, 3, 1, 0), 4242);

    // A buffer reaching outside the loaded region is not written.
    BFImageBuffer wider = Mosaic(IntRect(2, 1, 9, 6), kRGGB, Flat);
    std::vector<uint16_t> const before = Samples(wider);
    work.store(wider);
    EXPECT_EQ(Samples(wider), before);
    work.release();

    // One sample a pixel loads as grey; six rows give four samples a pixel.
    BFImageBuffer plane(PixelOrganization::SingleChannel(), IntRect(0, 0, 4, 4), 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *TypedSample<uint16_t>(plane, x, y, 0) = uint16_t(x + 4 * y);
    CfaWorkImage grey;
    grey.load(plane, CfaPattern(6, std::vector<int32_t>(6, 1)));
    ASSERT_TRUE(grey.rgbx);
    EXPECT_FALSE(grey.rgb);
    uint16_t const* p = grey.samples() + 4 * 5;
    EXPECT_EQ(p[0], 5);
    EXPECT_EQ(p[2], 5);
    EXPECT_EQ(p[3], 0);
}

TEST(DemosaicBayer, HomogeneityVariants)
{
    IntRect const area(0, 0, 40, 30);
    for (int variant : {1, 2})
    {
        BFImageBuffer flat = Mosaic(area, kRGGB, Flat);
        ASSERT_TRUE(DemosaicBayerHomogeneity(Options(), flat, kRGGB, true, variant, 0.8f)) << variant;
        int const ring = variant == 2 ? 6 : 5;
        for (int y = ring; y < 30 - ring; ++y)
            for (int x = ring; x < 40 - ring; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(*TypedSample<uint16_t>(flat, x, y, c), 20000) << variant << " " << x << "," << y;
        // The ring keeps what the work image loaded: the input's samples.
        EXPECT_EQ(*TypedSample<uint16_t>(flat, 0, 0, 1), 7);
    }
    // 9 x 20: too small for the 256 form, which leaves it and says true.
    BFImageBuffer small = Mosaic(IntRect(0, 0, 9, 20), kRGGB, Flat);
    std::vector<uint16_t> const before = Samples(small);
    EXPECT_TRUE(DemosaicBayerHomogeneity(Options(), small, kRGGB, true, 2, 0.8f));
    EXPECT_EQ(Samples(small), before);
    EXPECT_TRUE(DemosaicBayerHomogeneity(Options(), small, kRGGB, true, 1, 0.8f));
    // Variant 3 is refused.
    for (int variant : {3})
    {
        BFImageBuffer b = Mosaic(area, kRGGB, Flat);
        std::vector<uint16_t> const untouched = Samples(b);
        EXPECT_FALSE(DemosaicBayerHomogeneity(Options(), b, kRGGB, true, variant, 0.8f)) << variant;
        EXPECT_EQ(Samples(b), untouched);
    }
}

// The block-wise variant. On a flat field every estimate is the level:
// ((g + g + s) >> 1) - ((s + s) >> 2) = s, and colour differences are 0;
// only the outermost ring, which the red and blue step does not reach,
// keeps the input's other samples.
TEST(DemosaicBayer, BlockWiseHomogeneityVariant)
{
    for (int variant : {0, -5})
    {
        BFImageBuffer flat = Mosaic(IntRect(0, 0, 40, 30), kRGGB, Flat);
        ASSERT_TRUE(DemosaicBayerHomogeneity(Options(), flat, kRGGB, true, variant, 0.8f));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    bool const ring = x == 0 || y == 0 || x == 39 || y == 29;
                    uint16_t const v = *TypedSample<uint16_t>(flat, x, y, c);
                    if (!ring || c == 1 || c == kRGGB[size_t(y % 2)][size_t(x % 2)])
                    {
                        ASSERT_EQ(v, 20000) << x << "," << y << " " << c;
                    }
                }
        EXPECT_EQ(*TypedSample<uint16_t>(flat, 0, 0, 2), kMarker);
    }
    // Linear ramps: the Hamilton-Adams green is exact up to its two shifts
    // (one code), the colour differences are means of exact differences (one
    // more), in both directions and across the 512-pixel blocks; the mean
    // taken at equal counts or at the highlight level (0 here: everywhere)
    // is within the same bound.
    for (float highlight : {0.8f, 0.0f})
    {
        IntRect const area(0, 0, 1100, 700);
        BFImageBuffer b = Mosaic(area, kRGGB, SmoothColours);
        ASSERT_TRUE(DemosaicBayerHomogeneity(Options(), b, kRGGB, true, 0, highlight));
        double worst = 0;
        for (int y = 6; y < 694; ++y)
            for (int x = 6; x < 1094; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::fabs(*TypedSample<uint16_t>(b, x, y, c) - double(SmoothColours(x, y, c))));
        EXPECT_LE(worst, 3.0) << highlight;
    }
}

TEST(CfaWorkImage, LoadFromPlaneTruncatesIntoRangeAndRephases)
{
    std::vector<float> const plane{1.9f, -3.0f, 70000.0f, 12.0f, 65535.0f, 0.5f};
    CfaWorkImage work;
    work.loadFromPlane(plane, IntRect(3, 1, 6, 3), kRGGB);
    ASSERT_FALSE(work.failed);
    ASSERT_TRUE(work.rgb);
    uint16_t const want[6] = {1, 0, 65535, 12, 65535, 0};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(work.rgb[size_t(i * 3 + c)], want[i]) << i;
    EXPECT_EQ(work.pattern, (CfaPattern{{2, 1}, {1, 0}}));  // origin (3, 1)
    EXPECT_EQ(work.labCurve.size(), 65536u);
    work.release();

    CfaWorkImage xtrans;
    xtrans.loadFromPlane(plane, IntRect(0, 0, 3, 2), CfaPattern(6, std::vector<int32_t>(6, 1)));
    ASSERT_TRUE(xtrans.rgbx);
    EXPECT_FALSE(xtrans.rgb);
    EXPECT_EQ(xtrans.rgbx[3], 0);
    EXPECT_EQ(xtrans.rgbx[4], 0);  // -3 into range
    xtrans.release();

    // A plane shorter than its region is refused, not read past.
    CfaWorkImage shortPlane;
    shortPlane.loadFromPlane(plane, IntRect(0, 0, 4, 4), kRGGB);
    EXPECT_TRUE(shortPlane.failed);
    EXPECT_FALSE(shortPlane.rgb);
    shortPlane.release();
}
