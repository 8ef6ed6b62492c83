#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "GaussianBlur.h"
#include "MirrorIndex.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

template <typename T>
bool SamePlane(SingleChannelImage<T> const& a, SingleChannelImage<T> const& b)
{
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            if (*a.SampleAt(x, y) != *b.SampleAt(x, y))
                return false;
    return true;
}

SingleChannelImage<unsigned short> Noise(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> v(0, 32768);
    return MakePlane<unsigned short>(IntRect(0, 0, w, h), [&](int, int) { return v(random); });
}

} // namespace

TEST(GaussianBlur, RecursiveCoefficientsAndPadding)
{
    EXPECT_EQ(RecursiveGaussian(1.0, true).padding, 10);
    EXPECT_EQ(RecursiveGaussian(3.0, true).padding, 18);
    EXPECT_EQ(RecursiveGaussian(3.0, false).padding, 9);
    // Sigma 2.5 takes the linear q.
    float const q = float(0.98711 * 2.5 - 0.96330);
    EXPECT_EQ(RecursiveGaussian(2.5, true).b3, 0.422205f * (q * q * q));
    float const qs = float(3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * 2.4));
    EXPECT_EQ(RecursiveGaussian(2.4, true).b3, 0.422205f * (qs * qs * qs));
}

TEST(GaussianBlur, SizeAndSigmaLimits)
{
    NoAbort abort;
    auto const original = Noise(3, 100, 1);
    auto image = Noise(3, 100, 1);
    GaussianBlur(image, abort, true, nullptr, 1.0, 0, 1);  // narrower than 4: unchanged
    EXPECT_TRUE(SamePlane(image, original));
    GaussianBlur(image, abort, true, nullptr, 0.005, 0, 1);  // below 0.01: unchanged
    EXPECT_TRUE(SamePlane(image, original));
    GaussianBlur(image, abort, true, nullptr, -1.0, 0, 1);
    EXPECT_TRUE(SamePlane(image, original));
    GaussianBlurRows(image, abort, true, nullptr, 0.0, 0, 1);  // sigma 0 or below: unchanged
    GaussianBlurColumns(image, abort, true, nullptr, -2.0, 0, 1);
    EXPECT_TRUE(SamePlane(image, original));
    GaussianBlur(image, abort, true, nullptr, 0.3, 0, 1);  // the narrow window has no size limit
    EXPECT_FALSE(SamePlane(image, original));
}

TEST(GaussianBlur, FlatPlanesStayFlatAtEveryWidth)
{
    // Normalised weights summing to slightly under 1 used to truncate 1000
    // to 999 in the 5 x 5 window; results are rounded now.
    NoAbort abort;
    for (int level : {0, 1, 999, 1000, 16385, 32768})
        for (double sigma : {0.3, 0.45, 1.0, 2.5, 6.0})
        {
            auto image = MakePlane<unsigned short>(IntRect(0, 0, 20, 12), [&](int, int) { return level; });
            GaussianBlur(image, abort, true, nullptr, sigma, 0, 1);
            EXPECT_TRUE(image.IsUniform(static_cast<unsigned short>(level))) << level << " at " << sigma;
            GaussianBlurRows(image, abort, true, nullptr, sigma, 0, 1);
            GaussianBlurColumns(image, abort, true, nullptr, sigma, 0, 1);
            EXPECT_TRUE(image.IsUniform(static_cast<unsigned short>(level))) << level << " at " << sigma << " by halves";
        }
    auto image8 = MakePlane<unsigned char>(IntRect(0, 0, 9, 9), [](int, int) { return 128; });
    GaussianBlur(image8, abort, true, nullptr, 0.3, 0, 1);
    GaussianBlur(image8, abort, true, nullptr, 1.5, 0, 1);
    EXPECT_TRUE(image8.IsUniform(128));
}

TEST(GaussianBlur, WithoutEdgeExtensionEdgesArePulledTowardZero)
{
    NoAbort abort;
    auto image = MakePlane<unsigned short>(IntRect(0, 0, 30, 30), [](int, int) { return 20000; });
    GaussianBlur(image, abort, false, nullptr, 2.0, 0, 1);
    EXPECT_LT(*image.SampleAt(0, 15), 15000);
    EXPECT_NEAR(*image.SampleAt(15, 15), 20000, 3);
}

