/*
 * Checks the CIELAB colour differences of 1976, 1994 and 2000, first on single colour triples and
 * then on whole images. The image tests build small buffers with known contents, pass them to the
 * shared ColorSpaceConversion instance and look at the mean, the fractions above the limits and
 * the returned picture. A null picture means that the comparison was declined. Later tests compare
 * images at an offset, and check the search over many shifts against single comparisons.
 */
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CM = ColorManager;

// Two CIELAB colours and the CIEDE2000 difference expected between them, in the column order of
// the data file.
struct Pair
{
    double first[3];
    double second[3];
    double expected;
};

// Blank lines and lines starting with # are skipped. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<Pair> sharmaPairs()
{
    std::ifstream in(LV_TEST_DATA_DIR "/ciede2000_pairs.txt");
    std::vector<Pair> pairs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Pair p{};
        fields >> p.first[0] >> p.first[1] >> p.first[2] >> p.second[0] >> p.second[1] >> p.second[2] >> p.expected;
        pairs.push_back(p);
    }
    return pairs;
}

TEST(ColorDifference, CIEDE2000AgainstThePublishedPairs)
{
    const std::vector<Pair> pairs = sharmaPairs();
    // Without this check a missing data file would leave the loop with nothing to do and the test
    // would pass.
    ASSERT_EQ(pairs.size(), 34u);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        // The tolerance is half a unit in the fourth decimal. The pair number printed on failure
        // counts from 1.
        EXPECT_NEAR(ColorSpaceConversion::deltaE2000(p.first, p.second), p.expected, 5e-5) << "pair " << i + 1;
        // The formula is symmetric.
        EXPECT_NEAR(ColorSpaceConversion::deltaE2000(p.second, p.first), p.expected, 5e-5) << "pair " << i + 1;
    }
}

// With a and b both neutral, the chroma and hue terms vanish and only the lightness weight
// remains. For the 2000 formula the mean lightness is 55, so the weight is 1 + 0.015 * 25 /
// sqrt(45), about 1.0559, and the result is about 9.47 instead of 10.
TEST(ColorDifference, LightnessOnly)
{
    const double a[3] = {50.0, 0.0, 0.0};
    const double b[3] = {60.0, 0.0, 0.0};
    EXPECT_NEAR(ColorSpaceConversion::deltaE1976(a, b), 10.0, 1e-12);
    // Textile weights: kL = 2.
    EXPECT_NEAR(ColorSpaceConversion::deltaE1994(a, b), 5.0, 1e-12);
    // 10 / S_L with L' mean 55.
    EXPECT_NEAR(ColorSpaceConversion::deltaE2000(a, b), 10.0 / (1.0 + 0.015 * 25.0 / std::sqrt(45.0)), 1e-9);
}

// A 3 by 2 float image of one colour. The samples of a pixel lie next to each other, so the
// pointer to channel 0 also reaches green and blue.
BFImageBuffer proPhotoImage(float red, float green, float blue)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(CM::kProPhotoRGB);
    BFImageBuffer image(org, IntRect(0, 0, 3, 2), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            float* p = static_cast<float*>(image(Vector2<int>(x, y), 0));
            p[0] = red;
            p[1] = green;
            p[2] = blue;
        }
    return image;
}

