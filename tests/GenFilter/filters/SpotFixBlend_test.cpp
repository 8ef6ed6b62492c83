/*
 * Checks the healing and cloning arithmetic on small images made from fixed seeds. A test
 * typically paints a 16-bit mask, in which 32768 is full coverage and 0 none, runs a SpotFixBlend
 * function on it and compares the pixels with values worked out independently or by hand. Healing
 * and cloning write through a BFImageBuffer built on an image and an area, so their results are
 * read back from that image. Equal seeds give equal images, so a second call of the generator
 * serves as the untouched original.
 */
#include "SpotFixBlend.h"

#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "ProgressRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

BFImageBufferPtr randomImage(const IntRect& area, int channels, unsigned seed)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, channels == 4 ? 3 : channels,
                                                                   channels == 4),
                                                 area, 4);
    // The C++ standard fixes the sequence of mt19937 for a seed, so two calls with the same
    // arguments give equal images. The numbers are handed out by row, pixel and channel.
    std::mt19937 random(seed);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                *TypedSample<float>(*image, x, y, c) = float(random() % 256) / 255.0f;
    return image;
}

// 0 on a border of the given width, full inside.
SingleChannelImage<unsigned short> borderedMask(const IntRect& area, int border)
{
    // A border of 0 paints the whole area and leaves no zero pixel, which the tests use for masks
    // without a boundary.
    SingleChannelImage<unsigned short> mask(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            bool const inside = x >= area.left + border && x < area.right - border && y >= area.top + border &&
                                y < area.bottom - border;
            *mask.SampleAt(x, y) = inside ? 32768 : 0;
        }
    return mask;
}

float at(const BFImageBuffer& image, int x, int y, int c)
{
    return *TypedSample<float>(image, x, y, c);
}

double bilinearReference(const BFImageBuffer& s, double gx, double gy, int c)
{
    // All four neighbours are read even when a fraction is 0, so the position must stay a pixel
    // inside the right and bottom edges. At (250.5, 60.25) the weights are 0.5 and 0.5 across,
    // 0.75 and 0.25 down.
    int const i = int(std::floor(gx));
    int const j = int(std::floor(gy));
    double const fx = gx - i;
    double const fy = gy - j;
    return (at(s, i, j, c) * (1 - fx) + at(s, i + 1, j, c) * fx) * (1 - fy) +
           (at(s, i, j + 1, c) * (1 - fx) + at(s, i + 1, j + 1, c) * fx) * fy;
}

}  // namespace

TEST(SpotFixBlend, BoundaryOfStripsConcatenatesToTheWholeBoundary)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round)
    {
        IntRect const area(100, 100, 150, 150);
        SingleChannelImage<unsigned short> mask = borderedMask(area, 1);
        for (int y = area.top + 1; y < area.bottom - 1; ++y)
            for (int x = area.left + 1; x < area.right - 1; ++x)
                *mask.SampleAt(x, y) = random() % 3 == 0 ? 32768 : 0;
        std::vector<SpotFixBlend::BoundaryPoint> whole;
        SpotFixBlend::FindOutsideBoundary(mask, area, whole);
        std::vector<SpotFixBlend::BoundaryPoint> joined;
        // Strips of 11 rows cut the 50 rows at 111, 122, 133 and 144 and leave a last strip of 6.
        // The mask is passed whole, because a boundary pixel in row 110 may owe its place to a
        // painted pixel in row 111.
        for (int top = area.top; top < area.bottom; top += 11)
        {
            std::vector<SpotFixBlend::BoundaryPoint> part;
            SpotFixBlend::FindOutsideBoundary(mask, IntRect(area.left, top, area.right, std::min(top + 11, area.bottom)),
                                              part);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        // Two empty lists would pass as equal. Comparing index by index below also fixes the order
        // of the points, not just the set.
        ASSERT_FALSE(whole.empty());
        ASSERT_EQ(joined.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i)
        {
            ASSERT_EQ(joined[i].x, whole[i].x);
            ASSERT_EQ(joined[i].y, whole[i].y);
        }
    }
}

