/*
 * Tests a filter that finds edges in one channel of an RGB image, spreads them into a soft mask
 * and lowers the chroma of pixels with selected hues under it. The helpers image, fill and scene
 * build small pictures with known values, and literalMask recomputes the mask slowly as a
 * reference for EdgeMask. Later tests run Process on whole images, on tiles and on 2-byte samples,
 * and compare the results with each other. Changes to the kernel size, the threshold formula or
 * the border handling must agree with literalMask.
 */
#include "LensDefringe.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <cmath>
#include <random>
#include <tuple>

namespace {

// Samples are 4 bytes wide, which the float access in the helpers relies on. With alpha there is a
// fourth channel, at index 3.
std::shared_ptr<BFImageBuffer> image(const IntRect& area, bool alpha = false)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, alpha), area, 4);
}

// The right and bottom edges are exclusive: (8, 8, 28, 28) covers 20 by 20 pixels. The rectangle
// is not clipped here, so it must lie inside the buffer's area. An alpha channel is left as it is.
void fill(BFImageBuffer& b, float r, float g, float bl, const IntRect& where)
{
    for (int y = where.top; y < where.bottom; ++y)
        for (int x = where.left; x < where.right; ++x) {
            *TypedSample<float>(b, x, y, 0) = r;
            *TypedSample<float>(b, x, y, 1) = g;
            *TypedSample<float>(b, x, y, 2) = bl;
        }
}

// Written from the description of the mask, as a literal window search:
// Sobel on the edge channel with mirrored borders, then for each pixel the
// largest kernel weight at a window position holding an edge.
std::vector<float> literalMask(const BFImageBuffer& in, const IntRect& area, float radius, float threshold)
{
    // The side is forced odd so that the window has a centre pixel. Radius 2.2 gives 13 and a
    // reach h of 6; radius 4 gives 24, made 25, and a reach of 12.
    const int n = int(6 * radius) | 1, h = n / 2;
    // Reflects about the border sample without repeating it: for 0 to 70, -1 becomes 1 and 70
    // becomes 68. It loops because one reflection can land beyond the opposite border. The range
    // needs at least two samples for the loop to end.
    const auto mirror = [](int i, int lo, int hi) {
        while (i < lo || i >= hi)
            i = i < lo ? 2 * lo - i : 2 * (hi - 1) - i;
        return i;
    };
    // Mirroring happens at the borders of the input, not of the requested area, so a partial mask
    // sees the real pixels around it and matches the same part of the whole mask.
    const auto value = [&](int x, int y) {
        return *TypedSample<float>(in, mirror(x, in.area.left, in.area.right), mirror(y, in.area.top, in.area.bottom), 1);
    };
    // The squared gradient is compared directly, with no square root. A straight vertical step of
    // height s gives gx = 4s, so at threshold 0.82 it is an edge once 16 * s * s exceeds 0.82, at
    // a step of about 0.23.
    const auto edge = [&](int x, int y) {
        const float gx = value(x + 1, y - 1) + 2 * value(x + 1, y) + value(x + 1, y + 1) - value(x - 1, y - 1) -
                         2 * value(x - 1, y) - value(x - 1, y + 1);
        const float gy = value(x - 1, y + 1) + 2 * value(x, y + 1) + value(x + 1, y + 1) - value(x - 1, y - 1) -
                         2 * value(x, y - 1) - value(x + 1, y - 1);
        return gx * gx + gy * gy > threshold;
    };
    std::vector<float> mask;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            // Stays 0 when the window holds no edge and reaches 1 on an edge pixel itself. With
            // radius 1, an edge one pixel to the side gives exp(-0.5), about 0.61.
            float best = 0;
            for (int dy = -h; dy <= h; ++dy)
                for (int dx = -h; dx <= h; ++dx)
                    if (edge(x + dx, y + dy))
                        best = std::max(best, std::exp(-float(dx * dx + dy * dy) / (2 * radius * radius)));
            // Values are stored row by row from the area's top left corner, the order in which
            // EdgeMask's result is compared.
            mask.push_back(best);
        }
    return mask;
}

