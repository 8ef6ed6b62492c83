#include "DemosaicXTrans.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Detailed colour content: soft-edged bands in two directions whose colours
// differ per channel, and finer waves at other angles, as in a photograph
// with texture.
uint16_t Detailed(int x, int y, int c)
{
    double const bands1 = std::tanh(3.0 * std::sin(0.11 * x + 0.07 * y));
    double const bands2 = std::tanh(3.0 * std::sin(0.05 * x - 0.13 * y));
    double const w1[3] = {1.0, -0.4, 0.6};
    double const w2[3] = {-0.5, 0.8, 0.3};
    double const v = 26000.0 + 11000.0 * w1[c] * bands1 + 9000.0 * w2[c] * bands2 +
                     3000.0 * std::sin(0.31 * x + 0.23 * y + c) + 2500.0 * std::cos(0.17 * x - 0.29 * y);
    return uint16_t(std::lround(v));
}

// The layout started at column dx and row dy: one of its 36 phases.
CfaPattern Phase(int dx, int dy)
{
    CfaPattern p(6, std::vector<int32_t>(6));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            p[size_t(r)][size_t(c)] = kXTrans[size_t((r + dy) % 6)][size_t((c + dx) % 6)];
    return p;
}

// PSNR of the work image against value over the pixels margin or more from
// the area's edges.
double Psnr(CfaWorkImage const& work, uint16_t (*value)(int, int, int), int margin)
{
    IntRect const& a = work.region;
    double error = 0;
    long count = 0;
    for (int y = a.top + margin; y < a.bottom - margin; ++y)
        for (int x = a.left + margin; x < a.right - margin; ++x)
            for (int c = 0; c < 3; ++c)
            {
                size_t const i = (size_t(y - a.top) * size_t(work.width) + size_t(x - a.left)) * 4 + size_t(c);
                double const d = double(work.rgbx[i]) - double(value(x, y, c));
                error += d * d;
                ++count;
            }
    return 10.0 * std::log10(65535.0 * 65535.0 * double(count) / std::max(error, 1.0));
}