TEST(SpotFixBlend, BoundaryIsTheRingJustOutsideThePaintedArea)
{
    IntRect const area(10, 20, 20, 28);
    SingleChannelImage<unsigned short> mask = borderedMask(area, 2);
    std::vector<SpotFixBlend::BoundaryPoint> boundary;
    SpotFixBlend::FindOutsideBoundary(mask, area, boundary);
    // The painted 6 x 4 block is ringed by an 8 x 6 frame of 24 pixels.
    ASSERT_EQ(boundary.size(), 24u);
    for (const auto& p : boundary)
    {
        // The first check puts the point on one of the frame's four lines, the second keeps it
        // from running past the corners. Corner pixels such as (11, 21) count: 2 * 8 + 2 * 4 = 24.
        EXPECT_TRUE(p.x == 11 || p.x == 18 || p.y == 21 || p.y == 26) << p.x << "," << p.y;
        EXPECT_TRUE(p.x >= 11 && p.x <= 18 && p.y >= 21 && p.y <= 26) << p.x << "," << p.y;
    }
    // Too narrow a mask has no boundary.
    SingleChannelImage<unsigned short> thin = borderedMask(IntRect(0, 0, 1, 9), 0);
    // boundary still holds the 24 points of the call above, so an empty result also shows that old
    // points are dropped.
    SpotFixBlend::FindOutsideBoundary(thin, thin.area, boundary);
    EXPECT_TRUE(boundary.empty());
}

TEST(SpotFixBlend, HealMatchesADoublePrecisionMembraneAndStaysInRange)
{
    BFImageBufferPtr const image = randomImage(IntRect(0, 0, 400, 400), 3, 11);
    BFImageBufferPtr const before = randomImage(IntRect(0, 0, 400, 400), 3, 11);
    IntRect const area(100, 100, 140, 130);
    SingleChannelImage<unsigned short> const mask = borderedMask(area, 5);
    Vector2<float> const source(250.5f, 60.25f);
    DummyAbortTester never;
    BFImageBuffer destination(*image, area);
    // Source and destination are different images here, as the stage makes sure.
    SpotFixBlend::BlendWithShepardsMethod(*before, source, mask, destination, never);

    std::vector<SpotFixBlend::BoundaryPoint> boundary;
    SpotFixBlend::FindOutsideBoundary(mask, area, boundary);
    // The painted block is 30 x 20, so the ring has two rows of 32 and two columns of 20, 104
    // points.
    ASSERT_EQ(boundary.size(), size_t(2 * (30 + 2) + 2 * 20));
    // source is where the area's top left corner reads from. The offset is (150.5, -39.75), and
    // its fractions bring the bilinear sampling into play.
    double const ox = source.x - area.left;
    double const oy = source.y - area.top;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double total = 0;
                double sum = 0;
                for (const auto& p : boundary)
                {
                    // The 0.1 keeps the weight finite on a boundary pixel itself. There it is 1 /
                    // 0.1^3 = 1000, against 1 / 1.1^3 = 0.75 for a point one pixel away.
                    double const dist = std::hypot(double(x - p.x), double(y - p.y)) + 0.1;
                    double const w = 1.0 / (dist * dist * dist);
                    double const difference =
                        at(*before, p.x, p.y, c) - bilinearReference(*before, p.x + ox, p.y + oy, c);
                    total += w;
                    sum += w * difference;
                }
                double const m = *mask.SampleAt(x, y) / 32768.0;
                double const d = at(*before, x, y, c);
                // The weighted mean of the boundary differences shifts the source to meet the
                // destination at the ring. With m = 0 this reduces to d, so the border must stay
                // unchanged. Source plus correction can leave 0 to 1, hence the clamp.
                double const expected =
                    std::clamp((bilinearReference(*before, x + ox, y + oy, c) + sum / total - d) * m + d, 0.0, 1.0);
                ASSERT_NEAR(at(*image, x, y, c), expected, 0.001) << x << "," << y;
                ASSERT_GE(at(*image, x, y, c), 0.0f);
                ASSERT_LE(at(*image, x, y, c), 1.0f);
            }
}