TEST(ColorDifference, ImagesAreComparedInCIELAB)
{
    ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    const BFImageBuffer a = proPhotoImage(0.6f, 0.4f, 0.3f);
    // The starting values of -1 and 7 cannot be mistaken for results, so an output that the call
    // leaves alone shows up in the checks below.
    float mean = -1, above1 = -1, above2 = -1, above3 = -1;
    int unused1 = 7, unused2 = 7;
    auto same = engine.CIELAB_DeltaE_2000(a, a, &unused1, &unused2, &mean, 0.1f, 2.0f, 4.0f, 20.0f, &above1, &above2,
                                          &above3, true);
    ASSERT_TRUE(same);
    EXPECT_EQ(mean, 0.0f);
    EXPECT_EQ(above1, 0.0f);
    EXPECT_EQ(unused1, 0);
    EXPECT_EQ(*static_cast<uint8_t*>((*same)(Vector2<int>(2, 1), 1)), 0);

    // Two greys whose CIELAB lightness is known: ProPhoto grey g has
    // Y = g^1.8, so L* = 116 Y^(1/3) - 16.
    const auto lightness = [](double g) { return 116.0 * std::cbrt(std::pow(g, 1.8)) - 16.0; };
    const BFImageBuffer dark = proPhotoImage(0.4f, 0.4f, 0.4f);
    const BFImageBuffer light = proPhotoImage(0.5f, 0.5f, 0.5f);
    // The lightnesses are about 60.53 and 50.94, which makes the expected difference about 9.59.
    const double expected = lightness(0.5) - lightness(0.4);
    // The number after the three limits scales the difference to grey levels: 9.59 * 40 is about
    // 384, beyond what 8 bits can hold. As 9.59 also exceeds the highest limit, 4, the fraction
    // above it is 1.
    auto picture = engine.CIELAB_DeltaE_1976(dark, light, nullptr, nullptr, &mean, 0.1f, 2.0f, 4.0f, 40.0f, &above1,
                                             &above2, &above3, false);
    ASSERT_TRUE(picture);
    EXPECT_NEAR(mean, expected, 0.02);
    EXPECT_EQ(above3, 1.0f);
    // Grey levels above 255 are held there.
    EXPECT_EQ(*static_cast<uint8_t*>((*picture)(Vector2<int>(0, 0), 0)), 255);
    // The picture is tagged sRGB although both inputs are ProPhoto.
    EXPECT_EQ(picture->organization.colorSpace, CM::kSRGB);

    auto p94 = engine.CIELAB_DeltaE_1994(dark, light, nullptr, nullptr, &mean, 0.1f, 2.0f, 4.0f, 1.0f, &above1,
                                         &above2, &above3, false);
    ASSERT_TRUE(p94);
    // The 1994 formula halves a pure lightness difference, giving about 4.8 here.
    EXPECT_NEAR(mean, expected / 2.0, 0.02);

    PixelOrganization org(ColorModelRGB, 3, false);
    // One row more than the 3 by 2 of a: no picture is returned.
    BFImageBuffer shifted(org, IntRect(0, 0, 3, 3), 4);
    EXPECT_FALSE(engine.CIELAB_DeltaE_2000(a, shifted, nullptr, nullptr, &mean, 0.1f, 2.0f, 4.0f, 20.0f, &above1,
                                           &above2, &above3, false));
}

