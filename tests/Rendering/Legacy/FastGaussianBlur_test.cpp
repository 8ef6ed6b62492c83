/*
 * Tests a Gaussian blur that, for larger sigmas, shrinks the plane by a power of two, blurs it
 * there and interpolates it back. The plan tests look at what makeDirection derives from one
 * sigma: the factor, the three partial sigmas and their kernels. The image tests run setup and
 * then apply through Blurred, which changes the plane in place, and compare with a slow direct
 * Gaussian or with values known in advance. The last test calls reduce and expand separately to
 * watch the progress reports of the second half.
 */
#include "FastGaussianBlur.h"

#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// A test image in [0, 1): slow waves, a bright disc and a step edge, the
// kind of content the blur serves (white noise would alias on decimation).
float Scene(int x, int y)
{
    // The waves span 0.15 to 0.65 and the disc lifts them to at most 0.95. Right of x = 110 the
    // sum can fall to -0.15, so the clamp to 0 is needed before the integer tests cast the value
    // to unsigned types.
    double v = 0.4 + 0.25 * std::sin(x / 7.0) * std::cos(y / 9.0);
    if ((x - 50) * (x - 50) + (y - 40) * (y - 40) < 15 * 15)
        v += 0.3;
    if (x > 110)
        v -= 0.3;
    return float(std::clamp(v, 0.0, 0.999));
}

template <typename T>
void Fill(SingleChannelImage<T>& plane, T value)
{
    for (int y = plane.area.top; y < plane.area.bottom; ++y)
        for (int x = plane.area.left; x < plane.area.right; ++x)
            *plane.SampleAt(x, y) = value;
}

// Weights reach out to 4 sigma and are scaled to sum to 1; sigma 0.8 gives a = ceil(3.2) = 4 and 9
// weights. Sigma must be above 0, because 0 would divide zero by zero in the exponent.
std::vector<double> Kernel(double sigma)
{
    int const a = int(std::ceil(4.0 * sigma));
    std::vector<double> k(size_t(2 * a + 1));
    for (int i = -a; i <= a; ++i)
        k[size_t(i + a)] = std::exp(-double(i * i) / (2.0 * sigma * sigma));
    double const sum = std::accumulate(k.begin(), k.end(), 0.0);
    for (double& v : k)
        v /= sum;
    return k;
}

// The exact separable Gaussian with the edge sample repeated.
std::vector<double> DirectBlur(std::vector<double> const& in, int w, int h, double sigmaX, double sigmaY)
{
    std::vector<double> const kx = Kernel(sigmaX);
    std::vector<double> const ky = Kernel(sigmaY);
    int const ax = int(kx.size()) / 2;
    int const ay = int(ky.size()) / 2;
    // The horizontal pass goes into tmp and the vertical pass reads from there, so no blurred
    // sample feeds back into the pass that made it.
    std::vector<double> tmp(in.size()), out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double s = 0.0;
            // Clamping the index repeats the edge: at x = 0 the taps at i = -3 to 0 all read
            // column 0.
            for (int i = -ax; i <= ax; ++i)
                s += kx[size_t(i + ax)] * in[size_t(y * w + std::clamp(x + i, 0, w - 1))];
            tmp[size_t(y * w + x)] = s;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double s = 0.0;
            for (int i = -ay; i <= ay; ++i)
                s += ky[size_t(i + ay)] * tmp[size_t(std::clamp(y + i, 0, h - 1) * w + x)];
            out[size_t(y * w + x)] = s;
        }
    return out;
}

// Bundles a blur with an abort tester and a progress sink that have to stay alive during apply.
// The blur remains accessible after Run, so a test can still inspect the factors that were chosen.
struct Blurred
{
    FastGaussianBlur blur;
    DummyAbortTester abort;
    DummyProgressUpdateSink sink;

    template <typename T>
    void Run(SingleChannelImage<T>& plane, IntRect const& area, float sigmaX, float sigmaY)
    {
        blur.setup(area, 1, sigmaX, sigmaY);
        blur.apply(plane, abort, sink, 0.0, 1.0);
    }
};

}  // namespace