TEST(SpotFixBlend, SingleThreadedHealLeavesTheDestinationWhenItHasNothingToWorkWith)
{
    BFImageBufferPtr const image = randomImage(IntRect(0, 0, 200, 200), 3, 5);
    BFImageBufferPtr const copy = randomImage(IntRect(0, 0, 200, 200), 3, 5);
    DummyAbortTester never;
    IntRect const area(50, 50, 80, 80);
    // In the first case the source is only 0.2 and -0.3 pixels away from the area's corner (50,
    // 50). In the second no unpainted pixel is left to take differences from.
    const struct { const char* what; SingleChannelImage<unsigned short> mask; Vector2<float> source; } cases[] = {
        {"source on the destination", borderedMask(area, 5), Vector2<float>(50.2f, 49.7f)},
        {"mask without a zero pixel", borderedMask(area, 0), Vector2<float>(120.0f, 120.0f)},
    };
    for (const auto& c : cases)
    {
        BFImageBuffer destination(*image, area);
        SpotFixBlend::BlendWithShepardsMethod(*copy, c.source, c.mask, destination, never);
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 200; x += 3)
                ASSERT_EQ(at(*image, x, y, 1), at(*copy, x, y, 1)) << c.what;
    }
}

TEST(SpotFixBlend, CloneCopiesThroughTheMask)
{
    for (int channels : {3, 4})
    {
        BFImageBufferPtr const source = randomImage(IntRect(0, 0, 100, 100), channels, 3);
        BFImageBufferPtr const image = randomImage(IntRect(0, 0, 100, 100), channels, 4);
        BFImageBufferPtr const original = randomImage(IntRect(0, 0, 100, 100), channels, 4);
        IntRect const area(10, 10, 30, 30);
        // The inside spans 14 to 25, so (15, 15) starts out fully covered; lowering it to 16384
        // gives the one blended pixel of this test.
        SingleChannelImage<unsigned short> mask = borderedMask(area, 4);
        *mask.SampleAt(15, 15) = 16384;
        BFImageBuffer destination(*image, area);
        if (channels == 4)
            SpotFixBlend::CloneSpot4(*source, Vector2<float>(60, 70), destination, mask, destination.area);
        else
            SpotFixBlend::CloneSpot3(*source, Vector2<float>(60, 70), destination, mask, destination.area);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int c = 0; c < channels; ++c)
                {
                    float const s = at(*source, x + 50, y + 60, c);
                    float const d = at(*original, x, y, c);
                    unsigned short const m = *mask.SampleAt(x, y);
                    // The comparison is exact, so the half coverage blend has to round just as the
                    // tested code does. Full coverage expects s itself, since (s - d) + d can
                    // round to another value.
                    float const expected = m == 32768 ? s : m == 0 ? d : (s - d) * 0.5f + d;
                    ASSERT_EQ(at(*image, x, y, c), expected) << x << "," << y << "," << c;
                }
    }
}

TEST(SpotFixBlend, DiagnosticViews)
{
    IntRect const area(20, 20, 32, 30);
    SingleChannelImage<unsigned short> const mask = borderedMask(area, 3);
    DummyAbortTester never;

    BFImageBufferPtr ring = randomImage(IntRect(0, 0, 60, 60), 4, 1);
    SpotFixBlend::ShowOutsideBoundary(mask, *ring);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            // The painted block spans 23 to 28 by 23 to 26, and the ring lies one pixel further
            // out. The rest of the area has to become 0 in all four channels, alpha included.
            bool const onRing = (x == 22 || x == 29 || y == 22 || y == 27) && x >= 22 && x <= 29 && y >= 22 &&
                                y <= 27;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(at(*ring, x, y, c), onRing ? 1.0f : 0.0f) << x << "," << y;
        }

    BFImageBufferPtr shown = randomImage(IntRect(0, 0, 60, 60), 4, 1);
    BFImageBufferPtr const untouched = randomImage(IntRect(0, 0, 60, 60), 4, 1);
    SpotFixBlend::ShowMask(mask, *shown);
    EXPECT_EQ(at(*shown, 25, 25, 0), 1.0f);
    EXPECT_EQ(at(*shown, 20, 20, 2), 0.0f);
    // The mask view must leave alpha at its random value.
    EXPECT_EQ(at(*shown, 25, 25, 3), at(*untouched, 25, 25, 3));

    // An area of 2 x 2 has one level, only convolved with the level kernel.
    SingleChannelImage<unsigned short> tiny(IntRect(40, 40, 42, 42));
    for (int y = 40; y < 42; ++y)
        for (int x = 40; x < 42; ++x)
            *tiny.SampleAt(x, y) = x == 41 && y == 41 ? 32768 : 0;
    BFImageBufferPtr pyramid = randomImage(IntRect(0, 0, 60, 60), 3, 1);
    SpotFixBlend::ShowPyramidBoundaryResponse(*pyramid, Vector2<float>(), tiny, *pyramid, never);
    // Boundary 1 at (40, 40), (41, 40), (40, 41); kernel (a, b, a).
    double const a = 3.1184901e-2, b = 0.77528542;
    // Pixels beyond the 2 x 2 area count as 0. For (40, 40) the two passes give b * (a + b) + a *
    // b, about 0.6494.
    double const row0[2] = {b + a, a + b};  // horizontal pass of row 40: (1, 1)
    double const row1[2] = {b, a};          // row 41: (1, 0)
    EXPECT_NEAR(at(*pyramid, 40, 40, 0), b * row0[0] + a * row1[0], 1e-6);
    EXPECT_NEAR(at(*pyramid, 41, 40, 1), b * row0[1] + a * row1[1], 1e-6);
    EXPECT_NEAR(at(*pyramid, 40, 41, 2), a * row0[0] + b * row1[0], 1e-6);
    EXPECT_NEAR(at(*pyramid, 41, 41, 0), a * row0[1] + b * row1[1], 1e-6);
}