// Either image may hold 16-bit samples, with alpha after the colours: both
// reach CIELAB as floats from 0 to 1, 16-bit codes above the maximum of 32768
// held at 1. Alpha before the colours is declined, not read as a colour.
TEST(ColorDifference, SampleSizesAndAlphaMeetOnOneScale)
{
    ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    // Builds a 3 by 2 image of 16-bit samples in which code 32768 stands for 1.0, so 19661, 13107
    // and 9830 are close to 0.6, 0.4 and 0.3.
    const auto sixteen = [](uint16_t red, uint16_t green, uint16_t blue, bool alpha, bool alphaFirst) {
        PixelOrganization org(ColorModelRGB, 3, alpha);
        org.alphaLast = alphaFirst ? 0 : 1;
        org.SetColorSpace(CM::kProPhotoRGB);
        BFImageBuffer image(org, IntRect(0, 0, 3, 2), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint16_t* p = static_cast<uint16_t*>(image(Vector2<int>(x, y), 0));
                const int first = alpha && alphaFirst ? 1 : 0;
                p[first] = red, p[first + 1] = green, p[first + 2] = blue;
                // The alpha code 7 is nearly zero, so mistaking it for a colour would give a
                // clearly non-zero mean.
                if (alpha)
                    p[alphaFirst ? 0 : 3] = 7;
            }
        return image;
    };
    // The 16-bit image is the first argument in two cases and the second in the last, so both
    // sides of the comparison have to convert.
    struct Case { const char* what; BFImageBuffer a, b; bool compared; };
    const Case cases[] = {
        {"codes above the maximum", sixteen(65535, 40000, 19661, false, false), proPhotoImage(1.0f, 1.0f, 0.6f), true},
        {"alpha first", sixteen(19661, 13107, 9830, true, true), proPhotoImage(0.6f, 0.4f, 0.3f), false},
        {"alpha last", proPhotoImage(0.6f, 0.4f, 0.3f), sixteen(19661, 13107, 9830, true, false), true},
    };
    for (const Case& c : cases) {
        float mean = -1, above1 = -1, above2 = -1, above3 = -1;
        auto picture = engine.CIELAB_DeltaE_1976(c.a, c.b, nullptr, nullptr, &mean, 0.1f, 2.0f, 4.0f, 20.0f, &above1,
                                                 &above2, &above3, false);
        // Checks that a picture comes back exactly when the case expects one; a declined
        // comparison leaves mean at -1, so mean is looked at only with a picture.
        ASSERT_EQ(picture != nullptr, c.compared) << c.what;
        if (picture) {
            // The codes are rounded (19661 / 32768 is 0.600006), so the mean comes near zero
            // without being exactly zero.
            EXPECT_NEAR(mean, 0.0f, 0.01f) << c.what;
        }
    }
}

TEST(ColorDifference, ColourCodingClasses)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    auto picture = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 4, 1), 1);
    const uint8_t greys[4] = {20, 30, 100, 220}; // ΔE 1, 1.5, 5, 11 at scale 20
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            *static_cast<uint8_t*>((*picture)(Vector2<int>(x, 0), c)) = greys[x];
    // The picture is recoloured in place. A difference of exactly 1 stays grey; 1.5 keeps only
    // green, 5 keeps red and blue, and 11 keeps only blue, with the kept channels at their old
    // level.
    ColorSpaceConversion::Delta_ColorCoding(picture, 20.0f);
    const uint8_t expected[4][3] = {{20, 20, 20}, {0, 30, 0}, {100, 0, 100}, {0, 0, 220}};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(*static_cast<uint8_t*>((*picture)(Vector2<int>(x, 0), c)), expected[x][c]) << x << "," << c;
}

// A grey ramp 100 pixels wide whose pixel x holds (x - shift) / 200.
BFImageBuffer ramp(int shift)
{
    // The first shift pixels are held at 0. As ramp(10) holds at x + 10 the same quotient that
    // ramp(0) holds at x, matching pixels are bit for bit equal and the mean can be tested for
    // exactly 0.
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(CM::kProPhotoRGB);
    BFImageBuffer image(org, IntRect(0, 0, 100, 2), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c)
                *static_cast<float*>(image(Vector2<int>(x, y), c)) = float(std::max(0, x - shift)) / 200.0f;
    return image;
}

