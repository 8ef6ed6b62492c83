/*
 * Checks the gradient noise filter by recomputing its results in plain double arithmetic. The
 * helpers build a seeded picture with one vertical edge, blur it with the Gaussian filter alone,
 * and supply reflected Sobel sums and the exact logistic weight. The tests combine these into the
 * expected blend of input and blur, or into the expected sharpened sample. A filter run needs its
 * mode, method and variance tables set, then its windows and images, and then the filter call. The
 * remaining tests cover refusals, extreme samples, the thread limit and the noise fields.
 */
#include "GradientNoiseFilter.h"

#include "CameraDenoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Every sample of two images of one layout alike, over their area (row
// padding holds whatever the memory held before).
bool sameSamples(BFImageBuffer const& a, BFImageBuffer const& b)
{
    // The comparison is on bytes, so it is stricter than comparing numbers: 0 and -0 would count
    // as different. The row length comes from the first image only, so both must have the same
    // area and pixel stride.
    size_t const bytes = size_t(a.Width()) * size_t(a.pixelStride);
    for (int y = a.area.top; y < a.area.bottom; ++y)
        if (std::memcmp((a)(Vector2<int>(a.area.left, y), 0), (b)(Vector2<int>(a.area.left, y), 0), bytes) != 0)
            return false;
    return true;
}

using ImagePtr = BFImageBufferPtr;

ImagePtr makeImage(int width, int height, int bytes, int channels = 3, bool alpha = false)
{
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, channels, alpha),
                                             IntRect(0, 0, width, height), bytes, false);
    b->maxValue = 65535;
    return b;
}

float sample(BFImageBuffer const& b, int x, int y, int c)
{
    if (b.bytesPerSample == 2)
        return float(*TypedSample<uint16_t>(b, x, y, c));
    if (b.bytesPerSample == 1)
        return float(*TypedSample<uint8_t>(b, x, y, c));
    return *TypedSample<float>(b, x, y, c);
}

// Anything that is not two bytes wide is written as a float, so one-byte images must not be passed
// here even though sample can read them. For two-byte images the value has to lie within 0 to
// 65535.
void put(BFImageBuffer& b, int x, int y, int c, float v)
{
    if (b.bytesPerSample == 2)
        *TypedSample<uint16_t>(b, x, y, c) = uint16_t(v);
    else
        *TypedSample<float>(b, x, y, c) = v;
}