TEST(GaussianBlur, AbortThrowsFromEveryPath)
{
    // The 5 x 5 window used to return a status its callers ignored.
    for (double sigma : {0.3, 1.5})
    {
        auto image = Noise(16, 16, 2);
        AbortAfter abort(3);
        EXPECT_THROW(GaussianBlur(image, abort, true, nullptr, sigma, 0, 1), RenderAbortException) << sigma;
    }
    auto image = Noise(16, 16, 2);
    AbortAfter rows(3), columns(3);
    EXPECT_THROW(GaussianBlurRows(image, rows, true, nullptr, 0.3, 0, 1), RenderAbortException);
    EXPECT_THROW(GaussianBlurColumns(image, columns, true, nullptr, 2.0, 0, 1), RenderAbortException);
}

TEST(GaussianBlur, ProgressRunsThroughTheRange)
{
    NoAbort abort;
    RecordedProgress progress;
    auto image = Noise(8, 6, 3);
    GaussianBlur(image, abort, true, &progress, 1.0, 0.2, 0.6);
    ASSERT_EQ(progress.reports.size(), 6u + 8u);
    EXPECT_DOUBLE_EQ(progress.reports.front(), 0.2);
    EXPECT_DOUBLE_EQ(progress.reports[6], 0.4);
    RecordedProgress small;
    GaussianBlur(image, abort, true, &small, 0.3, 0.2, 0.6);
    ASSERT_EQ(small.reports.size(), 8u);
    EXPECT_DOUBLE_EQ(small.reports.back(), 0.6);
}

