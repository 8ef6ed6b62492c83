#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include "ApplySharpenRatio.h"
#include "ChannelAverageImage.h"
#include "EdgeWarpSharpen.h"
#include "LuminanceSharpen.h"
#include "SharpenRatioRow.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

TEST(ApplySharpenRatio, RatioOfTheLuminanceDifference)
{
    NoProgress progress;
    struct Case { int L, B; float amount; int colour, expected; };
    // l = 10 at amount 1: ratio 1.1. l = 0: the soft weight 0.5 of a zero
    // difference changes nothing. A black pixel is left alone. Every non-zero
    // integer difference gets full weight.
    for (Case c : {Case{100, 90, 1.0f, 1000, 1100}, Case{100, 100, 1.0f, 1000, 1000}, Case{0, 50, 2.0f, 777, 777},
                   Case{100, 99, 1.0f, 1000, 1010}, Case{100, 110, 0.5f, 1000, 950}, Case{100, 50, 4.0f, 30000, 32768}})
    {
        Image<unsigned short> image(Rgba(), IntRect(0, 0, 1, 1));
        unsigned short* p = image.PixelAt(0, 0);
        p[0] = p[1] = p[2] = static_cast<unsigned short>(c.colour);
        p[3] = 1234;
        auto const L = MakePlane<unsigned short>(image.area, [&](int, int) { return c.L; });
        auto const B = MakePlane<unsigned short>(image.area, [&](int, int) { return c.B; });
        ApplySharpenRatio(image, L, B, image.area, progress, c.amount);
        EXPECT_EQ(p[0], c.expected) << c.L << " " << c.B;
        EXPECT_EQ(p[2], c.expected);
        EXPECT_EQ(p[3], 1234);
    }
}