// A noisy picture with a vertical step: flat halves (blur wins) and an edge
// far above the noise (input kept).
ImagePtr scene(int width, int height, int bytes, unsigned seed)
{
    // A fixed seed gives the same picture on each call. The noise is rounded to whole numbers, so
    // the 16-bit and the float variant hold identical values. The edge heights are 4000, 3200 and
    // 2400 for the three channels, against a noise deviation of 30.
    ImagePtr b = makeImage(width, height, bytes);
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(0.0f, 30.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                put(*b, x, y, c, float(x < width / 2 ? 2000 + 300 * c : 6000 - 500 * c) + std::round(noise(gen)));
    return b;
}

// Coordinates run from 0 up to the width and height, so the source area must start at the origin.
// Only colour channels are copied; an alpha channel is left out of the result.
ImagePtr floatCopy(BFImageBuffer const& b)
{
    ImagePtr f = makeImage(b.area.Width(), b.area.Height(), 4, b.organization.colorChannels);
    for (int y = 0; y < b.area.Height(); ++y)
        for (int x = 0; x < b.area.Width(); ++x)
            for (int c = 0; c < b.organization.colorChannels; ++c)
                put(*f, x, y, c, sample(b, x, y, c));
    return f;
}

// The blur the filter starts from, made by the Gaussian filter on its own.
ImagePtr gaussianBlur(BFImageBuffer const& input, int window, float sigma, int outputBytes)
{
    // The Gaussian filter takes shared pointers, so the input is duplicated even when its sample
    // type already fits. The output type matters to callers: a 16-bit blur holds whole numbers
    // only, and the sharpening test needs the same blur the filter would use.
    ImagePtr source = input.bytesPerSample == outputBytes ? std::make_shared<BFImageBuffer>(input) : floatCopy(input);
    ImagePtr out = makeImage(input.area.Width(), input.area.Height(), outputBytes);
    GaussianFilterSep g;
    g.computeMode = 0;
    // The chain stops at the first failing step. A non-fatal check is needed because googletest's
    // fatal ones return without a value and cannot be used in a function that returns an image.
    EXPECT_TRUE(g.setKernelSize(window, sigma) && g.setImages(source, out, out->area) && g.filter());
    return out;
}

// Reflects about the edge sample without repeating it: with a range of 0 to 36, -1 becomes 1 and
// 37 becomes 35. The closing clamp matters only when the range is shorter than the kernel's reach
// and one reflection lands outside again.
int mirror(int u, int first, int last)
{
    if (u < first)
        u = 2 * first - u;
    if (u > last)
        u = 2 * last - u;
    return std::min(std::max(u, first), last);
}

// Sobel sums of channel c at (x, y), borders reflected, worked out from the
// textbook kernels.
void sobel(BFImageBuffer const& in, int x, int y, int c, int side, double& gx, double& gy)
{
    static int const x3[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    static int const x5[25] = {-2, -1, 0, 1, 2, -2, -1, 0, 1, 2, -4, -2, 0, 2, 4, -2, -1, 0, 1, 2, -2, -1, 0, 1, 2};
    int const* k = side == 3 ? x3 : x5;
    // Each divisor is the sum of the positive weights of its kernel, 1 + 2 + 1 = 4 and 3 + 3 + 6 +
    // 3 + 3 = 18. A vertical step of height h right beside the pixel therefore gives gx = h for
    // either size.
    double const divisor = side == 3 ? 4.0 : 18.0;
    int const h = side / 2;
    gx = gy = 0.0;
    for (int u = 0; u < side; ++u)
        for (int v = 0; v < side; ++v) {
            double const s = sample(in, mirror(x + v - h, 0, in.area.Width() - 1), mirror(y + u - h, 0,
                                                                                         in.area.Height() - 1), c);
            gx += k[u * side + v] * s / divisor;
            gy += k[v * side + u] * s / divisor; // the vertical kernel is the transpose
        }
}

// The normalised logistic of the shaper, evaluated exactly.
double shaper(double g, double offset, double width)
{
    // The curve is shifted and scaled to give exactly 0 at g = 0 and 1 at the end of the range,
    // and larger g is held there. With offset and width 1 the range is 4; at g = 1 the raw
    // logistic is 0.5, and the result is (0.5 - 0.1506) / (0.9945 - 0.1506) = 0.414.
    double const k = 1.73 / width;
    double const range = 3.0 * width + offset;
    auto s = [&](double x) { return 1.0 / (1.0 + std::exp(-k * (x - offset))); };
    return (s(std::min(g, range)) - s(0.0)) / (s(range) - s(0.0));
}

std::vector<float> varianceTable(float base, float slope)
{
    // One entry for each 16-bit sample value, so a sample serves directly as the index. The
    // filters get only a pointer to the data, so the vector has to outlive their use of it.
    std::vector<float> t(65536);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = base + slope * float(i);
    return t;
}

} // namespace

TEST(GradientNoiseFilter2D, WindowsAndDefaults)
{
    GradientNoiseFilter2D f;
    EXPECT_EQ(f.gradientMode, 1);
    EXPECT_EQ(f.gain, 1.0f);
    struct Case {
        int sobel;
        float sigma;
        float side;
        // The Sobel size snaps to 3 or 5. The blur sizes agree with 5 x sigma, cut to a whole
        // number and raised to the next odd one: 1.2 gives 6 and then 7, 0.4 gives 2 and then 3.
        int blur;
    } const cases[] = {{3, 1.0f, 3.0f, 5}, {1, 1.5f, 3.0f, 7}, {4, 1.2f, 5.0f, 7}, {9, 0.4f, 5.0f, 3}};
    for (Case const& c : cases) {
        ASSERT_TRUE(f.setWindows(c.sobel, c.sigma)) << c.sobel;
        EXPECT_EQ(f.sobelWindow, c.side);
        EXPECT_EQ(f.blurWindow, c.blur);
        EXPECT_EQ(f.kernelRows, int(c.side));
        EXPECT_EQ(f.secondKernelColumns, int(c.side));
    }
    // 5 x 5: centre row -4 -2 0 2 4 over 18; vertical kernel its transpose.
    EXPECT_FLOAT_EQ(f.kernelValues[10], -4.0f / 18.0f);
    EXPECT_FLOAT_EQ(f.secondKernelValues[2], -4.0f / 18.0f);
    EXPECT_FALSE(f.setWindows(3, std::nanf("")));
}

TEST(GradientNoiseFilter2D, ShaperTableAndItsReading)
{
    GradientNoiseFilter2D f;
    ASSERT_TRUE(f.prepareNoiseModel());
    LogisticTable const& t = f.gradientShaper;
    ASSERT_EQ(t.size, 65536);
    EXPECT_FLOAT_EQ(t.range, 4.0f);
    EXPECT_EQ(t.data[0], 0.0f);
    EXPECT_FLOAT_EQ(t.data[t.size - 1], 1.0f);
    // shaperWeight expects a position in table steps, not a gradient, hence the division below. A
    // gradient of 1 falls at 16383.75; one step there changes the weight by about 3e-5, so
    // dropping the fraction would miss the 1e-5 tolerance.
    float const step = t.range / float(t.size - 1);
    struct Case {
        float g;
        double expected;
    } const cases[] = {{0.0f, 0.0}, {1.0f, shaper(1.0, 1.0, 1.0)}, {2.5f, shaper(2.5, 1.0, 1.0)}, {9.0f, 1.0}};
    for (Case const& c : cases)
        EXPECT_NEAR(GradientNoiseFilter2D::shaperWeight(t.data, t.size, c.g / step), c.expected, 1e-5) << c.g;
    // Not a number weighs 0; infinity the last entry.
    EXPECT_EQ(GradientNoiseFilter2D::shaperWeight(t.data, t.size, std::nanf("")), 0.0f);
    EXPECT_FLOAT_EQ(GradientNoiseFilter2D::shaperWeight(t.data, t.size, INFINITY), 1.0f);
    // The coring table exists in sharpen mode, over 0 .. 4.5.
    EXPECT_FLOAT_EQ(f.coringShaper.range, 4.5f);
}

TEST(GradientNoiseFilter2D, SmoothingMatchesTheGradientBlend)
{
    std::vector<float> const tables[3] = {varianceTable(400.0f, 0.2f), varianceTable(900.0f, 0.0f),
                                          varianceTable(100.0f, 0.5f)};
    struct Case {
        int method;
        int colorSpace;
        int bytes;
        int channelMode;
        int sobel;
    } const cases[] = {{0, 0, 2, 0, 3}, {1, 0, 4, 0, 3}, {2, 0, 2, 2, 5}, {6, 1, 2, 0, 3}, {7, 1, 4, 2, 5}};
    for (Case const& k : cases) {
        SCOPED_TRACE(testing::Message() << "method " << k.method << " bytes " << k.bytes << " mode " << k.channelMode);
        ImagePtr in = scene(37, 23, k.bytes, 7u + unsigned(k.method));
        ImagePtr out = makeImage(37, 23, 4);
        GradientNoiseFilter2D f;
        f.gradientMode = 0;
        f.method = k.method;
        f.colorSpace = k.colorSpace;
        f.setChannelMode(k.channelMode);
        f.setNoiseSigmas(20.0f, 25.0f, 30.0f);
        f.setLumaStrength(1.0f);
        for (int c = 0; c < 3; ++c)
            f.varianceTables[c] = tables[c].data();
        ASSERT_TRUE(f.setWindows(k.sobel, 1.0f));
        // The empty rectangle stands for the whole picture, which is why the loops below check
        // each pixel up to the borders.
        ASSERT_TRUE(f.setImages(*in, *out, IntRect()));
        ASSERT_TRUE(f.filter());
        // Window 5 is what setWindows derives from sigma 1.0. The two must stay in step, or the
        // expected blend starts from another blur.
        ImagePtr blur = gaussianBlur(*in, 5, 1.0f, 4);
        // In channel mode 2 the first channel skips the gradient blend and must come out as the
        // plain blur.
        int const first = k.channelMode == 2 ? 1 : 0;
        int kept = 0;
        int smoothed = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                for (int c = 0; c < 3; ++c) {
                    double const o = sample(*blur, x, y, c);
                    if (c < first) {
                        EXPECT_FLOAT_EQ(sample(*out, x, y, c), float(o));
                        continue;
                    }
                    double gx = 0;
                    double gy = 0;
                    sobel(*in, x, y, c, k.sobel, gx, gy);
                    double const p = sample(*in, x, y, c);
                    double g;
                    if (k.method == 0) {
                        // Method 0 divides the gradient magnitude by the doubled variance itself,
                        // without a square root. For the first channel that is 2 x 20 x 20 = 800,
                        // so the 4000 step gives g = 5, past the shaper's range of 4, and the
                        // input is kept.
                        double const v = 2.0 * 1.0 * std::pow(20.0 + 5.0 * c, 2.0);
                        g = std::sqrt(gx * gx + gy * gy) / v;
                    } else {
                        // With luminance-chroma data all channels look up their variance by the
                        // first channel's sample; with RGB each channel uses its own. A luminance
                        // of 2000 reads 400 + 0.2 x 2000 = 800 from the first table.
                        float const index = k.colorSpace == 1 ? sample(*in, x, y, 0) : float(p);
                        g = std::sqrt((gx * gx + gy * gy) / tables[c][size_t(index)]);
                    }
                    double const w = shaper(g, 1.0, 1.0);
                    kept += w > 0.99;
                    smoothed += w < 0.01;
                    // A weight of 1 returns the input and 0 the blur. The counters checked after
                    // the loops make sure the picture reached both ends, since a test with
                    // middling weights only would prove little.
                    ASSERT_NEAR(sample(*out, x, y, c), w * p + (1.0 - w) * o, 0.02) << x << "," << y << "," << c;
                }
        EXPECT_GT(kept, 20);
        EXPECT_GT(smoothed, 20);
    }
}

TEST(GradientNoiseFilter2D, RefusesWhatItCannotFilter)
{
    std::vector<float> const table = varianceTable(100.0f, 0.0f);
    struct Case {
        char const* what;
        int method;
        int colorSpace;
        int mode;
        int bytes;
        int channels;
        bool tables;
    } const cases[] = {
        {"RGB method on LCC", 1, 1, 0, 4, 3, true},   {"LCC method on RGB", 6, 0, 0, 4, 3, true},
        {"unknown method", 3, 0, 0, 4, 3, true},      {"unknown gradient mode", 1, 0, 2, 4, 3, true},
        {"8-bit input", 1, 0, 0, 1, 3, true},         {"four colour channels", 0, 0, 0, 4, 4, true},
        {"no variance tables", 1, 0, 0, 4, 3, false}, {"sharpen without tables", 1, 0, 1, 2, 3, false},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.what);
        ImagePtr in = makeImage(12, 10, k.bytes, k.channels);
        // Sharpening needs input and output of one sample type, so the output follows the input
        // there. Otherwise that case would be refused for its output type and not for its absent
        // tables.
        ImagePtr out = makeImage(12, 10, k.mode == 1 ? k.bytes : 4, k.channels);
        std::memset(out->data, 0, out->bufferSize);
        GradientNoiseFilter2D f;
        f.gradientMode = k.mode;
        f.method = k.method;
        f.colorSpace = k.colorSpace;
        if (k.tables)
            for (int c = 0; c < 3; ++c)
                f.varianceTables[c] = table.data();
        ASSERT_TRUE(f.setWindows(3, 1.0f));
        // A refusal may come from either step. If the images are already rejected there is nothing
        // left to run.
        if (f.setImages(*in, *out, IntRect())) {
            EXPECT_FALSE(f.filter());
        }
    }
    // A float output for a 16-bit sharpen is refused.
    GradientNoiseFilter2D f;
    f.varianceTables[0] = f.varianceTables[1] = f.varianceTables[2] = table.data();
    ImagePtr in = makeImage(12, 10, 2);
    ImagePtr out = makeImage(12, 10, 4);
    ASSERT_TRUE(f.setWindows(3, 1.0f));
    ASSERT_TRUE(f.setImages(*in, *out, IntRect()));
    EXPECT_FALSE(f.filter());
}