// A work image of the mosaic of value through pattern over area.
CfaWorkImage MosaicWork(IntRect const& area, CfaPattern const& pattern, uint16_t (*value)(int, int, int))
{
    BFImageBuffer const b = Mosaic(area, pattern, value);
    CfaWorkImage work;
    work.load(b, pattern);
    return work;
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
// core, which put their seams elsewhere, with one pass and with three: the
// same image, pixel for pixel.
TEST(DemosaicXTrans, MarkesteijnTilesDoNotShowInTheResult)
{
    IntRect const area(0, 0, 1100, 700);
    BFImageBuffer b = Mosaic(area, kXTrans, Detailed);
    std::vector<float> values(size_t(area.Width()) * size_t(area.Height()));
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            values[size_t(y) * size_t(area.Width()) + size_t(x)] =
                float(*TypedSample<uint16_t>(b, x, y, kXTrans[size_t(y % 6)][size_t(x % 6)]));
    // Every sample the raw value, as the core's loader has it, so that the
    // pixels neither fills (a corner without a neighbour of some colour)
    // agree too.
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
        {
            uint16_t* p = TypedSample<uint16_t>(b, x, y, 0);
            p[0] = p[1] = p[2] = p[kXTrans[size_t(y % 6)][size_t(x % 6)]];
        }
    DummyAbortTester never;
    for (int passes : {1, 3})
    {
        CfaWorkImage work;
        work.load(b, kXTrans);
        ASSERT_FALSE(work.failed);
        XTransWorkImage core;
        prepareXTransWorkImage(core, values, area, kXTrans);
        core.labCurve = work.labCurve;  // the two loaders' tables may differ in a last bit
        ASSERT_TRUE(xtransInterpolate(core, never, passes, 1024));
        ASSERT_TRUE(DemosaicXTransMarkesteijn(work, never, passes));
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(work.rgbx[(size_t(y) * size_t(area.Width()) + size_t(x)) * 4 + size_t(c)],
                              core.pixel(x, y)[c])
                        << x << "," << y << " channel " << c << ", " << passes << " passes";
        releaseXTransWorkImage(core);
        work.release();
    }

    CfaWorkImage bayer;
    bayer.load(b, {{0, 1}, {1, 2}});
    EXPECT_FALSE(DemosaicXTransMarkesteijn(bayer, never, 1));  // no four-sample array
    bayer.release();
}

// Three passes compare eight estimates per pixel. In every phase of the
// layout, on an odd-sized area whose last tile is cut by the edge, they come
// close to the original and at least as close as one pass.
TEST(DemosaicXTrans, MarkesteijnPassesFollowDetailInEveryPhase)
{
    DummyAbortTester never;
    IntRect const area(5, 3, 5 + 541, 3 + 97);  // a second, 23-pixel tile column at the right edge
    for (int dy = 0; dy < 6; ++dy)
        for (int dx = 0; dx < 6; ++dx)
        {
            CfaPattern const pattern = Phase(dx, dy);
            CfaWorkImage one = MosaicWork(area, pattern, Detailed);
            CfaWorkImage three = MosaicWork(area, pattern, Detailed);
            ASSERT_TRUE(DemosaicXTransMarkesteijn(one, never, 1));
            ASSERT_TRUE(DemosaicXTransMarkesteijn(three, never, 3));
            double const p1 = Psnr(one, Detailed, 8);
            double const p3 = Psnr(three, Detailed, 8);
            // About 41.7 and 42.1 dB in every phase.
            EXPECT_GT(p3, 40.0) << "phase " << dx << "," << dy;
            EXPECT_GT(p3, p1 + 0.2) << "phase " << dx << "," << dy;
            one.release();
            three.release();
        }
}

// Each missing colour of a band pixel is the mean of that colour's raw
// samples in its 3 x 3 neighbourhood inside the image (worked out here
// directly); the interior keeps the loaded values; the band is at most half
// the size; a work image without its four-sample array is left alone.
TEST(DemosaicXTrans, BorderFillOfTheWorkImage)
{
    IntRect const area(2, 1, 2 + 31, 1 + 14);
    auto raw = [](int x, int y, int c) { return uint16_t(1000 + 97 * x + 31 * y + 5000 * c + (x * y) % 13); };
    BFImageBuffer const b = Mosaic(area, kXTrans, raw);
    CfaWorkImage work;
    work.load(b, kXTrans);
    ASSERT_FALSE(work.failed);
    std::vector<uint16_t> const loaded(work.rgbx.get(), work.rgbx.get() + size_t(31 * 14 * 4));
    FillXTransBorder(work, 9);  // 14 rows: a band of 7, so no interior row
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 31; ++x)
        {
            bool const band = x < 7 || x >= 31 - 7 || y < 7 || y >= 14 - 7;
            int const own = ColourAt(kXTrans, x + area.left, y + area.top);
            for (int c = 0; c < 3; ++c)
            {
                int expected = loaded[size_t((y * 31 + x) * 4 + c)];
                if (band && c != own)
                {
                    int sum = 0, count = 0;
                    for (int ny = std::max(0, y - 1); ny <= std::min(13, y + 1); ++ny)
                        for (int nx = std::max(0, x - 1); nx <= std::min(30, x + 1); ++nx)
                            if (ColourAt(kXTrans, nx + area.left, ny + area.top) == c)
                            {
                                sum += raw(nx + area.left, ny + area.top, c);
                                ++count;
                            }
                    if (count > 0)
                        expected = sum / count;
                }
                ASSERT_EQ(work.rgbx[size_t((y * 31 + x) * 4 + c)], expected) << x << "," << y << " " << c;
            }
        }
    work.release();

    // A band of 2 on a larger image leaves the rest as loaded.
    IntRect const larger(0, 0, 20, 20);
    BFImageBuffer const c = Mosaic(larger, kXTrans, raw);
    CfaWorkImage wide;
    wide.load(c, kXTrans);
    std::vector<uint16_t> const before(wide.rgbx.get(), wide.rgbx.get() + size_t(20 * 20 * 4));
    FillXTransBorder(wide, 2);
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 18; ++x)
            for (int s = 0; s < 4; ++s)
                ASSERT_EQ(wide.rgbx[size_t((y * 20 + x) * 4 + s)], before[size_t((y * 20 + x) * 4 + s)]);
    EXPECT_NE(wide.rgbx[2 * 4 + 2], before[2 * 4 + 2]);  // (2, 0) is red and takes the mean of its blues
    wide.release();

    CfaWorkImage bayer;
    bayer.load(c, kRGGB);
    std::vector<uint16_t> const three(bayer.rgb.get(), bayer.rgb.get() + size_t(20 * 20 * 3));
    FillXTransBorder(bayer, 6);
    EXPECT_TRUE(std::equal(three.begin(), three.end(), bayer.rgb.get()));
    bayer.release();
}
