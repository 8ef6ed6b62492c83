#include "DemosaicXTrans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BFImageBuffer.h"
#include "XTransWorkImage.h"
#include "XTransInterpolate.h"
#include "DummyAbortTester.h"
#include "CfaWorkImage.h"
#include "DemosaicSupport.h"
#include "DemosaicTestMosaics.h"

namespace {

using namespace demosaictest;

// The X-Trans layout, rows of colour codes.
CfaPattern const kXTrans{{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                         {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};

uint16_t Flat(int, int, int)
{
    return 12345;
}

uint16_t Smooth(int x, int y, int c)
{
    double const v[3] = {9000.0 + 80.0 * x, 15000.0 + 70.0 * y, 6000.0 + 40.0 * (x + y)};
    return uint16_t(v[c]);
}

}  // namespace

TEST(DemosaicXTrans, ClassesOfTheLayout)
{
    std::array<int32_t, 36> const classes = ClassifyXTransCells(kXTrans);
    std::array<int32_t, 36> const expected = {4, 6, 0, 4, 6, 0, 5, 7, 1, 5, 7, 1, 2, 3, 8, 2, 3, 8,
                                              4, 6, 0, 4, 6, 0, 5, 7, 1, 5, 7, 1, 2, 3, 8, 2, 3, 8};
    EXPECT_EQ(classes, expected);
}

TEST(DemosaicXTrans, PatternsFromTheFileAreCheckedFirst)
{
    CfaPattern shifted = kXTrans;  // any phase of the layout is a layout
    std::rotate(shifted.begin(), shifted.begin() + 2, shifted.end());
    CfaPattern coded3 = kXTrans;
    coded3[0][0] = 3;
    EXPECT_TRUE(NormaliseXTransPattern(shifted));
    EXPECT_TRUE(NormaliseXTransPattern(coded3));
    EXPECT_EQ(coded3, kXTrans);

    CfaPattern allGreen(6, std::vector<int32_t>(6, 1));
    CfaPattern shortRow = kXTrans;
    shortRow[3].pop_back();
    CfaPattern badCode = kXTrans;
    badCode[2][0] = 9;
    CfaPattern noSolitary = kXTrans;
    noSolitary[2][2] = 0;
    noSolitary[5][2] = 0;
    for (CfaPattern* bad : {&allGreen, &shortRow, &badCode, &noSolitary})
    {
        CfaPattern copy = *bad;
        EXPECT_FALSE(NormaliseXTransPattern(copy));
        EXPECT_EQ(copy, *bad);
    }

    IntRect const area(0, 0, 30, 30);
    DemosaicOptions const options = Options();
    for (CfaPattern const& pattern : {allGreen, CfaPattern{{0, 1}, {1, 2}}})
        for (int method : {0, 3})
        {
            BFImageBuffer b = Mosaic(area, kXTrans, Flat);
            std::vector<uint16_t> const before = Samples(b);
            EXPECT_FALSE(DemosaicXTrans(options, b, pattern, method, true));
            EXPECT_EQ(Samples(b), before);
        }
    BFImageBuffer bytes(PixelOrganization(), area, 1);
    EXPECT_FALSE(DemosaicXTrans(options, bytes, kXTrans, 0, false));
}

TEST(DemosaicXTrans, NumbersOutsideTheTableRunMethodTwo)
{
    BFImageBuffer two = Mosaic(IntRect(0, 0, 48, 36), kXTrans, Smooth);
    ASSERT_TRUE(DemosaicXTrans(Options(), two, kXTrans, 2, true));
    for (int method : {5, 100, -1})
    {
        BFImageBuffer other = Mosaic(IntRect(0, 0, 48, 36), kXTrans, Smooth);
        ASSERT_TRUE(DemosaicXTrans(Options(), other, kXTrans, method, true)) << method;
        EXPECT_EQ(Samples(other), Samples(two)) << method;
    }
}

TEST(DemosaicXTrans, ClampedGreenStaysInTheRangeOfItsGreens)
{
    // A red or blue sample far above its surroundings: the green estimate
    // would overshoot; it is held at the largest of the six greens.
    BFImageBuffer b = Mosaic(IntRect(0, 0, 24, 24), kXTrans, [](int x, int y, int c) {
        return uint16_t(c == 1 ? 10000 + 100 * ((x + y) % 3) : ((x == 8 && y == 6) ? 60000 : 10000));
    });
    ASSERT_EQ(kXTrans[0][2], 0);  // (8, 6) is red
    DemosaicOptions options = Options();
    ASSERT_TRUE(DemosaicXTransClampedGreen(options, b, kXTrans));
    EXPECT_LE(*TypedSample<uint16_t>(b, 8, 6, 1), 10200);
    EXPECT_GE(*TypedSample<uint16_t>(b, 8, 6, 1), 10000);
}

TEST(DemosaicXTrans, FixedWeightsKeepFlatFieldsAndTheirFrame)
{
    IntRect const area(1, 2, 31, 27);
    BFImageBuffer zero = Mosaic(area, kXTrans, Flat);
    BFImageBuffer one = Mosaic(area, kXTrans, Flat);
    ASSERT_TRUE(DemosaicXTrans(Options(), zero, kXTrans, 0, false));
    ASSERT_TRUE(DemosaicXTrans(Options(), one, kXTrans, 1, false));
    EXPECT_EQ(Samples(zero), Samples(one));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            bool const frame = y < area.top + 2 || y >= area.bottom - 2 || x < area.left + 2 || x >= area.right - 2;
            int const own = kXTrans[size_t(y % 6)][size_t(x % 6)];
            for (int c = 0; c < 3; ++c)
            {
                uint16_t const v = *TypedSample<uint16_t>(zero, x, y, c);
                if (frame && c != own)
                    ASSERT_EQ(v, 7) << x << "," << y;
                else
                    ASSERT_EQ(v, 12345) << x << "," << y << " c " << c;
            }
        }
    // Too small for any interior pixel: unchanged, true.
    BFImageBuffer tiny = Mosaic(IntRect(0, 0, 4, 4), kXTrans, Flat);
    std::vector<uint16_t> const before = Samples(tiny);
    EXPECT_TRUE(DemosaicXTransFixedWeights(tiny, kXTrans));
    EXPECT_EQ(Samples(tiny), before);
}

TEST(DemosaicXTrans, HomogeneityMethodIsCloseOnSmoothColour)
{
    IntRect const area(0, 0, 120, 96);
    for (int method : {0, 2, 3, 4})
    {
        BFImageBuffer b = Mosaic(area, kXTrans, Smooth);
        ASSERT_TRUE(DemosaicXTrans(Options(), b, kXTrans, method, true)) << method;
        double worst = 0;
        for (int y = 8; y < 88; ++y)
            for (int x = 8; x < 112; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::fabs(*TypedSample<uint16_t>(b, x, y, c) - double(Smooth(x, y, c))));
        EXPECT_LT(worst, 150.0) << method;
    }
}

TEST(DemosaicXTrans, DirectionalGreenAveragesFlatAreasAndKeepsItsFrame)
{
    // Flat: all gradients 0, the four estimates (each twice the level) averaged.
    BFImageBuffer flat = Mosaic(IntRect(0, 0, 30, 30), kXTrans, Flat);
    DemosaicOptions options = Options();
    ASSERT_TRUE(DemosaicXTransDirectional(options, flat, kXTrans, 5));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            uint16_t const g = *TypedSample<uint16_t>(flat, x, y, 1);
            bool const frame = x < 5 || y < 5 || x >= 25 || y >= 25;
            if (kXTrans[size_t(y % 6)][size_t(x % 6)] == 1)
                EXPECT_EQ(g, 12345);
            else if (frame)
                EXPECT_EQ(g, 7) << x << "," << y;
            else
                EXPECT_EQ(g, 12345) << x << "," << y;
        }
    BFImageBuffer bytes(PixelOrganization(), IntRect(0, 0, 8, 8), 1);
    EXPECT_FALSE(DemosaicXTransDirectional(options, bytes, kXTrans, 2));
}