TEST(LensDefringe, ConstantsKernelsAndMargins)
{
    LensDefringe d;
    // The pairs follow threshold = 1 - 0.9 * sensitivity: 0.2 gives 0.82 and 1 gives 0.1. A higher
    // sensitivity therefore lets weaker edges through.
    const std::pair<float, float> sensitivities[] = {{0.2f, 0.82f}, {0.0f, 1.0f}, {1.0f, 0.1f}, {0.3f, 0.73f}};
    for (const auto& s : sensitivities) {
        d.SetSensitivity(s.first);
        EXPECT_NEAR(d.threshold, s.second, 1e-6) << s.first;
    }
    // Each side is 6 * radius, truncated and made odd: 3 gives 18 and then 19, 0.5 gives 3
    // unchanged.
    const std::pair<float, int> kernels[] = {{1, 7}, {0.5f, 3}, {10, 61}, {3, 19}};
    for (const auto& k : kernels) {
        d.radius = k.first;
        EXPECT_EQ(d.KernelSide(), k.second) << k.first;
    }
    // The loop has left the radius at 3, whose kernel reaches 9 pixels, so the margin does not
    // follow the current radius. 31 fits radius 10: half of 61 is 30, plus one pixel for the Sobel
    // neighbours.
    EXPECT_EQ(d.MaximumMargin(), 31);
    EXPECT_EQ(LensDefringe::DefaultMaximumMargin(), 33.0f);
    // 350 + 20 degrees is centred at 10 degrees: 10 is fully in, 40 out.
    d.AddColor(350, 20, 60);
    // hueMembership takes radians, and the factor converts from degrees. 355 is 15 degrees from
    // the centre at 10 when measured across 360, so it must count as fully inside. 35 is 25
    // degrees away and gets half.
    EXPECT_EQ(d.hueMembership(10 * 0.017453292f), 1.0f);
    EXPECT_EQ(d.hueMembership(355 * 0.017453292f), 1.0f);
    EXPECT_NEAR(d.hueMembership(35 * 0.017453292f), 0.5f, 1e-4);
    EXPECT_EQ(d.hueMembership(41 * 0.017453292f), 0.0f);
    // With no colour added, hues are not restricted.
    EXPECT_EQ(LensDefringe().hueMembership(2.0f), 1.0f);
}

// The six colour names are the program's common words, translated where the
// rest of its plain words are.
TEST(LensDefringe, TheStandardColoursAreNamedInTheTranslationOfTheirWords)
{
    // Answers for one word in one context. For the rest it returns a null string, which Qt takes
    // as "no translation" and falls back to the source word.
    class German : public QTranslator
    {
    public:
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            return QByteArray(context) == "QObject" && QByteArray(source) == "Red" ? QStringLiteral("Rot")
                                                                                   : QString();
        }
        // A QTranslator without a loaded file reports itself empty, and installTranslator would
        // then refuse it.
        bool isEmpty() const override { return false; }
    } german;
    EXPECT_EQ(LensDefringe().standardColorNames,
              QStringList({ "Purple", "Green", "Red", "Cyan", "Orange", "Yellow" }));
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    // The names are looked up when a block is constructed, so a new one is made while the
    // translator is installed. They are kept in a local so that the translator is gone before the
    // comparison.
    const QStringList names = LensDefringe().standardColorNames;
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(names, QStringList({ "Purple", "Green", "Rot", "Cyan", "Orange", "Yellow" }));
}

TEST(LensDefringe, StandardSwatchesAreHeldToBytes)
{
    LensDefringe d;
    unsigned char r = 0, g = 0, b = 0;
    // Yellow lies outside the gamut in places: held at 255, not wrapped.
    d.StandardColorSwatch(5, r, g, b, 0);
    EXPECT_GT(r, 200);
    EXPECT_GT(g, 200);
    EXPECT_LT(b, r);
    unsigned char r2 = 0, g2 = 0, b2 = 0;
    // An index past the end is held to the last colour, so 99 gives the same bytes as 5. Below, -3
    // is held to 0.
    d.StandardColorSwatch(99, r2, g2, b2, 0);
    EXPECT_EQ(std::make_tuple(r2, g2, b2), std::make_tuple(r, g, b));
    // Purple: red and blue above green.
    d.StandardColorSwatch(-3, r, g, b, 0);
    EXPECT_GT(r, g);
    EXPECT_GT(b, g);
}