TEST(ColorDifference, OffsetComparisonsOverTheCommonRegion)
{
    ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    const BFImageBuffer a = ramp(0);
    const BFImageBuffer b = ramp(10);
    float mean = -1, above1 = -1, above2 = -1, above3 = -1;
    int r1 = 7, r2 = 7;
    // Pixel x of A meets pixel x + 10 of B: columns 0..89 against 10..99.
    auto aligned = engine.CIELAB_DeltaE_1976(a, b, 10, 0, IntRect(), &r1, 0.1f, 2.0f, 4.0f, 20.0f, &r2, &mean,
                                             &above1, &above2, &above3, true);
    ASSERT_TRUE(aligned);
    // The result area is in the coordinates of A. The empty rectangle passed in asks for the whole
    // common region.
    EXPECT_EQ(aligned->area, IntRect(0, 0, 90, 2));
    EXPECT_EQ(mean, 0.0f);
    EXPECT_EQ(above1, 0.0f);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 0);
    // Without the offset the same images differ.
    auto apart = engine.CIELAB_DeltaE_1976(a, b, 0, 0, IntRect(), nullptr, 0.1f, 2.0f, 4.0f, 20.0f, nullptr, &mean,
                                           &above1, &above2, &above3, false);
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->area, a.area);
    EXPECT_GT(mean, 1.0f);
    // A given area must fit in both images, and moved, in B.
    auto inside = engine.CIELAB_DeltaE_1976(a, b, 10, 0, IntRect(5, 0, 50, 2), nullptr, 0.1f, 2.0f, 4.0f, 20.0f,
                                            nullptr, &mean, &above1, &above2, &above3, false);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->area, IntRect(5, 0, 50, 2));
    EXPECT_EQ(mean, 0.0f);
    // Columns 0 to 95 lie inside A, but moved by 10 they would end at 105, past the 100 columns of
    // B.
    EXPECT_FALSE(engine.CIELAB_DeltaE_1976(a, b, 10, 0, IntRect(0, 0, 95, 2), nullptr, 0.1f, 2.0f, 4.0f, 20.0f,
                                           nullptr, &mean, &above1, &above2, &above3, false));
    // A shift of 200 exceeds the width of 100, so there is no common region at all.
    EXPECT_FALSE(engine.CIELAB_DeltaE_1976(a, b, 200, 0, IntRect(), nullptr, 0.1f, 2.0f, 4.0f, 20.0f, nullptr,
                                           &mean, &above1, &above2, &above3, false));
}

} // namespace

namespace {

// The all-shifts search gives, for each shift, the mean one comparison with
// that offset and area gives; a region that the radius pushes out of B
// gives nothing.
TEST(ColorDifference, TheShiftSearchAgreesWithSingleComparisons)
{
    ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(CM::kProPhotoRGB);
    BFImageBuffer a(org, IntRect(0, 0, 40, 30), 4);
    BFImageBuffer b(org, IntRect(0, 0, 40, 30), 4);
    // One image holds multiples of 1/17 and the other multiples of 1/19, which are equal only at
    // 0, so the means being compared are not trivially zero.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c) {
                *static_cast<float*>(a(Vector2<int>(x, y), c)) = float((x * 7 + y * 13 + c * 5) % 17) / 17.0f;
                *static_cast<float*>(b(Vector2<int>(x, y), c)) = float((x * 3 + y * 11 + c * 2) % 19) / 19.0f;
            }
    // Moved by up to 3 either way, this region spans columns 7 to 33 and rows 5 to 25, inside the
    // 40 by 30 of B.
    const IntRect region(10, 8, 30, 22);
    const int radius = 3;
    const std::vector<double> means = engine.meanDeltaE1976OverShifts(a, b, region, radius);
    // One mean for each of the 7 by 7 shifts, dy in the outer order and dx in the inner. Shift
    // (-3, -3) is at index 0, (0, 0) at 24 and (3, 3) at 48.
    ASSERT_EQ(means.size(), 49u);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            float mean = -1, f1 = 0, f2 = 0, f3 = 0;
            ASSERT_TRUE(engine.CIELAB_DeltaE_1976(a, b, dx, dy, region, nullptr, 0.1f, 2.0f, 4.0f, 20.0f, nullptr,
                                                  &mean, &f1, &f2, &f3, false));
            EXPECT_NEAR(means[size_t((dy + radius) * 7 + dx + radius)], mean, 1e-4) << dx << "," << dy;
        }
    // The region begins at 0, so a shift of -1 would leave B. The whole search then returns an
    // empty vector, not a partly filled one.
    EXPECT_TRUE(engine.meanDeltaE1976OverShifts(a, b, IntRect(0, 0, 20, 20), 1).empty());
}

} // namespace