// Rows of ratios worked out eight at a time give the bits of one at a time:
// every pair of 8-bit levels, 16-bit levels round the threshold and the
// ends, for amounts from none to strong, rows of every length round eight.
TEST(SharpenRatioRow, RowsGiveTheBitsOfThePixelByPixelRatio)
{
    for (float amount : {0.0f, 0.15f, 1.0f, 3.7f})
    {
        std::vector<unsigned char> L, B;
        for (int l = 0; l < 256; ++l)
            for (int b = 0; b < 256; ++b)
            {
                L.push_back(static_cast<unsigned char>(l));
                B.push_back(static_cast<unsigned char>(b));
            }
        std::vector<float> ratios(L.size() + 1, -1.0f);
        SharpenRatioRow::Ratios(L.data(), B.data(), int(L.size()) - 3, amount, ratios.data());
        for (size_t i = 0; i + 3 < L.size(); ++i)
            ASSERT_EQ(ratios[i], SharpenRatioRow::Ratio(float(L[i]), float(B[i]), amount)) << int(L[i]) << " " << int(B[i]);
        EXPECT_EQ(ratios[L.size() - 3], -1.0f) << "written past the row";

        std::vector<unsigned short> L16, B16;
        for (int l : {0, 1, 2, 100, 16384, 32767, 32768})
            for (int d = -3; d <= 3; ++d)
            {
                L16.push_back(static_cast<unsigned short>(l));
                B16.push_back(static_cast<unsigned short>(std::clamp(l + d, 0, 32768)));
            }
        for (int count : {1, 7, 8, 9, int(L16.size())})
        {
            std::vector<float> r(static_cast<size_t>(count));
            SharpenRatioRow::Ratios(L16.data(), B16.data(), count, amount, r.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(r[size_t(i)], SharpenRatioRow::Ratio(float(L16[size_t(i)]), float(B16[size_t(i)]), amount)) << i;
        }
    }
    // The threshold's ends, pinned: no difference gives the ratio 1, a black
    // pixel keeps its colour.
    EXPECT_EQ(SharpenRatioRow::Ratio(100.0f, 100.0f, 2.0f), 1.0f);
    EXPECT_EQ(SharpenRatioRow::Ratio(0.0f, 40.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(SharpenRatioRow::Ratio(100.0f, 90.0f, 2.0f), 1.2f);
}

TEST(ChannelAverageImage, MeanOfTheColourChannels)
{
    NoAbort abort;
    Image<unsigned short> image(Rgba(true), IntRect(0, 0, 2, 1));
    unsigned short const pixels[8] = {1000, 2000, 3000, 16384, 1000, 2000, 3001, 0};
    std::copy_n(pixels, 8, image.PixelAt(0, 0));
    SingleChannelImage<unsigned short> average(image.area);
    ChannelAverageImage(image, average, abort);
    EXPECT_EQ(*average.SampleAt(0, 0), 4000);  // divided by alpha 0.5
    EXPECT_EQ(*average.SampleAt(1, 0), 2000);  // alpha 0: the plain mean, truncated
}

TEST(EdgeWarpSharpen, AmountZeroKeepsEveryPixelTheLastColumnAndRowIncluded)
{
    NoAbort abort;
    NoProgress progress;
    auto const source = RandomImage<unsigned short>(Rgb(), IntRect(0, 0, 12, 9), 32768, 9);
    Image<unsigned short> destination(source.organization, source.area);
    destination.CopyFrom(source, source.area);
    double const factors[2] = {4.0, 4.0};
    EdgeWarpSharpen(source, destination, factors, progress, abort, 0.0f);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(destination.PixelAt(x, y)[c], source.PixelAt(x, y)[c]);
}

namespace {

// Edge strength is half the grey differences step rows and step columns
// apart. Columns are moved into the plane one read at a time. A map row
// above or below the grey plane takes the plane's edge row first and then
// reads step rows from it in 8 bits, so it repeats that row's strength; in
// 16 bits each read is moved into the plane on its own, so rows far enough
// out read the edge row twice. The plane rises 7 a row and 3 a column, so
// the strength is 3.5 per row and 1.5 per column between the rows and
// columns read, truncated.
template <typename T>
void ExpectEdgeStrengthRows(detail::MapRowsBeyond rows)
{
    IntRect const plane(2, -1, 9, 7);  // rows -1 .. 6, columns 2 .. 8
    auto const L = MakePlane<T>(plane, [&](int x, int y) { return 7 * (y - plane.top) + 3 * (x - plane.left); });
    bool const repeat = rows == detail::MapRowsBeyond::RepeatEdgeRow;
    struct Case { int step, y; double repeated, clamped; };
    Case const cases[] = {
        {1, -2, 3.5, 0.0},    // 1 above: rows -1 and 0, or -1 twice
        {1, -3, 3.5, 0.0},    // 2 above
        {3, -2, 10.5, 7.0},   // 1 above: rows -1 and 2, or -1 and 1
        {3, -3, 10.5, 3.5},   // 2 above: -1 and 0
        {3, -4, 10.5, 0.0},   // 3 above: -1 twice
        {3, -5, 10.5, 0.0},   // 4 above
        {3, -1, 10.5, 10.5},  // the first row itself: rows -1 and 2
        {1, 7, 3.5, 0.0},     // 1 below: rows 5 and 6, or 6 twice
        {1, 8, 3.5, 0.0},     // 2 below
        {3, 7, 10.5, 7.0},    // 1 below: rows 3 and 6, or 4 and 6
        {3, 8, 10.5, 3.5},    // 2 below: 5 and 6
        {3, 9, 10.5, 0.0},    // 3 below: 6 twice
        {3, 10, 10.5, 0.0},   // 4 below
        {3, 2, 21.0, 21.0},   // inside: rows -1 and 5
        {1, 3, 7.0, 7.0},
    };
    int const x0 = -1, x1 = 13;
    for (Case k : cases)
    {
        std::vector<T> row(size_t(x1 - x0) + 1, T(99));
        detail::EdgeStrengthRow(L, k.step, k.y, x0, x1, row.data(), rows);
        double const down = repeat ? k.repeated : k.clamped;
        for (int x = x0; x < x1; ++x)
        {
            auto column = [&](int c) { return std::clamp(c, plane.left, plane.right - 1); };
            double const across = 1.5 * std::abs(column(x + k.step) - column(x - k.step));
            ASSERT_EQ(int(row[size_t(x - x0)]), int(std::trunc(down + across)))
                << (repeat ? "repeated" : "clamped") << ", step " << k.step << ", row " << k.y << ", column " << x;
        }
        EXPECT_EQ(int(row.back()), 99) << "written past the row";
    }
}

} // namespace

TEST(EdgeWarpSharpen, MapRowsOutsideTheGreyPlaneRepeatItsEdgeRowsIn8BitsAndClampEachReadIn16Bits)
{
    EXPECT_EQ(detail::MapRowsBeyondFor<unsigned char>(), detail::MapRowsBeyond::RepeatEdgeRow);
    EXPECT_EQ(detail::MapRowsBeyondFor<unsigned short>(), detail::MapRowsBeyond::ClampEachRead);
    for (detail::MapRowsBeyond rows : {detail::MapRowsBeyond::RepeatEdgeRow, detail::MapRowsBeyond::ClampEachRead})
    {
        ExpectEdgeStrengthRows<unsigned char>(rows);
        ExpectEdgeStrengthRows<unsigned short>(rows);
    }
}

namespace {

// The resampling of rows with three and four channels gives the bits of the
// channel-by-channel loop, and rows (positions eight at a time) those of
// one pixel at a time, over maps from flat to full-scale gradients (so
// positions clamp at every edge) and samples from black to full scale.
template <typename T>
void ExpectChannelVectorsGiveTheScalarBits(PixelOrganization const& org)
{
    int const full = SampleTraits<T>::kFullScale;
    IntRect const area(-3, 2, 23, 19);
    auto const source = RandomImage<T>(org, area, full, 4);
    std::mt19937 random(8);
    std::uniform_int_distribution<int> level(0, full);
    IntRect const mapArea = area.Expanded(1);
    auto const map = MakePlane<T>(mapArea, [&](int x, int y) { return (x + y) % 5 == 0 ? 0 : (x % 7 == 0 ? full : level(random)); });
    int const n = org.totalChannels;
    for (float k : {0.0f, 0.01f, 0.5f, 3.0f})
    {
        detail::WarpGeometry const w{k,
                                     float(area.left),
                                     float(area.top),
                                     float(area.right - 1),
                                     float(area.bottom - 1),
                                     area.right - 2,
                                     area.bottom - 2};
        std::vector<T> vectors(size_t(area.Width() * n)), scalars(vectors.size());
        for (int y = area.top; y < area.bottom; ++y)
        {
            T const* g = map.SampleAt(area.left, y);
            if (n == 3)
                detail::WarpRow<T, 3>(source, w, g, map.rowStep, y, area.left, area.right, vectors.data(), n, n);
            else
                detail::WarpRow<T, 4>(source, w, g, map.rowStep, y, area.left, area.right, vectors.data(), n, n);
            detail::WarpRow<T, 0>(source, w, g, map.rowStep, y, area.left, area.right, scalars.data(), n, n);
            ASSERT_EQ(vectors, scalars) << "row " << y << ", shift " << k << ", " << n << " channels";
            // One pixel at a time: every position worked out on its own.
            std::vector<T> single(vectors.size());
            for (int x = area.left; x < area.right; ++x)
                detail::WarpRow<T, 0>(source, w, g + (x - area.left), map.rowStep, y, x, x + 1,
                                      single.data() + (x - area.left) * n, n, n);
            ASSERT_EQ(single, scalars) << "row " << y << ", shift " << k << ", " << n << " channels, pixel by pixel";
        }
    }
}

} // namespace

TEST(EdgeWarpSharpen, ChannelVectorsGiveTheBitsOfTheChannelLoop)
{
    ExpectChannelVectorsGiveTheScalarBits<unsigned char>(Rgb());
    ExpectChannelVectorsGiveTheScalarBits<unsigned char>(Rgba());
    ExpectChannelVectorsGiveTheScalarBits<unsigned short>(Rgb());
    ExpectChannelVectorsGiveTheScalarBits<unsigned short>(Rgba());
}

// The bilinear sum is truncated, not rounded. Every pixel's position is
// moved a quarter pixel left (map gradient 2, shift 0.125 a level), so from
// the second column on it lies three quarters of the way between two columns
// whose samples differ by 10: 7.5 more than the left one, kept as 7. The
// first column's position is held at the left edge and the last column's
// blends the last two. Eight pixels (one batch of positions) and one at a
// time, one and three channels, 8 and 16 bits.
template <typename T>
void ExpectTheBilinearSumTruncated(PixelOrganization const& org)
{
    IntRect const area(0, 0, 8, 2);
    auto const source = MakeImage<T>(org, area, [](int x, int, int c) { return 10 * x + c; });
    auto const map = MakePlane<T>(area.Expanded(1), [](int x, int) { return x + 1; });
    detail::WarpGeometry const w{0.125f, 0.0f, 0.0f, 7.0f, 1.0f, 6, 0};
    int const n = org.totalChannels;
    std::vector<int> expected;
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < n; ++c)
            expected.push_back(x == 0 ? c : 10 * (x - 1) + 7 + c);
    T const* g = map.SampleAt(0, 0);
    std::vector<T> row(size_t(8 * n)), single(row.size());
    if (n == 3)
        detail::WarpRow<T, 3>(source, w, g, map.rowStep, 0, 0, 8, row.data(), n, n);
    else
        detail::WarpRow<T, 1>(source, w, g, map.rowStep, 0, 0, 8, row.data(), n, n);
    for (int x = 0; x < 8; ++x)
        detail::WarpRow<T, 0>(source, w, g + x, map.rowStep, 0, x, x + 1, single.data() + x * n, n, n);
    EXPECT_EQ(std::vector<int>(row.begin(), row.end()), expected) << n << " channels, " << sizeof(T) << " bytes";
    EXPECT_EQ(std::vector<int>(single.begin(), single.end()), expected) << n << " channels, pixel by pixel";
}

TEST(EdgeWarpSharpen, TheBilinearSumIsTruncated)
{
    ExpectTheBilinearSumTruncated<unsigned char>(Grey());
    ExpectTheBilinearSumTruncated<unsigned char>(Rgb());
    ExpectTheBilinearSumTruncated<unsigned short>(Grey());
    ExpectTheBilinearSumTruncated<unsigned short>(Rgb());
}

// A flat image has no edges: every pixel samples its own position and keeps
// its value, the last column and row included. Scale 3 at "Sharpen Amount" 25
// (strength 0.40625), and a strong warp.
TEST(EdgeWarpSharpen, AFlatImageIsLeftAsItIs)
{
    NoAbort abort;
    NoProgress progress;
    struct Case { double scale; float amount; };
    for (Case k : {Case{3.0, 0.40625f}, Case{4.0, 5.0f}})
    {
        auto const source = MakeImage<unsigned char>(Rgba(), IntRect(0, 0, 13, 11), [](int, int, int c) { return 37 + 50 * c; });
        Image<unsigned char> destination(source.organization, source.area);
        destination.CopyFrom(source, source.area);
        double const factors[2] = {k.scale, k.scale};
        EdgeWarpSharpen(source, destination, factors, progress, abort, k.amount);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(destination.PixelAt(x, y)[c], 37 + 50 * c) << k.scale << " at " << x << "," << y;
    }
}

TEST(EdgeWarpSharpen, SoftEdgesBecomeSteeperWithoutLeavingTheirRange)
{
    NoAbort abort;
    NoProgress progress;
    // A soft vertical edge, as a 4x enlargement leaves it: 16 pixels wide.
    auto const source = MakeImage<unsigned short>(Grey(), IntRect(0, 0, 64, 16), [](int x, int, int) {
        return 4000 + 24000 * std::clamp((x - 24) / 16.0, 0.0, 1.0);
    });
    Image<unsigned short> destination(source.organization, source.area);
    destination.CopyFrom(source, source.area);
    double const factors[2] = {4.0, 4.0};
    EdgeWarpSharpen(source, destination, factors, progress, abort, 1.0f);
    auto steepest = [](Image<unsigned short> const& img, int y) {
        int best = 0;
        for (int x = 0; x + 1 < 64; ++x)
            best = std::max(best, std::abs(*img.PixelAt(x + 1, y) - *img.PixelAt(x, y)));
        return best;
    };
    // The image's first and last rows as well as one in the middle.
    for (int y : {0, 8, 15})
    {
        EXPECT_GT(steepest(destination, y), steepest(source, y) * 11 / 10) << "row " << y;
        for (int x = 0; x < 64; ++x)
        {
            EXPECT_GE(*destination.PixelAt(x, y), 4000) << "row " << y;
            EXPECT_LE(*destination.PixelAt(x, y), 28000) << "row " << y;
        }
    }
}

TEST(EdgeWarpSharpen, FlatChannelsStayLevelWhereOthersAreMoved)
{
    // Bilinear sums of equal samples must give exactly their level, or the
    // truncation of the sum takes them one level lower.
    NoAbort abort;
    NoProgress progress;
    for (int level : {1000, 1001, 777, 12345, 29999, 32767})
    {
        auto const source = MakeImage<unsigned short>(Rgba(), IntRect(0, 0, 48, 24), [level](int x, int y, int c) {
            return c == 3 ? level : 4000 + 24000 * std::clamp((x + y / 3 - 16) / 12.0, 0.0, 1.0);
        });
        Image<unsigned short> destination(source.organization, source.area);
        destination.CopyFrom(source, source.area);
        double const factors[2] = {4.0, 4.0};
        EdgeWarpSharpen(source, destination, factors, progress, abort, 2.0f);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ(destination.PixelAt(x, y)[3], level) << x << ", " << y;
    }
}

TEST(EdgeWarpSharpen, SourcesUnderTwoByTwoAreCopied)
{
    NoAbort abort;
    NoProgress progress;
    auto const source = MakeImage<unsigned short>(Grey(), IntRect(0, 0, 5, 1), [](int x, int, int) { return 100 * x; });
    Image<unsigned short> destination(source.organization, source.area);
    destination.Fill(0, destination.area);
    double const factors[2] = {2.0, 2.0};
    EdgeWarpSharpen(source, destination, factors, progress, abort, 1.0f);
    EXPECT_EQ(*destination.PixelAt(4, 0), 400);
}

// The warp of a buffer cut short at the top and bottom (a strip's working
// buffer) gives the pixels of the whole buffer from EdgeWarpSharpenReach rows
// inside the cut on: for the default strength at 2 and 4 times, and for the
// strongest (amount 5, shifts of up to 80 pixels at 4 times), with hard
// full-scale bands that give the largest edge maps and shifts.
TEST(EdgeWarpSharpen, ABufferCutShortGivesTheWholeBuffersPixelsWithinItsReach)
{
    NoProgress progress;
    NoAbort abort;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(0, 2000);
    IntRect const whole(0, 0, 96, 600);
    auto const source = MakeImage<unsigned short>(Rgb(), whole, [&](int x, int y, int c) {
        return ((x + 3 * y) / 29 % 2 ? 30000 : 600) + 300 * c + noise(random);
    });
    struct Case { double factor; float amount; };
    for (Case k : {Case{2.0, 0.40625f}, Case{4.0, 0.40625f}, Case{4.0, 5.0f}})
    {
        double const factors[2] = {k.factor, k.factor};
        int const reach = EdgeWarpSharpenReach<unsigned short>(factors, k.amount);
        ASSERT_LT(2 * reach, 500) << k.factor << " " << k.amount;
        Image<unsigned short> all(Rgb(), whole);
        EdgeWarpSharpen(source, all, factors, progress, abort, k.amount);
        IntRect const cut(0, 50, 96, 550);
        Image<unsigned short> part(Rgb(), cut);
        part.CopyFrom(source, cut);
        Image<unsigned short> warped(Rgb(), cut);
        EdgeWarpSharpen(part, warped, factors, progress, abort, k.amount);
        for (int y = cut.top + reach; y < cut.bottom - reach; ++y)
            for (int x = 0; x < 96; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(warped.PixelAt(x, y)[c], all.PixelAt(x, y)[c])
                        << k.factor << " " << k.amount << " at " << x << "," << y;
    }
}

// A warp asked for part of its destination writes that part with the
// pixels of the whole run and leaves the rest as it was.
TEST(EdgeWarpSharpen, APartAskedForGetsTheWholeRunsPixelsAndNothingElseIsWritten)
{
    NoProgress progress;
    NoAbort abort;
    IntRect const area(0, 0, 40, 90);
    auto const source = MakeImage<unsigned char>(Rgb(), area, [](int x, int y, int c) {
        return 125.0 + 100.0 * std::sin((x + 2 * y) / 6.0) + 5 * c;
    });
    double const factors[2] = {2.0, 2.0};
    Image<unsigned char> all(Rgb(), area);
    EdgeWarpSharpen(source, all, factors, progress, abort, 0.8f);
    IntRect const asked(3, 30, 31, 40);
    Image<unsigned char> part(Rgb(), area);
    part.Fill(7, area);
    EdgeWarpSharpen(source, part, factors, progress, abort, 0.8f, asked);
    int moved = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                bool const inside = x >= asked.left && x < asked.right && y >= asked.top && y < asked.bottom;
                ASSERT_EQ(part.PixelAt(x, y)[c], inside ? all.PixelAt(x, y)[c] : 7) << x << "," << y;
                moved += inside && all.PixelAt(x, y)[c] != source.PixelAt(x, y)[c];
            }
    EXPECT_GT(moved, 0);
}

TEST(LuminanceSharpen, FlatImagesStayFlatAndEdgesGainContrast)
{
    NoAbort abort;
    NoProgress progress;
    auto flat = MakeImage<unsigned short>(Rgb(), IntRect(0, 0, 16, 16), [](int, int, int c) { return 9000 + 1000 * c; });
    LuminanceSharpen(flat, 0, progress, abort, 1.0f, 2.0f);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(flat.PixelAt(7, 7)[c], 9000 + 1000 * c);
    auto step = MakeImage<unsigned short>(Grey(), IntRect(0, 0, 16, 8), [](int x, int, int) { return x < 8 ? 8000 : 16000; });
    LuminanceSharpen(step, 1, progress, abort, 1.0f, 2.0f);
    EXPECT_LT(*step.PixelAt(7, 4), 8000);
    EXPECT_GT(*step.PixelAt(8, 4), 16000);
}

namespace {

// A dark band of step rows along the top and the bottom of a bright image,
// warped at 8 and at 16 bits (the same levels, times 128).
// In 8 bits the map rows beyond the image repeat the edge rows' strength,
// so the strength is level from above the image down to the edge and falls
// past it: the band's inner row is taken from nearer the bright side (it
// would stay dark if the rows beyond the image had none), the rows outside
// it stay dark, the bright rows stay as they are, and nothing leaves the
// two levels.
// In 16 bits the map rows beyond the image read the edge row twice and
// have no strength: the strength rises into the band from outside, so its
// inner row is taken from further out, where it is dark too, and the whole
// image stays as it is.
template <typename T>
void ExpectBandRows(double scale, float amount)
{
    bool const eightBit = std::is_same_v<T, unsigned char>;
    int const unit = eightBit ? 1 : 128;
    int const dark = 20 * unit, bright = 200 * unit;
    NoAbort abort;
    NoProgress progress;
    int const step = int(std::floor(scale + 0.5)), height = 14;
    auto const source = MakeImage<T>(Grey(), IntRect(0, 0, 16, height), [&](int, int y, int) {
        return y < step || y >= height - step ? dark : bright;
    });
    Image<T> destination(source.organization, source.area);
    destination.CopyFrom(source, source.area);
    double const factors[2] = {scale, scale};
    EdgeWarpSharpen(source, destination, factors, progress, abort, amount);
    for (int x = 0; x < 16; ++x)
    {
        auto at = [&](int y) { return int(*destination.PixelAt(x, y)); };
        for (int inner : {step - 1, height - step})
        {
            if (eightBit)
            {
                EXPECT_GT(at(inner), dark) << "scale " << scale << ", row " << inner << ", column " << x;
                EXPECT_LT(at(inner), bright) << "scale " << scale << ", row " << inner << ", column " << x;
            }
            else
            {
                EXPECT_EQ(at(inner), dark) << "scale " << scale << ", row " << inner << ", column " << x;
            }
        }
        EXPECT_EQ(at(step - 1), at(height - step)) << "scale " << scale << ", column " << x;
        for (int y = 0; y < step - 1; ++y)
        {
            EXPECT_EQ(at(y), dark) << "scale " << scale << ", row " << y;
            EXPECT_EQ(at(height - 1 - y), dark) << "scale " << scale << ", row " << height - 1 - y;
        }
        for (int y = step; y < height - step; ++y)
            EXPECT_EQ(at(y), bright) << "scale " << scale << ", row " << y;
    }
}

} // namespace

// Scale 3 at "Sharpen Amount" 25 among the cases.
TEST(EdgeWarpSharpen, TheFirstAndLastRowsSeeTheirOwnStrengthRepeatedBeyondThemIn8BitsOnly)
{
    struct Case { double scale; float amount; };
    for (Case k : {Case{1.4, 1.0f}, Case{2.0, 1.0f}, Case{3.0, 0.40625f}})
    {
        ExpectBandRows<unsigned char>(k.scale, k.amount);
        ExpectBandRows<unsigned short>(k.scale, k.amount);
    }
}