TEST(LensDefringe, TwoPassMaskEqualsTheLiteralWindowSearch)
{
    const IntRect whole(0, 0, 70, 50);
    auto in = image(whole);
    // The fixed seed gives the same picture on each run. About one sample in nine gets a random
    // level and the rest stay at 0.3, which leaves scattered edges with flat ground between them.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 70; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*in, x, y, c) = (random() % 9 == 0) ? level(random) : 0.3f;
    // The kernel sides are 3, 7, 13 and 25, so the largest is wider than the smallest area tested
    // below.
    for (float radius : {0.5f, 1.0f, 2.2f, 4.0f}) {
        LensDefringe d;
        d.radius = radius;
        d.SetSensitivity(0.2f);
        // Covers the whole image, an interior part, a strip along the bottom border and a 5 by 3
        // corner, where most of the window lies outside the requested area.
        for (const IntRect& area : {whole, IntRect(10, 5, 40, 30), IntRect(0, 40, 70, 50), IntRect(65, 0, 70, 3)}) {
            const std::vector<float> fast = d.EdgeMask(*in, area);
            const std::vector<float> slow = literalMask(*in, area, radius, d.threshold);
            // Stops on unequal sizes, because the loop indexes both vectors by the length of the
            // first.
            ASSERT_EQ(fast.size(), slow.size());
            for (size_t i = 0; i < fast.size(); ++i)
                ASSERT_FLOAT_EQ(fast[i], slow[i]) << radius << " at " << i;
        }
    }
}

// A grey field with a purple disc and a green one, and highlights above 1.
std::shared_ptr<BFImageBuffer> scene(const IntRect& area)
{
    auto in = image(area);
    // The background has to come first, since the later fills overwrite parts of it. In channel 1
    // the steps against the grey are 0.55 for purple, 0.4 for green and 1.9 for the highlight.
    fill(*in, 0.6f, 0.6f, 0.6f, area);
    fill(*in, 0.6f, 0.05f, 0.7f, IntRect(8, 8, 28, 28));
    fill(*in, 0.05f, 1.0f, 0.05f, IntRect(36, 8, 56, 28));
    fill(*in, 2.5f, 2.5f, 2.5f, IntRect(8, 32, 20, 44));
    return in;
}

// Zero for a neutral pixel; the purple of the scene gives 0.7 - 0.05 = 0.65.
float chromaSpread(const BFImageBuffer& b, int x, int y)
{
    const float r = *TypedSample<float>(b, x, y, 0), g = *TypedSample<float>(b, x, y, 1), bl = *TypedSample<float>(b, x, y, 2);
    return std::max({r, g, bl}) - std::min({r, g, bl});
}

