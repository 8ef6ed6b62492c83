/*
 * Compares BlurImageChannels with a plain floating-point Gaussian and checks its edge cases: flat
 * images, a part of an image, strips and tiny sigmas. Test images get a repeatable pattern, the
 * expected values or a copy are taken first, and then the blur runs, mostly in place. That order
 * matters, because an in-place blur destroys the samples the expectation is computed from.
 */
#include "BlurImageChannels.h"

#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Makes an RGB image with its origin at (0, 0), so loops over width and height can use the
// coordinates directly. With alpha it has four channels instead of three.
template <typename T>
Image<T> makeImage(int width, int height, bool alpha = false)
{
    return Image<T>(PixelOrganization(ColorModelRGB, 3, alpha), IntRect(0, 0, width, height));
}

// Fills the channels from a linear congruential generator with a fixed seed, so each run sees the
// same samples. The image is passed as const, yet its samples are written through the pointers it
// hands out.
template <typename T>
void fillPattern(Image<T> const& image, unsigned maxValue)
{
    uint32_t state = 777u;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            for (int c = 0; c < image.organization.totalChannels; ++c)
            {
                // The unsigned state wraps on overflow by design. The low bits of such a generator
                // repeat quickly, hence the shift, and the modulus of maxValue + 1 lets maxValue
                // itself occur: 32768 gives 0 to 32768.
                state = state * 1103515245u + 12345u;
                *image(Vector2<int>(x, y), c) = T((state >> 10) % (maxValue + 1));
            }
}

template <typename T>
T at(Image<T> const& image, int x, int y, int c)
{
    return *image(Vector2<int>(x, y), c);
}

// Direct separable Gaussian of sigma 0.5 (five taps, edge samples repeated),
// rows first, rounded half up.
template <typename T>
std::vector<float> directBlur(Image<T> const& image, int c)
{
    int const w = image.Width();
    int const h = image.Height();
    float weights[5];
    float sum = 0;
    // With sigma 0.5 the divisor is 0.5, so the raw weights are 1, exp(-2) = 0.135 and exp(-8) =
    // 0.0003. Their sum is about 1.271, which makes the centre weight 0.787 and its neighbours
    // 0.106 each.
    for (int k = -2; k <= 2; ++k)
        sum += weights[k + 2] = std::exp(-float(k * k) / (2 * 0.25f));
    // Weights that sum to 1 keep a flat area at its own level.
    for (float& v : weights)
        v /= sum;
    // Repeats the edge sample: for a width of 23, x = -2 reads column 0 and x = 24 reads column
    // 22.
    auto clampX = [w](int x) { return x < 0 ? 0 : (x >= w ? w - 1 : x); };
    auto clampY = [h](int y) { return y < 0 ? 0 : (y >= h ? h - 1 : y); };
    std::vector<float> rows(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float v = 0;
            for (int k = -2; k <= 2; ++k)
                v += weights[k + 2] * float(at(image, clampX(x + k), y, c));
            // The row pass stays in float, so rounding happens once, after the column pass.
            rows[size_t(y) * w + x] = v;
        }
    std::vector<float> out(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float v = 0;
            for (int k = -2; k <= 2; ++k)
                v += weights[k + 2] * rows[size_t(clampY(y + k)) * w + x];
            out[size_t(y) * w + x] = std::floor(v + 0.5f);
        }
    return out;
}

// Bundles the abort and progress objects that the blur calls take, so that they live as long as
// the test that uses them.
struct Tools
{
    DummyAbortTester abort;
    DummyProgressUpdateSink progress;
};
}  // namespace

TEST(BlurImageChannels, SixteenBitMatchesADirectGaussianInEveryChannel)
{
    Image<unsigned short> image = makeImage<unsigned short>(23, 17, true);
    fillPattern(image, 32768);
    // Computed before the blur, which overwrites the image.
    std::vector<std::vector<float>> expected;
    for (int c = 0; c < 4; ++c)
        expected.push_back(directBlur(image, c));

    Tools t;
    BlurImageChannels(image, image.area, 1, t.abort, t.progress, 0.5f, 0.5f, 0.0, 1.0);
    // Channel 3 is alpha and is blurred like the colours. One level of difference is allowed for
    // the rounding of the tested blur.
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
                EXPECT_NEAR(float(at(image, x, y, c)), expected[c][size_t(y) * 23 + x], 1.0f)
                    << x << "," << y << " channel " << c;
}