// A plane cut short at the top and at the bottom (a strip's working buffer)
// blurs to the bits of the whole plane from GaussianBlurReach rows inside the
// cut on, for small sigmas (the 5 x 5 window) and large ones. Rows of
// alternating bands and noise at full 16-bit scale give the largest
// differences at the cut. (With the recursion in single precision, sigma 3
// and above never settled: rows 200 and more inside the cut still differed.)
TEST(GaussianBlur, APlaneCutShortSettlesToTheWholePlanesBitsWithinItsReach)
{
    NoAbort abort;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(0, 3000);
    IntRect const whole(0, 0, 256, 700);
    auto const source = MakePlane<unsigned short>(whole, [&](int, int y) { return (y % 37 < 18 ? 29000 : 1000) + noise(random); });
    for (double sigma : {0.3, 0.85, 1.6, 3.0, 6.0})
    {
        int const reach = GaussianBlurReach(sigma, 32768);
        ASSERT_LT(2 * reach, 600) << sigma;
        SingleChannelImage<unsigned short> all(whole);
        all.CopyFrom(source);
        GaussianBlur(all, abort, true, nullptr, sigma, 0, 1);
        IntRect const cut(0, 50, 256, 650);
        SingleChannelImage<unsigned short> part(cut);
        part.CopyFrom(source);
        GaussianBlur(part, abort, true, nullptr, sigma, 0, 1);
        for (int y = cut.top + reach; y < cut.bottom - reach; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(*part.SampleAt(x, y), *all.SampleAt(x, y)) << "sigma " << sigma << " at " << x << "," << y;
        // The cut does change the rows next to it.
        bool differs = false;
        for (int x = 0; x < 256; ++x)
            differs = differs || *part.SampleAt(x, cut.top) != *all.SampleAt(x, cut.top);
        EXPECT_TRUE(differs) << sigma;
    }
    // The reach grows with sigma and with the sample scale.
    EXPECT_EQ(GaussianBlurReach(0.005, 32768), 0);
    EXPECT_EQ(GaussianBlurReach(0.3, 32768), 2);
    EXPECT_LT(GaussianBlurReach(1.0, 255), GaussianBlurReach(1.0, 32768));
    EXPECT_LT(GaussianBlurReach(1.6, 32768), GaussianBlurReach(6.0, 32768));
}

namespace {

// The blur worked out one line at a time through RecursiveGaussian::Filter:
// rows, then columns, each line padded with its end samples (or zeros) and
// rounded back with FromReal after its pass.
template <typename T>
void LineByLineBlur(SingleChannelImage<T>& image, double sigma, bool extendEdges, bool rows, bool columns, bool divide)
{
    RecursiveGaussian const g(sigma, extendEdges);
    int const P = g.padding;
    IntRect const& r = image.area;
    for (int direction = 0; direction < 2; ++direction)
    {
        if ((direction == 0 && !rows) || (direction == 1 && !columns))
            continue;
        int const lines = direction == 0 ? r.Height() : r.Width(), n = direction == 0 ? r.Width() : r.Height();
        for (int i = 0; i < lines; ++i)
        {
            auto at = [&](int k) -> T& {
                return direction == 0 ? *image.SampleAt(r.left + k, r.top + i) : *image.SampleAt(r.left + i, r.top + k);
            };
            std::vector<double> f(size_t(2 * P + n)), b(f.size());
            for (int k = 0; k < P; ++k)
            {
                f[size_t(k)] = extendEdges ? double(at(0)) : 0.0;
                f[size_t(P + n + k)] = extendEdges ? double(at(n - 1)) : 0.0;
            }
            for (int k = 0; k < n; ++k)
                f[size_t(P + k)] = double(at(k));
            g.Filter(f.data(), b.data(), n, divide);
            for (int k = 0; k < n; ++k)
                at(k) = SampleTraits<T>::FromReal(b[size_t(P + k)]);
        }
    }
}

template <typename T>
void ExpectLineByLineBits(double full)
{
    NoAbort abort;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> v(0.0, full);
    // Sizes around the blocks of lanes and the stretches lines are moved in,
    // on an area away from the origin.
    for (IntRect const area : {IntRect(3, -2, 40, 35), IntRect(-7, 5, 30, 75), IntRect(0, 0, 64, 17), IntRect(1, 1, 300, 290)})
        for (double sigma : {0.8, 2.0, 5.0})
            for (bool extend : {true, false})
            {
                auto const source = MakePlane<T>(area, [&](int x, int) { return x % 9 == 0 ? full : v(random); });
                auto ours = MakePlane<T>(area, [&](int x, int y) { return *source.SampleAt(x, y); });
                auto reference = MakePlane<T>(area, [&](int x, int y) { return *source.SampleAt(x, y); });
                auto threaded = MakePlane<T>(area, [&](int x, int y) { return *source.SampleAt(x, y); });
                GaussianBlur(ours, abort, extend, nullptr, sigma, 0, 1);
                GaussianBlur(threaded, abort, extend, nullptr, sigma, 0, 1, 3);
                LineByLineBlur(reference, sigma, extend, true, true, false);
                ASSERT_TRUE(SamePlane(ours, reference)) << area.Width() << "x" << area.Height() << " sigma " << sigma;
                ASSERT_TRUE(SamePlane(threaded, reference)) << area.Width() << "x" << area.Height() << " sigma "
                                                            << sigma << " on three threads";
                GaussianBlurRows(ours, abort, extend, nullptr, sigma, 0, 1);
                LineByLineBlur(reference, sigma, extend, true, false, true);
                GaussianBlurColumns(ours, abort, extend, nullptr, sigma, 0, 1);
                LineByLineBlur(reference, sigma, extend, false, true, true);
                ASSERT_TRUE(SamePlane(ours, reference)) << area.Width() << "x" << area.Height() << " sigma " << sigma
                                                        << " by halves";
            }
}

} // namespace

// Lines blurred side by side, many lanes at once and on several threads,
// give the bits of one line at a time, for every sample type, with lanes
// left over at the edges.
TEST(GaussianBlur, LanesGiveTheBitsOfOneLineAtATime)
{
    ExpectLineByLineBits<unsigned char>(255.0);
    ExpectLineByLineBits<unsigned short>(32768.0);
    ExpectLineByLineBits<float>(1.0);
}

TEST(MirrorIndex, RepeatsTheEdgeOnlyLeftwards)
{
    struct Case { int i, mirrored; };
    for (Case c : {Case{-1, 0}, Case{-2, 1}, Case{0, 0}, Case{4, 4}, Case{5, 3}, Case{6, 2}})
        EXPECT_EQ(MirrorIndex(c.i, 0, 5), c.mirrored) << c.i;
    EXPECT_EQ(MirrorIndex(7, 7, 8), 7);
}