TEST(FastGaussianBlurPlan, SigmaTenDecimatesByFour)
{
    FastGaussianBlur::Direction const d = FastGaussianBlur::makeDirection(10.0f);
    // 10 * pi / 4.2919 is about 7.32, cut to 7, and the largest power of two not above 7 is 4.
    EXPECT_EQ(d.factor, 4);
    // Variances of successive Gaussians add up. Measured in steps of the reduced plane, (3.864 /
    // 4)^2 + 1.480^2 + 1.768^2 is about 0.93 + 2.19 + 3.13 = 6.25, which is (10 / 4)^2. Changing
    // one of the three sigmas therefore means adjusting another.
    EXPECT_NEAR(d.prefilterSigma, 3.864, 0.001);
    EXPECT_NEAR(d.residualSigma, 1.480, 0.001);
    EXPECT_NEAR(d.interpolationSigma, 1.768, 0.001);
    EXPECT_EQ(d.prefilter.size(), 25u);  // a = ceil(3 q) = 12
    EXPECT_EQ(d.residual.size(), 11u);   // a = ceil(3 r) = 5
    EXPECT_EQ(d.tableWidth, 16);         // c = ceil(3.5 g) + 1 = 8
    // The table has one row of weights for each position of an output pixel between two reduced
    // samples. If a row did not sum to 1, a flat area would come back with a ripple that repeats
    // every 4 pixels.
    for (int p = 0; p < d.factor; ++p)
    {
        float const* row = d.TableRow(p);
        EXPECT_NEAR(std::accumulate(row, row + d.tableWidth, 0.0), 1.0, 1e-5) << "phase " << p;
    }
    EXPECT_NEAR(std::accumulate(d.prefilter.begin(), d.prefilter.end(), 0.0), 1.0, 1e-5);
}

TEST(FastGaussianBlurPlan, FactorFollowsSigma)
{
    // Most cases sit in pairs around a boundary: 2.7 gives 1.98 and stays at 1, 2.74 gives 2.01
    // and moves to 2; 5.4 gives 3.95 and 5.5 gives 4.03.
    struct Case
    {
        float sigma;
        int factor;
    };
    // m = int(s * pi / 4.2919): below 2 -> 1, 2..3 -> 2, 4..7 -> 4, 8..15 -> 8.
    for (Case const c : {Case{0.0f, 1}, Case{1.6875f, 1}, Case{2.7f, 1}, Case{2.74f, 2}, Case{5.4f, 2},
                         Case{5.5f, 4}, Case{10.0f, 4}, Case{11.0f, 8}, Case{25.0f, 16}})
        EXPECT_EQ(FastGaussianBlur::makeDirection(c.sigma).factor, c.factor) << "sigma " << c.sigma;

    // With factor 1 the residual kernel does the whole blur: ceil(3 * 1.6875) = 6 taps on either
    // side plus the centre make 13. Prefilter and table shrink to a single entry.
    FastGaussianBlur::Direction const small = FastGaussianBlur::makeDirection(1.6875f);
    EXPECT_FLOAT_EQ(small.residualSigma, 1.6875f);
    EXPECT_EQ(small.residual.size(), 13u);
    EXPECT_EQ(small.tableWidth, 1);
    EXPECT_EQ(small.prefilter.size(), 1u);
}

TEST(FastGaussianBlurPlan, JustAboveAFactorsLowerEndStaysFinite)
{
    // s * pi / 4.2919 is barely 2 here: the residual variance rounds to about 0.
    FastGaussianBlur::Direction const d = FastGaussianBlur::makeDirection(2.732345f);
    EXPECT_EQ(d.factor, 2);
    // A variance that rounds to slightly below 0 would give NaN under a square root, and NaN
    // weights would spoil the samples they touch.
    EXPECT_TRUE(std::isfinite(d.residualSigma));
    EXPECT_TRUE(std::isfinite(d.interpolationSigma));
}