TEST(LensDefringe, LowersChromaOfSelectedHuesAlongEdgesOnly)
{
    const IntRect area(0, 0, 64, 48);
    const auto in = scene(area);
    LensDefringe d;
    d.radius = 1.5f;
    d.saturation = 0;
    d.radialWeight = 0;
    // The threshold becomes 0.55. The weakest straight border in the scene, grey to green, has a
    // squared gradient of 16 * 0.4 * 0.4 = 2.56, so all the shapes have detected edges and the hue
    // decides what changes.
    d.SetSensitivity(0.5f);
    d.AddColor(315, 0, 60); // purple only
    auto out = image(area);
    ASSERT_TRUE(d.Process(*in, area, *out));
    // The purple disc's border loses its chroma, its centre and the green
    // disc keep theirs; untouched pixels are copied exactly, highlights too.
    EXPECT_LT(chromaSpread(*out, 8, 18), 0.01f);
    // Radius 1.5 gives a 9-pixel kernel that reaches 4 pixels. This point is 9 or more pixels from
    // the disc's border, so no edge is in its window.
    EXPECT_FLOAT_EQ(chromaSpread(*out, 18, 18), chromaSpread(*in, 18, 18));
    EXPECT_FLOAT_EQ(chromaSpread(*out, 36, 18), chromaSpread(*in, 36, 18));
    EXPECT_EQ(*TypedSample<float>(*out, 14, 38, 0), 2.5f);
    EXPECT_EQ(*TypedSample<float>(*out, 60, 45, 1), 0.6f);
    // The neutral highlight's own edge is changed in chroma only: it stays
    // 2.5 (no clipping at 1).
    EXPECT_NEAR(*TypedSample<float>(*out, 8, 38, 0), 2.5f, 1e-3);

    // Saturation 1 keeps every pixel.
    d.saturation = 1;
    ASSERT_TRUE(d.Process(*in, area, *out));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(*TypedSample<float>(*out, 8, 18, c), *TypedSample<float>(*in, 8, 18, c), 1e-5);
}

TEST(LensDefringe, StripsOfAnyWidthEqualTheWholeImageAndAlphaIsFilled)
{
    const IntRect area(0, 0, 64, 48);
    const auto in = scene(area);
    LensDefringe d;
    // The kernel is 13 pixels wide, more than the 5- and 3-pixel strips below.
    d.radius = 2;
    d.saturation = 0.1f;
    d.SetSensitivity(0.4f);
    auto whole = image(area, true);
    ASSERT_TRUE(d.Process(*in, area, *whole));
    auto pieces = image(area, true);
    // Strips narrower than the kernel, and tiles of several sizes.
    for (const IntRect& piece : {IntRect(0, 0, 5, 48), IntRect(5, 0, 64, 7), IntRect(5, 7, 30, 48),
                                 IntRect(30, 7, 33, 48), IntRect(33, 7, 64, 48)}) {
        // The view writes into the storage of pieces. The rectangles cover the 64 by 48 area once,
        // without gaps or overlap, so the assembled picture can be compared in full.
        BFImageBuffer view(*pieces, piece);
        // The complete input is passed for each tile, so the mask can read pixels beyond the tile.
        // Without them, seams would appear at the tile borders.
        ASSERT_TRUE(d.Process(*in, area, view));
    }
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(*TypedSample<float>(*pieces, x, y, c), *TypedSample<float>(*whole, x, y, c)) << x << "," << y;
    EXPECT_EQ(*TypedSample<float>(*whole, 3, 3, 3), 1.0f);
}