// A spot whose area starts and ends at odd coordinates: every level of the
// boundary pyramid is written whole before it is read, so the view is the
// same whatever the memory held before (here freed rasters full of NaN, or
// of zeros, which the next levels are likely to be handed).
TEST(SpotFixBlend, ThePyramidBoundaryResponseReadsNoMemoryItDidNotWrite)
{
    IntRect const area(21, 23, 31, 33);
    SingleChannelImage<unsigned short> const mask = borderedMask(area, 2);
    DummyAbortTester never;
    BFImageBufferPtr shown[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        {
            // The inner block ends before the render, so these buffers are already back with the
            // allocator. A float with all bits set is a NaN, which spreads through any sum it
            // enters.
            std::vector<SingleChannelImage<float>> freed;
            for (int i = 0; i < 64; ++i)
            {
                freed.emplace_back(IntRect(0, 0, 32, 32));
                std::memset(freed.back().data, pass == 0 ? 0x00 : 0xff, freed.back().bufferSize);
            }
        }
        shown[pass] = randomImage(IntRect(0, 0, 60, 60), 3, 1);
        SpotFixBlend::ShowPyramidBoundaryResponse(*shown[pass], Vector2<float>(), mask, *shown[pass], never);
    }
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            ASSERT_TRUE(std::isfinite(at(*shown[1], x, y, 0))) << x << "," << y;
            ASSERT_EQ(at(*shown[0], x, y, 0), at(*shown[1], x, y, 0)) << x << "," << y;
        }
}

TEST(SpotFixBlend, SeparableConvolutionTakesZerosOutsideAndNoTapsAsZero)
{
    SingleChannelImage<float> image(IntRect(0, 0, 5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            *image.SampleAt(x, y) = float(x + 1);
    DummyAbortTester never;
    DummyProgressUpdateSink sink;
    ProgressRange range(&sink, 0, 1);
    // The single vertical tap of 1 leaves the columns as they are, so row 1 shows the horizontal
    // pass alone. Its first pixel is 0 * 1 + 1 * 2 + 2 * 1 = 4.
    SpotFixBlend::ConvolveSeparableInPlace(image, {1.0f, 2.0f, 1.0f}, {1.0f}, never, range);
    float const expected[5] = {0 + 2 + 2, 1 + 4 + 3, 2 + 6 + 4, 3 + 8 + 5, 4 + 10 + 0};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(*image.SampleAt(x, 1), expected[x]);
    // The image now holds the first result, 12 at (2, 2), so the 0 has to come from the pass
    // without taps.
    SpotFixBlend::ConvolveSeparableInPlace(image, {}, {1.0f}, never, range);
    EXPECT_EQ(*image.SampleAt(2, 2), 0.0f);
}