TEST(FastGaussianBlurPlan, TapCountIsTheReach)
{
    EXPECT_EQ(FastGaussianBlur::tapCount(0.0f), 0);
    EXPECT_EQ(FastGaussianBlur::tapCount(1.0f), 3);
    EXPECT_EQ(FastGaussianBlur::tapCount(1.6875f), 6);
    // The table reaches 8 and the residual 5 reduced samples, each 4 pixels apart, and the
    // prefilter adds 12 full-size pixels: 64 in all.
    EXPECT_EQ(FastGaussianBlur::tapCount(10.0f), (8 + 5) * 4 + 12);

    // An impulse reaches exactly that far and no farther.
    for (float sigma : {1.6875f, 4.0f, 10.0f})
    {
        int const reach = FastGaussianBlur::tapCount(sigma);
        // With the impulse 150 pixels from either end and a largest reach of 64, the repeated edge
        // samples cannot influence the result.
        SingleChannelImage<float> plane(IntRect(0, 0, 301, 1));
        Fill(plane, 0.0f);
        *plane.SampleAt(150, 0) = 1.0f;
        Blurred b;
        b.Run(plane, plane.area, sigma, 0.0f);
        for (int x = 0; x < 301; ++x)
        {
            // Exact zero is demanded instead of a tolerance, because no tap that far away may read
            // the impulse at all.
            if (std::abs(x - 150) > reach)
            {
                ASSERT_EQ(*plane.SampleAt(x, 0), 0.0f) << "sigma " << sigma << " x " << x;
            }
        }
    }
}

TEST(FastGaussianBlurPlan, RefusesUnusableSigma)
{
    FastGaussianBlur blur;
    // NaN compares false with everything, so a plain range check can let it pass; it needs a test
    // of its own.
    EXPECT_THROW(blur.setup(IntRect(0, 0, 4, 4), 1, std::numeric_limits<float>::quiet_NaN(), 1.0f),
                 std::invalid_argument);
    EXPECT_THROW(blur.setup(IntRect(0, 0, 4, 4), 1, 1.0f, std::numeric_limits<float>::infinity()),
                 std::invalid_argument);

    SingleChannelImage<float> plane(IntRect(0, 0, 4, 4));
    DummyAbortTester abort;
    DummyProgressUpdateSink sink;
    // Both setups above threw, so there is no plan yet and apply has to refuse.
    EXPECT_THROW(blur.apply(plane, abort, sink, 0.0, 1.0), std::logic_error);
    blur.setup(plane.area, 1, 1.0f, 1.0f);
    // Releasing the buffers drops the plan as well, which factor 0 shows; another setup is needed
    // before the next apply.
    blur.releaseBuffers();
    EXPECT_EQ(blur.horizontal.factor, 0);
    EXPECT_THROW(blur.apply(plane, abort, sink, 0.0, 1.0), std::logic_error);
}