TEST(LensDefringe, TwoByteBuffersAreProcessedOverTheirOwnMaximum)
{
    const IntRect area(0, 0, 64, 48);
    const auto scenery = scene(area);
    LensDefringe d;
    d.radius = 1.5f;
    d.saturation = 0;
    d.SetSensitivity(0.5f);
    d.AddColor(315, 0, 60);
    for (int top : {65535, 32768}) {
        // The scene in 2-byte samples, and the same values as floats.
        BFImageBuffer shorts(PixelOrganization(ColorModelRGB, 3, false), area, 2);
        // maxValue is the sample value that stands for 1.0. The 32768 case shows that it is taken
        // from the buffer and not from the range of the type.
        shorts.maxValue = top;
        auto floats = image(area);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Held to 1 because the 2.5 highlight would not fit a 16-bit sample. The
                    // floats are then derived from the rounded integers, not from v, so both runs
                    // start from equal values.
                    const float v = std::min(*TypedSample<float>(*scenery, x, y, c), 1.0f);
                    *TypedSample<uint16_t>(shorts, x, y, c) = uint16_t(std::lround(v * float(top)));
                    *TypedSample<float>(*floats, x, y, c) = float(*TypedSample<uint16_t>(shorts, x, y, c)) / float(top);
                }
        auto expected = image(area);
        ASSERT_TRUE(d.Process(*floats, area, *expected));
        BFImageBuffer out(PixelOrganization(ColorModelRGB, 3, true), area, 2);
        out.maxValue = top;
        ASSERT_TRUE(d.Process(shorts, area, out)) << top;

        int lowered = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                bool same = true;
                for (int c = 0; c < 3; ++c) {
                    const float want = *TypedSample<float>(*expected, x, y, c) * float(top);
                    const uint16_t got = *TypedSample<uint16_t>(out, x, y, c);
                    // One step of tolerance covers rounding the result back to an integer.
                    ASSERT_NEAR(got, want, 1.0f) << top << " " << x << "," << y;
                    same = same && got == *TypedSample<uint16_t>(shorts, x, y, c);
                }
                // Adds 1 for a pixel that differs in at least one channel. The count checked
                // afterwards shows that the filter really changed something in this scene.
                lowered += !same;
                // No input alpha: the output's is its maximum.
                ASSERT_EQ(*TypedSample<uint16_t>(out, x, y, 3), top);
            }
        EXPECT_GT(lowered, 20) << top;
        // The purple disc's border lost most of its chroma (0.65 of the
        // maximum between red and green); the grey field is the
        // input's samples exactly.
        EXPECT_LT(std::abs(*TypedSample<uint16_t>(out, 8, 18, 0) - *TypedSample<uint16_t>(out, 8, 18, 1)), top / 20);
        EXPECT_EQ(*TypedSample<uint16_t>(out, 60, 45, 1), *TypedSample<uint16_t>(shorts, 60, 45, 1));
    }
}

} // namespace

// The whole state of a fresh block: ranges, defaults, the standard colours
// and the working values derived from them, not from the defaults.
TEST(LensDefringe, AFreshBlockHoldsItsTableOfConstantsAndDerivedValues)
{
    // The working values differ from the listed defaults on purpose of the check: threshold 0.73
    // corresponds to sensitivity 0.3, while the default 0.2 would give 0.82. Likewise the radius
    // is 1 where sizeDefault is 3.
    const LensDefringe d;
    const std::pair<float, float> fields[] = {
        {d.sensitivityMin, 0},  {d.sensitivityMax, 1}, {d.sensitivityDefault, 0.2f}, {d.threshold, 0.73f},
        {d.thresholdMin, 0.1f}, {d.thresholdMax, 1},   {d.engineScale, 0.1f},        {d.minimumRadius, 0.5f},
        {d.sizeMin, 1},         {d.sizeMax, 10},       {d.sizeDefault, 3},           {d.saturationMin, 0},
        {d.saturationMax, 1},   {d.saturationDefault, 0.2f}, {d.radialWeightMin, 0}, {d.radialWeightMax, 1},
        {d.radialWeightDefault, 0}, {d.engineLimit, 11}, {d.saturation, 0},          {d.radialExtent, 0.75f},
        {d.radialWeight, 0.1f}, {d.radius, 1},
    };
    // The count comes from the array itself, so an added row is checked too. The index in the
    // message tells which row failed.
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        EXPECT_NEAR(fields[i].first, fields[i].second, 1e-6) << "field " << i;
    EXPECT_EQ(d.engineCount, 1000);
    EXPECT_EQ(d.engineStep, 1);
    EXPECT_EQ(d.edgeChannel, 1);
    EXPECT_EQ(d.zoneCount, 0);
    EXPECT_EQ(d.colorCount(), 0);
    EXPECT_EQ(d.standardColorNames.size(), LensDefringe::kStandardColors);
    // The names, hues, lightnesses and chromas are parallel arrays: index 2 is Red in each of
    // them, so they must be reordered together.
    EXPECT_EQ(d.standardColorNames.at(2), QStringLiteral("Red"));
    EXPECT_EQ(d.standardHue[2], 26.0f);
    EXPECT_EQ(d.standardLightness[2], 0.6f);
    EXPECT_EQ(d.standardChroma[2], 0.8f);
    for (float range : d.standardHueRange)
        EXPECT_EQ(range, 60.0f);
}