TEST(GradientNoiseFilter2D, SharpenAddsCoredDetailAndClamps)
{
    std::vector<float> const table = varianceTable(900.0f, 0.0f);
    struct Case {
        int bytes;
        float gain;
        float base;
    } const cases[] = {{2, 1.0f, 0.0f}, {2, 3.0f, 0.0f}, {4, 2.5f, 0.0f}, {2, 40.0f, 65000.0f}};
    for (Case const& k : cases) {
        SCOPED_TRACE(testing::Message() << "bytes " << k.bytes << " gain " << k.gain);
        ImagePtr in = scene(30, 20, k.bytes, 3u);
        // Squeezes the picture into the top of the 16-bit range, about 65200 to 65535, so that a
        // gain of 40 pushes detail at the edge past the limit.
        if (k.base > 0.0f)
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x)
                    for (int c = 0; c < 3; ++c)
                        put(*in, x, y, c, std::min(k.base + sample(*in, x, y, c) / 10.0f, 65535.0f));
        ImagePtr out = makeImage(30, 20, k.bytes);
        GradientNoiseFilter2D f;
        f.gain = k.gain;
        for (int c = 0; c < 3; ++c)
            f.varianceTables[c] = table.data();
        ASSERT_TRUE(f.setWindows(3, 1.0f));
        ASSERT_TRUE(f.setImages(*in, *out, IntRect()));
        ASSERT_TRUE(f.filter());
        ImagePtr blur = gaussianBlur(*in, 5, 1.0f, k.bytes);
        bool clamped = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                for (int c = 0; c < 3; ++c) {
                    double const p = sample(*in, x, y, c);
                    double const d = p - sample(*blur, x, y, c);
                    // Small detail is amplified and large detail left alone. With gain 3, a
                    // difference of 30 adds 2 x exp(-0.125) x 30 = 53, while a difference of 300
                    // is damped by exp(-12.5) and adds almost nothing.
                    double r = p + (k.gain - 1.0) * std::exp(-d * d / (8.0 * 900.0)) * d;
                    if (k.bytes == 2) {
                        clamped = clamped || r > 65535.0 || r < 0.0;
                        // Integer results are clamped first and then cut, not rounded. The
                        // tolerance of 1 allows for a result near a whole number being cut to
                        // either neighbour.
                        r = std::trunc(std::min(std::max(r, 0.0), 65535.0));
                        ASSERT_NEAR(sample(*out, x, y, c), r, 1.0) << x << "," << y;
                    } else {
                        ASSERT_NEAR(sample(*out, x, y, c), r, 0.02) << x << "," << y;
                    }
                    // At gain 1 the added term is multiplied by zero, so the input has to return
                    // exactly, without any tolerance.
                    if (k.gain == 1.0f) {
                        ASSERT_EQ(sample(*out, x, y, c), p);
                    }
                }
        if (k.base > 0.0f) {
            // Guards the test itself: if no expected value left the range, the bright case would
            // not have tried the clamp at all.
            EXPECT_TRUE(clamped);
        }
    }
}

