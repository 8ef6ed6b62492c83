#include "XTransInterpolate.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "RenderAbortException.h"
#include "XTransCielab.h"
#include "XTransWorkImage.h"
#include "XTransTestImages.h"

using namespace xtranstest;

namespace {

const int kLevel[3] = {9000, 20000, 31000};

int constantColour(int, int, int c)
{
    return kLevel[c];
}

// First pixel of [from, to) that is not (r, g, b), or an empty text.
std::string firstOff(const XTransWorkImage& work, const IntRect& region, const int (&rgb)[3])
{
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            for (int c = 0; c < 3; ++c)
                if (work.pixel(x, y)[c] != rgb[c])
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                           std::to_string(c) + " is " + std::to_string(work.pixel(x, y)[c]);
    return {};
}

}  // namespace

TEST(XTransInterpolate, UniformGreyStaysGreyAtEverySize)
{
    NeverAbort never;
    const int sizes[][2] = {{5, 5}, {22, 22}, {23, 23}, {40, 31}, {1040, 30}, {30, 1033}};
    for (int passes : {0, 1, 3})
        for (const auto& s : sizes)
        {
            XTransWorkImage work =
                workImage(IntRect(0, 0, s[0], s[1]), standardLayout(), [](int, int, int) { return 12345; });
            ASSERT_TRUE(xtransInterpolate(work, never, passes)) << s[0] << "x" << s[1];
            const int grey[3] = {12345, 12345, 12345};
            EXPECT_EQ(firstOff(work, IntRect(0, 0, s[0], s[1]), grey), "") << s[0] << "x" << s[1] << ", " << passes;
        }
}

// A constant colour is reproduced exactly wherever the tiles reach, across
// the seam between tiles too, with one pass or three; the band keeps its
// neighbourhood averages.
TEST(XTransInterpolate, ConstantColourIsExactInsideTheBand)
{
    NeverAbort never;
    const int sizes[][2] = {{23, 23}, {37, 29}, {1100, 26}, {26, 1040}};
    for (int passes : {1, 3})
        for (const auto& s : sizes)
        {
            const int W = s[0];
            const int H = s[1];
            // Shift the area so the pattern is re-anchored too.
            XTransWorkImage work = workImage(IntRect(5, 4, 5 + W, 4 + H), standardLayout(), constantColour);
            ASSERT_TRUE(xtransInterpolate(work, never, passes));
            EXPECT_EQ(firstOff(work, IntRect(1, 1, W - 1, H - 1), kLevel), "") << W << "x" << H << ", " << passes;
        }
}

TEST(XTransInterpolate, BelowTileSizeOnlyTheBandIsFilled)
{
    NeverAbort never;
    XTransWorkImage work = workImage(IntRect(0, 0, 22, 22), standardLayout(), constantColour);
    ASSERT_TRUE(xtransInterpolate(work, never, 1));
    EXPECT_EQ(firstOff(work, IntRect(1, 1, 21, 6), kLevel), "");
    for (int y = 6; y < 16; ++y)
        for (int x = 6; x < 16; ++x)
        {
            const int own = work.colour(x, y);
            const uint16_t* p = work.pixel(x, y);
            if (own == 1)
            {
                EXPECT_EQ(p[0], kLevel[1]);
                EXPECT_EQ(p[2], kLevel[1]);
            }
            else
            {
                // Grey in its own value, with the hexagon's smallest green.
                EXPECT_EQ(p[own], kLevel[own]);
                EXPECT_EQ(p[2 - own], kLevel[own]);
                EXPECT_EQ(p[1], kLevel[1]);
            }
        }
}