TEST(FastGaussianBlur, MatchesDirectGaussianOnFloatPlane)
{
    int const w = 160, h = 120;
    std::vector<double> input(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            input[size_t(y * w + x)] = Scene(x, y);

    // These sigmas lead to factors 1, 1, 2, 4 and 8, so the direct path and three depths of
    // reduction are compared.
    for (float sigma : {0.8f, 1.6875f, 3.5f, 10.0f, 14.0f})
    {
        SingleChannelImage<float> plane(IntRect(0, 0, w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *plane.SampleAt(x, y) = float(input[size_t(y * w + x)]);
        Blurred b;
        b.Run(plane, plane.area, sigma, sigma);
        std::vector<double> const expected = DirectBlur(input, w, h, sigma, sigma);
        double worst = 0.0, worstEdge = 0.0;
        // Within two sigmas of an edge the looser limit applies. For sigma 14 that is 28 pixels,
        // leaving 104 x 64 pixels under the strict one.
        int const border = int(2 * sigma);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                double const e = std::abs(*plane.SampleAt(x, y) - expected[size_t(y * w + x)]);
                bool const interior = x >= border && x < w - border && y >= border && y < h - border;
                (interior ? worst : worstEdge) = std::max(interior ? worst : worstEdge, e);
            }
        EXPECT_LT(worst, 0.01) << "sigma " << sigma;
        // Near the edges the reduced plane repeats its own edge sample.
        EXPECT_LT(worstEdge, 0.04) << "sigma " << sigma;
    }
}

TEST(FastGaussianBlur, MatchesDirectGaussianOnIntegerPlanes)
{
    int const w = 96, h = 80;
    std::vector<double> input8(size_t(w * h)), input16(size_t(w * h));
    SingleChannelImage<unsigned char> plane8(IntRect(0, 0, w, h));
    SingleChannelImage<unsigned short> plane16(IntRect(0, 0, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The casts drop the fraction, and the reference is fed the cast value, so this loss
            // does not count as blur error.
            auto const v8 = static_cast<unsigned char>(Scene(x, y) * 255.0f);
            auto const v16 = static_cast<unsigned short>(Scene(x, y) * 32768.0f);
            *plane8.SampleAt(x, y) = v8;
            *plane16.SampleAt(x, y) = v16;
            input8[size_t(y * w + x)] = v8;
            input16[size_t(y * w + x)] = v16;
        }
    // Unequal sigmas also reveal swapped axes, and the plane passes through one reduced and one
    // full-size direction.
    float const sigmaX = 6.0f, sigmaY = 2.0f;  // factors 4 and 1
    Blurred b8, b16;
    b8.Run(plane8, plane8.area, sigmaX, sigmaY);
    b16.Run(plane16, plane16.area, sigmaX, sigmaY);
    std::vector<double> const ref8 = DirectBlur(input8, w, h, sigmaX, sigmaY);
    std::vector<double> const ref16 = DirectBlur(input16, w, h, sigmaX, sigmaY);
    double worst8 = 0.0, worst16 = 0.0;
    int const bx = int(2 * sigmaX), by = int(2 * sigmaY);
    for (int y = by; y < h - by; ++y)
        for (int x = bx; x < w - bx; ++x)
        {
            worst8 = std::max(worst8, std::abs(*plane8.SampleAt(x, y) - ref8[size_t(y * w + x)]));
            worst16 = std::max(worst16, std::abs(*plane16.SampleAt(x, y) - ref16[size_t(y * w + x)]));
        }
    EXPECT_LT(worst8, 0.01 * 255.0);
    EXPECT_LT(worst16, 0.01 * 32768.0);
}

TEST(FastGaussianBlur, FullScaleAndConstantPlanesStayConstant)
{
    for (float sigma : {0.5f, 1.6875f, 3.0f, 10.0f, 30.0f})
    {
        // The area starts at a negative x and measures 77 x 47, which none of the factors 2, 4 and
        // 16 used here divides evenly.
        SingleChannelImage<unsigned char> p8(IntRect(-7, 3, 70, 50));
        SingleChannelImage<unsigned short> p16(IntRect(-7, 3, 70, 50));
        SingleChannelImage<unsigned short> grey(IntRect(-7, 3, 70, 50));
        // Full-scale values leave no headroom: a result rounded up past 255 would wrap round in a
        // byte instead of staying close.
        Fill<unsigned char>(p8, 255);
        Fill<unsigned short>(p16, 32768);
        Fill<unsigned short>(grey, 12345);
        Blurred a, b, c;
        a.Run(p8, p8.area, sigma, sigma);
        b.Run(p16, p16.area, sigma, sigma);
        // Only part of the plane is requested here, so a visible seam between blurred and
        // untouched pixels would break the uniformity.
        c.Run(grey, IntRect(0, 10, 40, 40), sigma, sigma);
        EXPECT_TRUE(p8.IsUniform(255)) << sigma;
        EXPECT_TRUE(p16.IsUniform(32768)) << sigma;
        EXPECT_TRUE(grey.IsUniform(12345)) << sigma;
    }
}

TEST(FastGaussianBlur, WritesOnlyTheAreaWhenDecimating)
{
    SingleChannelImage<unsigned char> plane(IntRect(0, 0, 80, 60));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            *plane.SampleAt(x, y) = static_cast<unsigned char>(x < 40 ? 0 : 200);
    SingleChannelImage<unsigned char> before(plane.area);
    before.CopyFrom(plane);
    // The step at x = 40 runs through the middle of the area, so the blur has something to change
    // there. Sigma 8 gives factor 4.
    IntRect const area(20, 10, 60, 50);
    Blurred b;
    b.Run(plane, area, 8.0f, 8.0f);
    // Without this count, a blur that wrote nothing would pass the test.
    int changedInside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
        {
            bool const inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            if (!inside)
            {
                ASSERT_EQ(*plane.SampleAt(x, y), *before.SampleAt(x, y)) << x << "," << y;
            }
            else if (*plane.SampleAt(x, y) != *before.SampleAt(x, y))
                ++changedInside;
        }
    EXPECT_GT(changedInside, 0);
}

TEST(FastGaussianBlur, WithoutDecimationBlursTheWholePlaneRoundedHalfUp)
{
    SingleChannelImage<unsigned char> plane(IntRect(0, 0, 9, 1));
    Fill<unsigned char>(plane, 0);
    *plane.SampleAt(4, 0) = 100;
    Blurred b;
    // The area is the single pixel 4,0, yet the whole row is expected to change, because with
    // factor 1 the area does not limit the blur.
    b.Run(plane, IntRect(4, 0, 5, 1), 1.0f, 0.0f);
    // Weights exp(-k^2/2) / sum over k = -3..3.
    double sum = 0.0;
    for (int k = -3; k <= 3; ++k)
        sum += std::exp(-k * k / 2.0);
    // The weights sum to about 2.506, so the row becomes 0 0 5 24 40 24 5 0 0; the outer taps at
    // distance 3 give 0.44 and round to 0.
    for (int x = 0; x < 9; ++x)
    {
        int const k = x - 4;
        double const v = std::abs(k) <= 3 ? 100.0 * std::exp(-k * k / 2.0) / sum : 0.0;
        EXPECT_EQ(*plane.SampleAt(x, 0), static_cast<unsigned char>(std::floor(v + 0.5))) << x;
    }
}

TEST(FastGaussianBlur, AbortStopsTheBlur)
{
    class AlwaysAbort : public AbortTester
    {
    public:
        bool AbortRequested() override { return true; }
    };
    SingleChannelImage<float> plane(IntRect(0, 0, 16, 16));
    Fill(plane, 0.5f);
    FastGaussianBlur blur;
    blur.setup(plane.area, 1, 5.0f, 5.0f);
    AlwaysAbort abort;
    DummyProgressUpdateSink sink;
    EXPECT_THROW(blur.apply(plane, abort, sink, 0.0, 1.0), RenderAbortException);
}

TEST(FastGaussianBlurPlan, PlanNumbersOfKnownSigmas)
{
    struct Case
    {
        float sigma;
        int factor;
        int reach;
    };
    // For sigma 3 the reach is (5 + 2) * 2 + 6 = 20: table 5 and residual 2 in steps of 2 pixels,
    // then prefilter 6. That is why it jumps from 9 to 20 as soon as the plane is reduced.
    Case const cases[] = {{0.005f, 1, 0}, {1.0f, 1, 3}, {2.73f, 1, 9}, {3.0f, 2, 20},
                          {10.0f, 4, 64}, {20.0f, 8, 128}, {50.0f, 32, 317}};
    for (Case const& c : cases)
    {
        FastGaussianBlur::Direction const d = FastGaussianBlur::makeDirection(c.sigma);
        EXPECT_EQ(d.factor, c.factor) << c.sigma;
        EXPECT_EQ(FastGaussianBlur::tapCount(c.sigma), c.reach) << c.sigma;
    }

    FastGaussianBlur::Direction const three = FastGaussianBlur::makeDirection(3.0f);
    EXPECT_FLOAT_EQ(three.prefilterSigma, 1.9320481f);
    EXPECT_NEAR(three.residualSigma, 0.437947f, 1e-6f);
    EXPECT_NEAR(three.interpolationSigma, 1.0606601f, 1e-6f);
    EXPECT_EQ(three.residual.size(), 5u);
    EXPECT_EQ(FastGaussianBlur::makeDirection(1.0f).residual.size(), 7u);

    // Just past the first factor boundary the residual is a single tap.
    FastGaussianBlur::Direction const edge = FastGaussianBlur::makeDirection(2.7324f);
    // Prefilter and interpolation alone use up the variance: 0.966^2 + 0.966^2 is about 1.866, the
    // same as (2.7324 / 2)^2. Nothing is left for the residual, so its one weight of 1 passes
    // samples through.
    EXPECT_EQ(edge.factor, 2);
    EXPECT_FLOAT_EQ(edge.prefilterSigma, 1.9320481f);
    EXPECT_EQ(edge.residual, std::vector<float>{1.0f});
    EXPECT_NEAR(edge.interpolationSigma, 0.96605f, 1e-5f);

    // With true the radius is ceil(3.5 * sigma) + 1, with false ceil(3 * sigma). A tiny sigma is a
    // special case: the first formula would give 2 for 0.009, but the radius is 0.
    EXPECT_EQ(FastGaussianBlur::kernelRadius(true, 1.0f), 5);
    EXPECT_EQ(FastGaussianBlur::kernelRadius(false, 1.0f), 3);
    EXPECT_EQ(FastGaussianBlur::kernelRadius(true, 0.009f), 0);
}

TEST(FastGaussianBlur, WithoutDecimationValuesAboveFullScaleAreKept)
{
    // Both factors 1: the plane is rounded back half up, not held to 32768.
    SingleChannelImage<unsigned short> plane(IntRect(0, 0, 12, 9));
    Fill<unsigned short>(plane, 40000);
    Blurred b;
    b.Run(plane, plane.area, 0.3f, 0.3f);
    // The expectation holds only without reduction, so the test first makes sure that neither
    // direction reduces.
    ASSERT_EQ(b.blur.horizontal.factor, 1);
    ASSERT_EQ(b.blur.vertical.factor, 1);
    EXPECT_TRUE(plane.IsUniform(40000));
}

TEST(FastGaussianBlur, VerticalOnlyExpansionReportsEachRow)
{
    struct Recorder : ProgressUpdateSink
    {
        std::vector<double> values;
        void UpdateProgress(double fraction) override { values.push_back(fraction); }
    };
    SingleChannelImage<unsigned char> plane(IntRect(0, 0, 30, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 30; ++x)
            *plane.SampleAt(x, y) = static_cast<unsigned char>((y * 7 + x) % 200);
    IntRect const area(5, 8, 25, 48);
    FastGaussianBlur blur;
    blur.setup(area, 1, 0.3f, 10.0f);
    ASSERT_EQ(blur.horizontal.factor, 1);
    ASSERT_GT(blur.vertical.factor, 1);
    DummyAbortTester abort;
    DummyProgressUpdateSink quiet;
    // The reduction reports to a separate sink, which keeps its progress out of the recorded
    // values.
    auto intermediate = blur.reduce(plane, abort, quiet);
    Recorder recorder;
    blur.expand(*intermediate, plane, abort, recorder);
    // One report at the start of every row of the area, then 1.0.
    std::vector<double> expected;
    // The area has 40 rows, so the list runs 0, 0.025 and so on to 0.975, followed by 1.0. The
    // doubles are compared exactly, so progress has to be computed as row over height and not by
    // adding up steps.
    for (int y = 0; y < area.Height(); ++y)
        expected.push_back(double(y) / area.Height());
    expected.push_back(1.0);
    EXPECT_EQ(recorder.values, expected);
}