TEST(GradientNoiseFilter2D, OutOfRangeSamplesAndZeroNoiseStayDefined)
{
    struct Case {
        float sample;
        int index;
    } const cases[] = {{70000.0f, 65535}, {-3.0f, 0}, {std::nanf(""), 0}, {12.9f, 12}, {INFINITY, 65535}};
    for (Case const& k : cases)
        EXPECT_EQ(GradientNoiseFilter2D::varianceIndex(k.sample), k.index) << k.sample;

    // Float samples past the tables, a zero noise sigma and zero variances:
    // every result is a number between the input and the blur.
    std::vector<float> const zeros(65536, 0.0f);
    for (int method : {0, 1}) {
        ImagePtr in = scene(16, 12, 4, 5u);
        for (int x = 0; x < 16; ++x)
            put(*in, x, 5, 0, 70000.0f + float(x));
        ImagePtr out = makeImage(16, 12, 4);
        GradientNoiseFilter2D f;
        f.gradientMode = 0;
        f.method = method;
        for (int c = 0; c < 3; ++c)
            f.varianceTables[c] = zeros.data();
        ASSERT_TRUE(f.setWindows(3, 1.0f));
        // With zero variances the gradient is divided by zero: a non-zero one becomes infinity,
        // which weighs 1, and 0 / 0 becomes not-a-number, which weighs 0. Either way the result
        // stays one of the two sources.
        ASSERT_TRUE(f.setImages(*in, *out, IntRect()));
        ASSERT_TRUE(f.filter());
        ImagePtr blur = gaussianBlur(*in, 5, 1.0f, 4);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 3; ++c) {
                    float const v = sample(*out, x, y, c);
                    float const lo = std::min(sample(*in, x, y, c), sample(*blur, x, y, c));
                    float const hi = std::max(sample(*in, x, y, c), sample(*blur, x, y, c));
                    // Both comparisons are false for not-a-number, so such a result fails here as
                    // well as one outside the interval.
                    ASSERT_TRUE(v >= lo - 0.01f && v <= hi + 0.01f) << method << " " << x << "," << y;
                }
    }
}