// A pixel depends only on its near neighbourhood, so where two tiles meet the
// result must match that of a work image cut (by whole pattern periods) so
// that the same pixels lie inside one narrower tile: this places the second
// tile and its planes. It does, pixel for pixel, because each tile reads the
// pixels it shares with the previous one as they were before that tile, and
// with more passes, which reach further in from a tile's edge, the tiles keep
// a wider margin.
TEST(XTransInterpolate, TileSeamsMatchASingleTile)
{
    NeverAbort never;
    auto scene = [](int x, int y, int c) {
        const int edge = (x + 2 * y) % 97 < 40 ? 9000 : 0;
        const int wave[3] = {(x * 37 + y * 11) % 5000, (x * 13 + y * 29) % 4000, (x * 7 + y * 41) % 6000};
        return 8000 + 6000 * c + edge + wave[c];
    };
    // One pass: the second tile starts at 1011 and writes from 1019 on; five
    // passes: at 979 and from 1003.
    struct Case
    {
        bool across;  // tiles side by side, the seam runs down the columns
        IntRect whole;
        IntRect cut;
        IntRect compared;
    } const cases[] = {
        {true, IntRect(0, 0, 1100, 40), IntRect(960, 0, 1100, 40), IntRect(980, 0, 1100, 40)},
        {false, IntRect(0, 0, 40, 1100), IntRect(0, 960, 40, 1100), IntRect(0, 980, 40, 1100)},
    };
    for (int passes : {1, 2, 3, 5})
        for (const Case& c : cases)
        {
            XTransWorkImage whole = workImage(c.whole, standardLayout(), scene);
            XTransWorkImage cut = workImage(c.cut, standardLayout(), scene);
            ASSERT_TRUE(xtransInterpolate(whole, never, passes));
            ASSERT_TRUE(xtransInterpolate(cut, never, passes));
            for (int y = c.compared.top; y < c.compared.bottom; ++y)
                for (int x = c.compared.left; x < c.compared.right; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        ASSERT_EQ(whole.pixel(x - c.whole.left, y - c.whole.top)[ch],
                                  cut.pixel(x - c.cut.left, y - c.cut.top)[ch])
                            << "pixel (" << x << ", " << y << ") channel " << ch << ", " << passes << " passes";
        }
}

// Values recorded from a separate, plain model of the whole interpolation on
// a textured scene with sharp edges, at pixels of every kind: the band, both
// kinds of green, red and blue, near and far from the edges.
TEST(XTransInterpolate, TexturedSceneGivesTheRecordedValues)
{
    auto scene = [](int x, int y, int c) {
        const int edge = (x * 3 + 2 * y) % 53 < 20 ? 15000 : 0;
        const int wave[3] = {(x * 37 + y * 11) % 9000, (x * 13 + y * 29) % 7000, (x * 7 + y * 41) % 11000};
        return 3000 + 9000 * c + edge + wave[c] + ((x * 7919 + y * 104729) % 1500);
    };
    XTransWorkImage work = workImage(IntRect(0, 0, 61, 47), standardLayout(), scene);
    NeverAbort never;
    ASSERT_TRUE(xtransInterpolate(work, never, 1));
    struct Expected
    {
        int x, y;
        int rgb[3];
    } const cases[] = {
        {2, 3, {18752, 27138, 37449}},  {9, 8, {3684, 12452, 21385}},   {10, 8, {3980, 13038, 21682}},
        {12, 12, {19543, 27780, 36592}}, {13, 13, {18927, 27970, 36945}}, {20, 17, {4662, 13526, 22347}},
        {21, 19, {6456, 13474, 22576}},  {33, 25, {5490, 14475, 23308}},  {34, 26, {5744, 14896, 24579}},
        {45, 30, {5101, 13680, 23327}},  {30, 38, {20390, 29264, 37830}}, {52, 40, {1819, 14284, 22382}},
    };
    for (const Expected& e : cases)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(work.pixel(e.x, e.y)[c], e.rgb[c]) << "pixel (" << e.x << ", " << e.y << ") channel " << c;
}

TEST(XTransInterpolate, RefusesBeforeTouchingThePixels)
{
    NeverAbort never;
    const Pattern bayerAsSix{{0, 1, 0, 1, 0, 1}, {1, 2, 1, 2, 1, 2}, {0, 1, 0, 1, 0, 1},
                             {1, 2, 1, 2, 1, 2}, {0, 1, 0, 1, 0, 1}, {1, 2, 1, 2, 1, 2}};
    const Pattern allGreen(6, std::vector<int>(6, 1));
    auto values = [](int x, int y, int) { return x * 300 + y * 7; };
    for (const Pattern* p : {&bayerAsSix, &allGreen})
    {
        XTransWorkImage work = workImage(IntRect(0, 0, 30, 30), *p, values);
        const std::vector<uint16_t> before = work.pixels;
        EXPECT_FALSE(xtransInterpolate(work, never, 1));
        EXPECT_EQ(work.pixels, before);
    }

    XTransWorkImage empty;
    EXPECT_FALSE(xtransInterpolate(empty, never, 1));
}

TEST(XTransInterpolate, AbortLeavesByException)
{
    XTransWorkImage work = workImage(IntRect(0, 0, 40, 40), standardLayout(), constantColour);
    for (int at : {1, 4, 20})
    {
        AbortAtPoll abort(at);
        EXPECT_THROW(xtransInterpolate(work, abort, 1), RenderAbortException) << at;
        EXPECT_EQ(abort.polls, at);
    }
}

// Groups of four and the pixels left over give the same values; white and
// black land where the scaled Lab says.
TEST(XTransCielab, FourAtOnceEqualsOneByOne)
{
    XTransWorkImage work = workImage(IntRect(0, 0, 1, 1), standardLayout(), [](int, int, int) { return 0; });
    std::vector<uint16_t> rgb;
    for (int i = 0; i < 11; ++i)
        for (int c = 0; c < 3; ++c)
            rgb.push_back(uint16_t((i * 7919 + c * 104729) % 65536));
    rgb[0] = rgb[1] = rgb[2] = 65535;
    rgb[3] = rgb[4] = rgb[5] = 0;
    std::vector<int16_t> together(rgb.size());
    xtransCielab(rgb.data(), together.data(), 11, work.labCurve);
    for (int i = 0; i < 11; ++i)
    {
        int16_t alone[3];
        xtransCielab(rgb.data() + 3 * i, alone, 1, work.labCurve);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(together[size_t(3 * i + c)], alone[c]) << "pixel " << i << " channel " << c;
    }
    EXPECT_NEAR(together[0], 6400, 1);
    EXPECT_NEAR(together[1], 0, 40);
    EXPECT_NEAR(together[2], 0, 40);
    EXPECT_NEAR(together[3], 0, 1);
    EXPECT_EQ(together[4], 0);
    EXPECT_EQ(together[5], 0);
}

// X and Z are divided by the white's before they are scaled to the curve's
// indices: a grey of 43 reads X at index 42, Y and Z at 43.
TEST(XTransCielab, GreysReadTheCurveWhereTheScaledWhiteSays)
{
    XTransWorkImage work = workImage(IntRect(0, 0, 1, 1), standardLayout(), [](int, int, int) { return 0; });
    const std::vector<float>& curve = work.labCurve;
    struct Case
    {
        uint16_t grey;
        int x, y, z;
    };
    for (const Case& c : {Case{43, 42, 43, 43}, Case{30000, 30000, 30000, 30000}})
    {
        const uint16_t rgb[3] = {c.grey, c.grey, c.grey};
        int16_t lab[3];
        xtransCielab(rgb, lab, 1, curve);
        const float fx = curve[size_t(c.x)], fy = curve[size_t(c.y)], fz = curve[size_t(c.z)];
        EXPECT_EQ(lab[0], int16_t(int((116.0f * fy - 16.0f) * 64.0f))) << c.grey;
        EXPECT_EQ(lab[1], int16_t(int((fx - fy) * 32000.0f))) << c.grey;
        EXPECT_EQ(lab[2], int16_t(int((fy - fz) * 12800.0f))) << c.grey;
    }
}

namespace {

// Bytes of address space the process has mapped.
size_t mappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

// Three passes need a tile buffer of 94 bytes a pixel (25 MB for 512-pixel
// tiles), one pass 50 (13 MB). With the address space capped between the two
// (in a child process), three passes fail after the border fill, leaving the
// interior as it was, and one pass still runs.
TEST(XTransInterpolateDeathTest, TileBufferOutOfReachFailsAfterTheBorderFill)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer maps more than the cap allows";
#endif
    const IntRect area(0, 0, 530, 530);
    auto run = [&area] {
        XTransWorkImage three = workImage(area, standardLayout(), constantColour);
        XTransWorkImage one = workImage(area, standardLayout(), constantColour);
        const std::vector<uint16_t> before = three.pixels;
        NeverAbort never;
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max = mappedBytes() + (19u << 20);
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(3);
        if (xtransInterpolate(three, never, 3, 512))
            _exit(4);
        // The band's pixels have all three colours of the constant colour;
        // inside it every pixel still holds its own raw value in each sample.
        if (!firstOff(three, IntRect(1, 1, 529, 6), kLevel).empty())
            _exit(5);
        for (int y = 6; y < 524; ++y)
            for (int x = 6; x < 524; ++x)
                for (int c = 0; c < 4; ++c)
                    if (three.pixel(x, y)[c] != before[(size_t(y) * 530 + size_t(x)) * 4 + size_t(c)])
                        _exit(6);
        if (!xtransInterpolate(one, never, 1, 512) || !firstOff(one, IntRect(1, 1, 529, 529), kLevel).empty())
            _exit(7);
        _exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