TEST(BlurImageChannels, EightBitMatchesADirectGaussian)
{
    Image<unsigned char> image = makeImage<unsigned char>(19, 11);
    fillPattern(image, 255);
    std::vector<float> const expected = directBlur(image, 1);
    Tools t;
    BlurImageChannels(image, image.area, 1, t.abort, t.progress, 0.5f, 0.5f, 0.0, 1.0);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 19; ++x)
            EXPECT_NEAR(float(at(image, x, y, 1)), expected[size_t(y) * 19 + x], 1.0f);
}

TEST(BlurImageChannels, FullScaleStaysFullScale)
{
    Tools t;
    Image<unsigned short> wide = makeImage<unsigned short>(9, 7);
    // A flat image at the top of the range must come back exactly. A result one too low would dim
    // white, and one too high would wrap 255 to 0 in a byte.
    wide.Fill(32768, wide.area);
    BlurImageChannels(wide, wide.area, 1, t.abort, t.progress, 0.5f, 0.5f, 0.0, 1.0);
    Image<unsigned char> narrow = makeImage<unsigned char>(9, 7);
    narrow.Fill(255, narrow.area);
    BlurImageChannels(narrow, narrow.area, 1, t.abort, t.progress, 0.5f, 0.5f, 0.0, 1.0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_EQ(at(wide, x, y, c), 32768);
                EXPECT_EQ(at(narrow, x, y, c), 255);
            }
}

TEST(BlurImageChannels, WritesOnlyTheArea)
{
    Image<unsigned short> image = makeImage<unsigned short>(12, 10);
    fillPattern(image, 32768);
    Image<unsigned short> before = makeImage<unsigned short>(12, 10);
    before.CopyFrom(image.area, image);
    // The right and bottom edges are exclusive: the area covers columns 3 to 8 and rows 2 to 5.
    IntRect const area(3, 2, 9, 6);
    Tools t;
    BlurImageChannels(image, area, 1, t.abort, t.progress, 0.5f, 0.5f, 0.0, 1.0);
    int changed = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 3; ++c)
            {
                bool const inside = x >= 3 && x < 9 && y >= 2 && y < 6;
                if (!inside)
                    EXPECT_EQ(at(image, x, y, c), at(before, x, y, c)) << x << "," << y;
                else if (at(image, x, y, c) != at(before, x, y, c))
                    ++changed;
            }
    // Without this, a blur that did nothing at all would pass.
    EXPECT_GT(changed, 0);
}

TEST(BlurImageChannels, StripsFromAnUnchangedSourceEqualOneWholeBlur)
{
    Image<unsigned short> source = makeImage<unsigned short>(31, 29);
    fillPattern(source, 32768);
    Image<unsigned short> whole = makeImage<unsigned short>(31, 29);
    whole.CopyFrom(source.area, source);
    Tools t;
    BlurImageChannels(whole, whole.area, 1, t.abort, t.progress, 0.5f, 0.5f, 0.0, 1.0);

    // Each strip reads the untouched source and writes to a separate image. Blurring the strips in
    // place would let a later strip read rows its neighbour had already blurred, and seams would
    // appear at the borders.
    Image<unsigned short> strips = makeImage<unsigned short>(31, 29);
    for (IntRect const& strip : source.area.DivideIntoHorizontalStrips(6))
        BlurImageChannels(source, strips, strip, 1, t.abort, t.progress, 0.5f, 0.5f, 0.0, 1.0);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 31; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(at(strips, x, y, c), at(whole, x, y, c)) << x << "," << y << " channel " << c;
}

TEST(BlurImageChannels, TinySigmasChangeNothing)
{
    Image<unsigned char> image = makeImage<unsigned char>(5, 5);
    fillPattern(image, 255);
    Image<unsigned char> before = makeImage<unsigned char>(5, 5);
    before.CopyFrom(image.area, image);
    Tools t;
    // Sigmas of 0.005 and 0 must leave the samples as they are, with no division by zero spoiling
    // the weights.
    BlurImageChannels(image, image.area, 1, t.abort, t.progress, 0.005f, 0.0f, 0.0, 1.0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(at(image, x, y, 0), at(before, x, y, 0));
}