TEST(GradientNoiseFilter2D, ResultsDoNotDependOnTheThreadCount)
{
    std::vector<float> const table = varianceTable(400.0f, 0.1f);
    ImagePtr in = scene(220, 160, 2, 11u);
    ImagePtr results[2];
    ImagePtr fields[2];
    int const limits[2] = {1, 5};
    for (int i = 0; i < 2; ++i) {
        results[i] = makeImage(220, 160, 4);
        GradientNoiseFilter2D f;
        // One run is held to a single thread and the other may use five, each with a fresh filter
        // so that no buffers or tables carry over.
        f.setThreadLimit(limits[i]);
        f.gradientMode = 0;
        f.varianceTables[0] = f.varianceTables[1] = f.varianceTables[2] = table.data();
        ASSERT_TRUE(f.setWindows(5, 1.2f));
        ASSERT_TRUE(f.setImages(*in, *results[i], IntRect()));
        ASSERT_TRUE(f.filter());
        // The noise is added in place, so it goes onto a copy. The filtered result stays as it was
        // for its own comparison after the loop.
        fields[i] = floatCopy(*results[i]);
        ASSERT_TRUE(f.AdditiveBlueNoise(fields[i], false, 40.0f, 1.5f));
    }
    EXPECT_TRUE(sameSamples(*results[0], *results[1]));
    EXPECT_TRUE(sameSamples(*fields[0], *fields[1]));
}

