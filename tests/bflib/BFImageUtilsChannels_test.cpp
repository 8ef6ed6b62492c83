/*
 * Runs the per-channel image helpers on small images whose samples can be worked out by hand:
 * sample type conversions, channel and alpha copies, fills, scalar arithmetic, interpolation and
 * shifts. A test builds its images with the small makers at the top, calls a helper and reads
 * single samples back, often against a preset value that shows what was left alone. Sixteen-bit
 * samples have their full scale at 32768, float samples at 1. ClippedViewTest uses a destination
 * that shares memory with a larger image, so that writes past its edge can be seen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "BFImageUtilsChannels.h"

namespace {

using namespace BFImageUtils;

// One colour gives a grey image, any other count an RGB one. alphaLast matters only with alpha: 1
// puts the alpha sample after the colours, at index 3 for RGB, and 0 puts it at index 0 and moves
// the colours to 1 to 3.
PixelOrganization Organization(int colors, bool alpha, int alphaLast = 1)
{
    PixelOrganization org(colors == 1 ? ColorModelGray : ColorModelRGB, colors, alpha);
    org.alphaLast = alphaLast;
    return org;
}

// The fill reaches the alpha sample as well as the colours, which the alpha checks below rely on.
// Callers name T themselves, because T deduced from a literal such as 0 would be int.
template <typename T>
Image<T> MakeImage(PixelOrganization const& org, IntRect const& area, T fill)
{
    Image<T> image(org, area);
    image.Fill(fill, area);
    return image;
}

// Walks the image's own area, so images that do not start at (0, 0) are filled too. T is deduced
// from both arguments, so a literal of another type needs T spelled out, as for the 16-bit mask
// below.
template <typename T>
void FillSingle(SingleChannelImage<T>& image, T value)
{
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            *image.SampleAt(x, y) = value;
}

// ---- 16-bit, float and 8-bit conversions

struct ToByteCase {
    unsigned short in;
    int out;
};

TEST(ChannelsTest, SixteenBitToByte)
{
    // The expected values follow (v * 255 + 16384) >> 15, which rounds halves up: 16384 is 127.5
    // on the byte scale and gives 128, while 64 is 0.498 and gives 0, and 65 is 0.506 and gives 1.
    ToByteCase const cases[] = {
        {32768, 255}, {16384, 128}, {16320, 127}, {64, 0}, {65, 1}, {128, 1}, {0, 0},
        // Above full scale the result saturates instead of wrapping.
        {40000, 255}, {65535, 255},
    };
    IntRect const area(0, 0, int(std::size(cases)), 1);
    Image<unsigned short> source = MakeImage<unsigned short>(Organization(1, false), area, 0);
    for (int i = 0; i < area.right; ++i)
        *source.PixelAt(i, 0) = cases[i].in;
    Image<unsigned char> destination = MakeImage<unsigned char>(Organization(1, false), area, 9);
    CopyRegionToByte(source, destination);
    for (int i = 0; i < area.right; ++i)
        EXPECT_EQ(*destination.PixelAt(i, 0), cases[i].out) << cases[i].in;
}

TEST(ChannelsTest, SixteenBitToByteForEveryValue)
{
    // Long rows with a ragged end, as whole-row runs.
    IntRect const area(0, 0, 21845, 1);  // 65535 samples of three channels
    Image<unsigned short> source = MakeImage<unsigned short>(Organization(3, false), area, 0);
    unsigned short* samples = source.PixelAt(0, 0);
    for (int v = 0; v < 65535; ++v)
        samples[v] = static_cast<unsigned short>(v + 1);
    Image<unsigned char> destination = MakeImage<unsigned char>(Organization(3, false), area, 0);
    CopyRegionToByte(source, destination, IntRect(0, 0, 21845, 1));
    unsigned char const* out = destination.PixelAt(0, 0);
    for (int v = 0; v < 65535; ++v) {
        // Limiting first gives (32768 * 255 + 16384) >> 15 = 255 for everything from 32768 up;
        // without it 65535 would come to 510, which does not fit a byte.
        int const limited = std::min(v + 1, 32768);
        ASSERT_EQ(out[v], (limited * 255 + 16384) >> 15) << v + 1;
    }

    // Odd widths leave a tail after the wide steps.
    for (int width = 1; width < 20; ++width) {
        IntRect const row(0, 0, width, 2);
        Image<unsigned short> s = MakeImage<unsigned short>(Organization(1, false), row, 16320);
        Image<unsigned char> d = MakeImage<unsigned char>(Organization(1, false), row, 0);
        CopyRegionToByte(s, d);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(*d.PixelAt(x, y), 127) << width;
    }
}

TEST(ChannelsTest, FloatToByte)
{
    // 0.5 is 127.5 on the byte scale and rounds up to 128. Values outside 0 to 1 are clamped, and
    // NaN must give 0, although comparisons with it are false.
    float const in[] = {-0.2f, 0.5f, 1.0f, 3.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
    int const out[] = {0, 128, 255, 255, 0, 0};
    IntRect const area(0, 0, 6, 1);
    Image<float> source = MakeImage<float>(Organization(1, false), area, 0.0f);
    for (int i = 0; i < 6; ++i)
        *source.PixelAt(i, 0) = in[i];
    Image<unsigned char> destination = MakeImage<unsigned char>(Organization(1, false), area, 9);
    CopyRegionToByte(source, destination, area);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(*destination.PixelAt(i, 0), out[i]) << in[i];
}

TEST(ChannelsTest, FromByte)
{
    int const in[] = {0, 1, 128, 254, 255, 51};
    // 255 maps to 32768, so one step is about 128.5: 1 gives 129, and 51 is 6553.6 and gives 6554.
    // 254 is pinned at 32640 although 254 * 32768 / 255 is 32639.498, so a plain rounded division
    // does not match the table.
    int const out16[] = {0, 129, 16448, 32640, 32768, 6554};
    IntRect const area(0, 0, 6, 1);
    Image<unsigned char> source = MakeImage<unsigned char>(Organization(1, false), area, 0);
    for (int i = 0; i < 6; ++i)
        *source.PixelAt(i, 0) = static_cast<unsigned char>(in[i]);

    Image<unsigned short> sixteen = MakeImage<unsigned short>(Organization(1, false), area, 1);
    CopyFromByteImage(source, sixteen);
    Image<float> real = MakeImage<float>(Organization(1, false), area, -1.0f);
    CopyFromByteImage(source, real, area);
    Image<unsigned char> bytes = MakeImage<unsigned char>(Organization(1, false), area, 1);
    CopyFromByteImage(source, bytes);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(*sixteen.PixelAt(i, 0), out16[i]) << in[i];
        // Compared for equality with the float quotient, so a product with a rounded 1 / 255 may
        // not pass.
        EXPECT_EQ(*real.PixelAt(i, 0), float(in[i]) / 255.0f) << in[i];
        EXPECT_EQ(*bytes.PixelAt(i, 0), in[i]);
    }
    EXPECT_EQ(*real.PixelAt(4, 0), 1.0f);
}

TEST(ChannelsTest, ByteCopyWithoutOverlapOrRowsDoesNothing)
{
    Image<unsigned short> source = MakeImage<unsigned short>(Organization(3, false), IntRect(0, 0, 4, 4), 32768);
    Image<unsigned char> destination = MakeImage<unsigned char>(Organization(3, false), IntRect(10, 10, 12, 12), 7);
    // The areas do not meet, so the clipped region is empty. A write would show as 255, the byte
    // value of 32768.
    CopyRegionToByte(source, destination);
    Image<unsigned char> overlapping = MakeImage<unsigned char>(Organization(3, false), IntRect(0, 0, 4, 4), 7);
    CopyRegionToByte(source, overlapping, IntRect(0, 2, 4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(destination.PixelAt(10 + x, 10 + y)[0], 7);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(overlapping.PixelAt(x, y)[2], 7);
}

// A destination that views the middle of a larger buffer shows any write
// outside its own area.
class ClippedViewTest : public ::testing::Test {
protected:
    // view takes the 3 x 2 pixels from (2, 2) to (4, 3) of outer without copying them, so its rows
    // keep the spacing of the 8-pixel rows and writes through it are read back from outer.
    ClippedViewTest()
        : outer(MakeImage<unsigned char>(Organization(3, true), IntRect(0, 0, 8, 8), 7)),
          view(BFImageBuffer(outer, IntRect(2, 2, 5, 4)))
    {
    }

    // Compares the first channel of all 64 pixels: the six in the view must hold the given value,
    // the rest the preset 7. The bounds repeat the rectangle given to view in the constructor, so
    // the two change together.
    void ExpectOnlyViewChanged(int inside)
    {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool const in = x >= 2 && x < 5 && y >= 2 && y < 4;
                EXPECT_EQ(outer.PixelAt(x, y)[0], in ? inside : 7) << x << "," << y;
            }
        }
    }

    // Declared before view, because members are initialised in this order and view is built from
    // outer.
    Image<unsigned char> outer;
    Image<unsigned char> view;
};

TEST_F(ClippedViewTest, CopyRegionToByteClipsToTheDestination)
{
    // Source and region both reach past the view on every side, so the view alone limits the copy.
    // The source is uniform: the test shows where samples land, not which source pixel they come
    // from.
    Image<unsigned short> source = MakeImage<unsigned short>(Organization(3, true), IntRect(-4, -4, 20, 20), 32768);
    CopyRegionToByte(source, view, IntRect(-100, -100, 100, 100));
    ExpectOnlyViewChanged(255);
}

TEST_F(ClippedViewTest, CopyFromByteImageClipsToTheDestination)
{
    Image<unsigned char> source = MakeImage<unsigned char>(Organization(3, true), IntRect(-4, -4, 20, 20), 200);
    CopyFromByteImage(source, view, IntRect(-100, -100, 100, 100));
    ExpectOnlyViewChanged(200);
}

TEST_F(ClippedViewTest, FillColorsClipsToTheImage)
{
    Pixel<unsigned char> colour(view.organization);
    colour[0] = 10;
    colour[1] = 20;
    colour[2] = 30;
    colour[3] = 40;
    FillColors(view, colour, IntRect(-100, -100, 100, 100));
    ExpectOnlyViewChanged(10);
    EXPECT_EQ(outer.PixelAt(2, 2)[3], 7);
}

TEST_F(ClippedViewTest, CopyRegionClipsToBoth)
{
    Image<unsigned char> source = MakeImage<unsigned char>(Organization(3, true), IntRect(0, 0, 20, 20), 99);
    CopyRegion(source, view, IntRect(-100, -100, 100, 100));
    ExpectOnlyViewChanged(99);
}

TEST(ChannelsTest, ByteCopyIntoFewerChannelsDoesNotShear)
{
    IntRect const area(0, 0, 3, 1);
    Image<unsigned short> source = MakeImage<unsigned short>(Organization(3, true), area, 0);
    // Samples count 1 to 4, then 11 to 14, then 21 to 24, in units of 128. The source has four
    // samples per pixel and the destination three, so a row copied as one run would start the
    // second pixel with the first one's alpha and give 4 instead of 11.
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c)
            source.PixelAt(x, 0)[c] = static_cast<unsigned short>(128 * (10 * x + c + 1));
    Image<unsigned char> destination = MakeImage<unsigned char>(Organization(3, false), area, 0);
    CopyRegionToByte(source, destination);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(destination.PixelAt(x, 0)[c], (128 * (10 * x + c + 1) * 255 + 16384) >> 15);
}

// ---- Channel and alpha copies

TEST(ChannelsTest, CopyArbitraryChannelOverTheOverlap)
{
    // The areas share (1, 1) to (2, 2), so (3, 3) must stay 0. A colour channel of the source may
    // go into the alpha channel of the destination.
    Image<float> source = MakeImage<float>(Organization(3, false), IntRect(0, 0, 3, 3), 0.25f);
    Image<float> destination = MakeImage<float>(Organization(3, true), IntRect(1, 1, 5, 5), 0.0f);
    CopyArbitraryChannel(source, 1, destination, 3);
    EXPECT_EQ(destination.PixelAt(1, 1)[3], 0.25f);
    EXPECT_EQ(destination.PixelAt(2, 2)[3], 0.25f);
    EXPECT_EQ(destination.PixelAt(3, 3)[3], 0.0f);
    EXPECT_EQ(destination.PixelAt(2, 2)[0], 0.0f);

    // Out-of-range channels copy nothing.
    CopyArbitraryChannel(source, 3, destination, 0);
    // Index 3 is one past the source's three channels, and 4 is one past the destination's four.
    CopyArbitraryChannel(source, 0, destination, 4);
    EXPECT_EQ(destination.PixelAt(1, 1)[0], 0.0f);
    EXPECT_EQ(destination.PixelAt(2, 1)[0], 0.0f);
}

TEST(ChannelsTest, CopyOpacityChannelUsesEachAlphaPosition)
{
    IntRect const area(0, 0, 2, 1);
    // The alpha index comes from each image's own layout: 0 in the source and 3 in last. One index
    // for both would either copy 33 or write over the first colour.
    Image<unsigned char> source = MakeImage<unsigned char>(Organization(3, true, 0), area, 0);
    source.PixelAt(0, 0)[0] = 111;  // alpha first
    source.PixelAt(0, 0)[3] = 33;   // last colour sample
    Image<unsigned char> last = MakeImage<unsigned char>(Organization(3, true, 1), area, 5);
    CopyOpacityChannel(source, last);
    EXPECT_EQ(last.PixelAt(0, 0)[3], 111);
    EXPECT_EQ(last.PixelAt(0, 0)[0], 5);

    // Images without alpha are left alone (alpha index 3 would be the next pixel).
    Image<unsigned char> opaque = MakeImage<unsigned char>(Organization(3, false), area, 5);
    CopyOpacityChannel(source, opaque);
    EXPECT_EQ(opaque.PixelAt(1, 0)[0], 5);
}

TEST(ChannelsTest, CopyImage1ToOpacity)
{
    SingleChannelImage<unsigned short> mask(IntRect(0, 0, 2, 2));
    FillSingle<unsigned short>(mask, 1234);
    Image<unsigned short> first = MakeImage<unsigned short>(Organization(3, true, 0), IntRect(1, 1, 3, 3), 9);
    CopyImage1ToOpacity(mask, first);
    EXPECT_EQ(first.PixelAt(1, 1)[0], 1234);
    EXPECT_EQ(first.PixelAt(1, 1)[1], 9);
    EXPECT_EQ(first.PixelAt(2, 2)[0], 9);

    Image<unsigned short> opaque = MakeImage<unsigned short>(Organization(3, false), IntRect(0, 0, 2, 2), 9);
    CopyImage1ToOpacity(mask, opaque);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(opaque.PixelAt(x, y)[c], 9);
}

// ---- Fills

TEST(ChannelsTest, FillColorsKeepsAlpha)
{
    Image<unsigned char> image = MakeImage<unsigned char>(Organization(3, true), IntRect(0, 0, 3, 2), 0);
    image.PixelAt(1, 1)[3] = 77;
    Pixel<unsigned char> colour(image.organization);
    colour[0] = 10;
    colour[1] = 20;
    colour[2] = 30;
    colour[3] = 40;
    FillColors(image, colour);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            unsigned char const* p = image.PixelAt(x, y);
            EXPECT_EQ(p[0], 10);
            EXPECT_EQ(p[1], 20);
            EXPECT_EQ(p[2], 30);
            EXPECT_EQ(p[3], (x == 1 && y == 1) ? 77 : 0);
        }
    }

    // With alpha first, sample 0 of the colour is its alpha and is skipped, and samples 1 to 3 are
    // the colours that get written.
    Image<unsigned short> first = MakeImage<unsigned short>(Organization(3, true, 0), IntRect(0, 0, 1, 1), 0);
    Pixel<unsigned short> colour16(first.organization);
    colour16[0] = 1;
    colour16[1] = 2;
    colour16[2] = 3;
    colour16[3] = 4;
    FillColors(first, colour16);
    unsigned short const* p = first.PixelAt(0, 0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[3], 4);
}

TEST(ChannelsTest, FillOpacity)
{
    Image<unsigned short> image = MakeImage<unsigned short>(Organization(3, true), IntRect(0, 0, 3, 3), 0);
    FillOpacity(image, 32768, IntRect(1, 1, 9, 9));
    EXPECT_EQ(image.PixelAt(0, 0)[3], 0);
    EXPECT_EQ(image.PixelAt(1, 1)[3], 32768);
    EXPECT_EQ(image.PixelAt(2, 2)[3], 32768);
    EXPECT_EQ(image.PixelAt(2, 2)[0], 0);

    Image<float> first = MakeImage<float>(Organization(3, true, 0), IntRect(0, 0, 2, 2), 0.5f);
    FillOpacity(first, 1.0f);
    EXPECT_EQ(first.PixelAt(1, 1)[0], 1.0f);
    EXPECT_EQ(first.PixelAt(1, 1)[3], 0.5f);

    // Without alpha nothing is written (index 3 would be the next pixel's red).
    Image<unsigned short> opaque = MakeImage<unsigned short>(Organization(3, false), IntRect(0, 0, 2, 1), 5);
    FillOpacity(opaque, 32768);
    EXPECT_EQ(opaque.PixelAt(1, 0)[0], 5);
}

// ---- Scalar arithmetic

TEST(ChannelsTest, ScalarArithmeticRoundsOnce)
{
    SingleChannelImage<float> image(IntRect(0, 0, 2, 2));
    FillSingle(image, 0.2f);
    ImageScalarAdd(image, 0.1);
    // The sum is formed in double and rounded to float once at the end; the exact comparison holds
    // the implementation to that.
    EXPECT_EQ(*image.SampleAt(1, 1), float(double(0.2f) + 0.1));
    EXPECT_EQ(*image.SampleAt(0, 0), 0.3f);
    ImageScalarMultiply(image, 10.0);
    EXPECT_EQ(*image.SampleAt(1, 0), float(double(0.3f) * 10.0));

    SingleChannelImage<double> doubles(IntRect(0, 0, 1, 1));
    *doubles.SampleAt(0, 0) = 1.5;
    ImageScalarMultiply(doubles, -2.0);
    ImageScalarAdd(doubles, 0.25);
    EXPECT_EQ(*doubles.SampleAt(0, 0), -2.75);
}

// ---- Interpolation between images

struct LerpCase {
    double t;
    int start, end, expected;
};

TEST(ChannelsTest, LerpColors)
{
    // 0.3 of the way from 0 to 255 is 76.5 and must give 76, not 77. At t = 2, 10 + 2 * 190 = 390
    // is held at 255, and at t = -1, 10 - 190 = -180 is held at 0.
    LerpCase const cases[] = {
        {0.5, 100, 50, 75}, {0.5, 50, 100, 75}, {0.3, 0, 255, 76}, {0.0, 10, 200, 10}, {1.0, 10, 200, 200},
        // Outside 0 .. 1 the result is held in the sample range.
        {2.0, 10, 200, 255}, {-1.0, 10, 200, 0},
    };
    for (auto const& c : cases) {
        IntRect const area(0, 0, 2, 1);
        Image<unsigned char> a = MakeImage<unsigned char>(Organization(3, true), area, static_cast<unsigned char>(c.start));
        Image<unsigned char> b = MakeImage<unsigned char>(Organization(3, true), area, static_cast<unsigned char>(c.end));
        Image<unsigned char> d = MakeImage<unsigned char>(Organization(3, true), area, 1);
        LerpColors(c.t, a, b, d);
        EXPECT_EQ(d.PixelAt(1, 0)[2], c.expected) << c.t << " " << c.start << " " << c.end;
        // Alpha is not interpolated: the destination keeps its preset 1, which is no expected
        // colour.
        EXPECT_EQ(d.PixelAt(1, 0)[3], 1);
    }

    IntRect const area(0, 0, 1, 1);
    Image<unsigned short> a = MakeImage<unsigned short>(Organization(3, false), area, 0);
    Image<unsigned short> b = MakeImage<unsigned short>(Organization(3, false), area, 32768);
    Image<unsigned short> d = MakeImage<unsigned short>(Organization(3, false), area, 0);
    LerpColors(0.25, a, b, d);
    EXPECT_EQ(d.PixelAt(0, 0)[0], 8192);
}

// ---- Shifting

std::vector<int> Row(Image<unsigned char> const& image, int y)
{
    std::vector<int> out;
    for (int x = image.area.left; x < image.area.right; ++x)
        out.push_back(image.PixelAt(x, y)[0]);
    return out;
}

// Gives a pixel 10 times its row plus its column plus 1, both counted from the area's corner. The
// 4 x 3 area used below holds 1 to 4, 11 to 14 and 21 to 24, so a row read back tells where its
// pixels came from.
Image<unsigned char> Numbered(IntRect const& area)
{
    Image<unsigned char> image = MakeImage<unsigned char>(Organization(1, false), area, 0);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *image.PixelAt(x, y) = static_cast<unsigned char>(10 * (y - area.top) + (x - area.left) + 1);
    return image;
}

TEST(ChannelsTest, ShiftImageData)
{
    IntRect const area(3, 5, 7, 8);
    {
        Image<unsigned char> image = Numbered(area);
        ShiftImageData(image, Vector2<int>(1, 0));
        // The first column has no source and keeps its old value. Moving pixels one at a time from
        // the left would spread it and give 1, 1, 1, 1.
        EXPECT_EQ(Row(image, 5), (std::vector<int>{1, 1, 2, 3}));
        EXPECT_EQ(Row(image, 7), (std::vector<int>{21, 21, 22, 23}));
    }
    {
        Image<unsigned char> image = Numbered(area);
        ShiftImageData(image, Vector2<int>(-2, 0));
        EXPECT_EQ(Row(image, 6), (std::vector<int>{13, 14, 13, 14}));
    }
    {
        Image<unsigned char> image = Numbered(area);
        ShiftImageData(image, Vector2<int>(0, -1));
        EXPECT_EQ(Row(image, 5), (std::vector<int>{11, 12, 13, 14}));
        EXPECT_EQ(Row(image, 6), (std::vector<int>{21, 22, 23, 24}));
        EXPECT_EQ(Row(image, 7), (std::vector<int>{21, 22, 23, 24}));
    }
    {
        Image<unsigned char> image = Numbered(area);
        ShiftImageData(image, Vector2<int>(1, 1));
        EXPECT_EQ(Row(image, 5), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(Row(image, 6), (std::vector<int>{11, 1, 2, 3}));
        // Had row 6 been overwritten before it was read, this row would be 21, 11, 1, 2.
        EXPECT_EQ(Row(image, 7), (std::vector<int>{21, 11, 12, 13}));
    }
    // A shift by the full width of 4, by the full height of 3 or by more leaves no overlap, and
    // the image stays as it is, as for a zero shift.
    for (Vector2<int> none : {Vector2<int>(0, 0), Vector2<int>(4, 0), Vector2<int>(0, -3), Vector2<int>(-100, 1)}) {
        Image<unsigned char> image = Numbered(area);
        ShiftImageData(image, none);
        EXPECT_EQ(Row(image, 5), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(Row(image, 7), (std::vector<int>{21, 22, 23, 24}));
    }
}

TEST(ChannelsTest, ShiftImageDataMovesWholePixels)
{
    Image<unsigned short> image = MakeImage<unsigned short>(Organization(3, true), IntRect(0, 0, 3, 1), 0);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c)
            image.PixelAt(x, 0)[c] = static_cast<unsigned short>(10 * x + c);
    ShiftImageData(image, Vector2<int>(1, 0));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(image.PixelAt(1, 0)[c], c);
        EXPECT_EQ(image.PixelAt(2, 0)[c], 10 + c);
    }
}

} // namespace