// The 512-pixel tiles against the 1024-pixel tiles of the early pipeline's
// core, which put their seams elsewhere. Other pass counts are refused.
TEST(DemosaicXTrans, MarkesteijnTilesDoNotShowInTheResult)
{
    IntRect const area(0, 0, 1100, 700);
    BFImageBuffer b = Mosaic(area, kXTrans, [](int x, int y, int c) {
        double const v[3] = {9000.0 + 20.0 * x, 15000.0 + 30.0 * y, 6000.0 + 10.0 * (x + y)};
        return uint16_t(v[c]);
    });
    // Every sample the raw value, as the core's loader has it, so that the
    // pixels neither fills (a corner without a neighbour of some colour)
    // agree too.
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
        {
            uint16_t* p = TypedSample<uint16_t>(b, x, y, 0);
            p[0] = p[1] = p[2] = p[kXTrans[size_t(y % 6)][size_t(x % 6)]];
        }
    CfaWorkImage work;
    work.load(b, kXTrans);
    ASSERT_FALSE(work.failed);
    XTransWorkImage core;
    std::vector<float> values(size_t(area.Width()) * size_t(area.Height()));
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            values[size_t(y) * size_t(area.Width()) + size_t(x)] =
                float(*TypedSample<uint16_t>(b, x, y, kXTrans[size_t(y % 6)][size_t(x % 6)]));
    prepareXTransWorkImage(core, values, area, kXTrans);
    DummyAbortTester never;
    ASSERT_TRUE(xtransInterpolate(core, never, 1, 1024));
    ASSERT_TRUE(DemosaicXTransMarkesteijn(work, never, 1));
    // Within a tile's first written rows and columns its colour passes draw
    // on neighbours they leave raw at the tile's edge, so pixels along a seam
    // may move a little; the seams must stay invisible: no sample moved by a
    // thousandth of full scale (66 codes), under one sample in a hundred moved
    // at all.
    int differing = 0, worst = 0;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                int const d = std::abs(int(work.rgbx[(size_t(y) * size_t(area.Width()) + size_t(x)) * 4 + size_t(c)]) -
                                       int(core.pixel(x, y)[c]));
                differing += d != 0;
                worst = std::max(worst, d);
            }
    EXPECT_LT(worst, 66);
    EXPECT_LT(differing, 1100 * 700 * 3 / 100);
    releaseXTransWorkImage(core);
    for (int passes : {0, 2})
        EXPECT_FALSE(DemosaicXTransMarkesteijn(work, never, passes)) << passes;
    work.release();

    CfaWorkImage bayer;
    bayer.load(b, {{0, 1}, {1, 2}});
    EXPECT_FALSE(DemosaicXTransMarkesteijn(bayer, never, 1));  // no four-sample array
    bayer.release();
}