TEST(GradientNoiseFilter2D, NoiseFieldDistributions)
{
    GradientNoiseFilter2D f;
    auto field = [](int w, int h) {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(), IntRect(0, 0, w, h), 4, false);
        b->maxValue = 32767;
        return b;
    };
    struct Case {
        bool uniform;
        float sigma;
        double deviation; // of the distribution, worked out by hand
    } const cases[] = {{true, 10.0f, 30.0 / std::sqrt(12.0)}, {false, 100.0f, 100.0}, {true, 0.0f, 0.0}};
    for (Case const& k : cases) {
        ImagePtr a = field(300, 200);
        ASSERT_TRUE(f.Create_the_noise_field(a, k.uniform, k.sigma));
        double sum = 0.0;
        double squares = 0.0;
        double rowCorrelation = 0.0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                double const v = sample(*a, x, y, 0) - 15000.0;
                // The upper end can be reached by rounding to float.
                if (k.uniform && k.sigma > 0.0f) {
                    ASSERT_TRUE(v >= -1.5 * k.sigma && v <= 1.5 * k.sigma) << v;
                }
                sum += v;
                squares += v * v;
                if (y > 0)
                    rowCorrelation += v * (sample(*a, x, y - 1, 0) - 15000.0);
            }
        double const n = 300.0 * 200.0;
        EXPECT_NEAR(sum / n, 0.0, 0.02 * k.sigma + 1e-9);
        EXPECT_NEAR(std::sqrt(squares / n), k.deviation, 0.02 * k.deviation + 1e-9);
        // Neighbouring rows draw unrelated numbers.
        if (k.sigma > 0.0f) {
            // For unrelated rows this ratio scatters around 0 by about 1 / sqrt(60000) = 0.004, so
            // 0.02 leaves ample room, while rows repeating one sequence would give nearly 1. The
            // check on sigma avoids dividing zero by zero.
            EXPECT_LT(std::abs(rowCorrelation / squares), 0.02);
        }
        // The same seed gives the same field.
        ImagePtr b = field(300, 200);
        ASSERT_TRUE(f.Create_the_noise_field(b, k.uniform, k.sigma));
        EXPECT_TRUE(sameSamples(*a, *b));
    }
    EXPECT_FALSE(f.Create_the_noise_field(makeImage(4, 4, 2, 1), true, 1.0f));
}

TEST(GradientNoiseFilter2D, AdditiveBlueNoiseAddsClampedHighPass)
{
    struct Case {
        char const* what;
        float sigma;
        float offsetFactor;
        float start;
        int bytes;
    } const cases[] = {
        {"no noise, no change", 0.0f, -0.18f, 1234.0f, 2},
        {"bright stays at the top", 20.0f, 10.0f, 65535.0f, 2},
        {"black stays at zero", 20.0f, -10.0f, 0.0f, 4},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.what);
        ImagePtr target = makeImage(40, 30, k.bytes, 3, true);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                for (int c = 0; c < 4; ++c)
                    put(*target, x, y, c, c == 3 ? 777.0f : k.start);
        GradientNoiseFilter2D f;
        f.blueNoiseOffset = k.offsetFactor;
        ASSERT_TRUE(f.AdditiveBlueNoise(target, true, k.sigma, 1.2f));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(sample(*target, x, y, c), c == 3 ? 777.0f : k.start) << x << "," << y << "," << c;
    }
    // Mid-grey: the mean moves by the offset, -0.54 sigma, and the noise is
    // high-passed (its mean over the picture is that offset).
    ImagePtr grey = makeImage(120, 90, 4);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            for (int c = 0; c < 3; ++c)
                put(*grey, x, y, c, 30000.0f);
    GradientNoiseFilter2D f;
    ASSERT_TRUE(f.AdditiveBlueNoise(grey, false, 50.0f, 1.5f));
    double sum = 0.0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            sum += sample(*grey, x, y, 1) - 30000.0;
            // Both channels started equal, so they stay equal only if one noise value is added to
            // each of them.
            ASSERT_EQ(sample(*grey, x, y, 0), sample(*grey, x, y, 2));
        }
    // High-passing takes out the field's own mean, which leaves just the offset: -0.54 x 50 = -27.
    EXPECT_NEAR(sum / (120.0 * 90.0), -0.54 * 50.0, 1.5);
    // Refused: 8-bit targets and unusable blur sigmas, the target untouched.
    ImagePtr bytes = makeImage(8, 8, 1);
    std::memset(bytes->data, 9, bytes->bufferSize);
    EXPECT_FALSE(f.AdditiveBlueNoise(bytes, true, 10.0f, 1.0f));
    EXPECT_EQ(*static_cast<uint8_t*>(bytes->data), 9);
    EXPECT_FALSE(f.AdditiveBlueNoise(grey, true, 10.0f, std::nanf("")));
    // The last argument is the blur sigma. Zero is refused here, while a zero noise sigma, as in
    // the first case above, is accepted and changes nothing.
    EXPECT_FALSE(f.AdditiveBlueNoise(grey, true, 10.0f, 0.0f));
}

TEST(GradientNoiseFilter2D, TheCameraDenoiseHandsItsThreadLimit)
{
    CameraDenoise denoise;
    EXPECT_EQ(denoise.gradientFilter.gradientMode, 1);
    denoise.set_thread_count(3);
    EXPECT_EQ(denoise.gradientFilter.threadLimit(), 3);
    // A negative count is handed on as 0, not as the number given.
    denoise.set_thread_count(-2);
    EXPECT_EQ(denoise.gradientFilter.threadLimit(), 0);
}
