// The sigma filter's three weightings against the rule written out pixel by
// pixel (mirrored windows at the borders), its edge cases and refusals, tiles
// and threads.
#include "FilterTestImages.h"
#include "OpenCLTestDevice.h"
#include "SigmaFilter2D.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <limits>

using namespace filtertest;

namespace
{

// The estimate after `iterations` averages of the window around (x, y): the
// kernel's non-zero positions where the window lies inside the input, its
// whole square where it reaches past an edge.
float bruteForce(SigmaFilter2D const& f, BFImageBuffer const& in, int x, int y, int c, float start,
                 std::function<float(float, float)> const& weight)
{
    float m = start;
    int const h = f.kernelRows / 2;
    bool const border = x - h < in.area.left || x + h >= in.area.right || y - h < in.area.top || y + h >= in.area.bottom;
    for (int i = 0; i < f.iterations; ++i)
    {
        float ws = 0.0f, vs = 0.0f;
        for (int r = -h; r <= h; ++r)
            for (int q = -h; q <= h; ++q)
            {
                if (!border && f.kernelValues[size_t((r + h) * f.kernelColumns + q + h)] == 0.0f)
                    continue;
                int const u = SpatialFilter2D::mirrorCoordinate(x + q, in.area.left, in.area.right - 1);
                int const v = SpatialFilter2D::mirrorCoordinate(y + r, in.area.top, in.area.bottom - 1);
                float const s = sampleAt(in, u, v, c);
                float const w = weight(s, m);
                ws += w;
                vs += w * s;
            }
        if (ws > 0.0f)
            m = vs / ws;
    }
    return m;
}

void configure(SigmaFilter2D& f, int model, int window, bool circular, float delta, int iterations)
{
    f.setNoiseModel(model);
    f.setKernelShape(window, window, circular);
    f.setThresholds(delta, delta, delta);
    f.iterations = iterations;
}

}  // namespace

TEST(SigmaFilter2D, MatchesTheRule)
{
    IntRect const area(0, 0, 23, 17);
    auto in = randomImage(area, 3, 4, 500);
    for (bool circular : {false, true})
    {
        // Signal-independent, half strength.
        SigmaFilter2D f;
        configure(f, 0, 5, circular, 0.2f, 3);
        f.setStrength(0.5f);
        auto out = makeImage(area, 3, 4);
        ASSERT_TRUE(f.apply(*in, *out, IntRect()));
        float const k = -1.0f / (2.0f * 0.2f * 0.2f);
        double worst = 0.0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    float const v = sampleAt(*in, x, y, c);
                    float const r = bruteForce(f, *in, x, y, c, v,
                                               [k](float s, float m) { return std::exp((s - m) * (s - m) * k); });
                    worst = std::max(worst, double(std::abs(v * 0.5f + r * 0.5f - sampleAt(*out, x, y, c))));
                }
        EXPECT_LE(worst, 1e-5) << circular;

        // Pill-box on 16-bit samples: admitted within twice the threshold,
        // the average truncated.
        auto shorts = randomImage(area, 1, 2, 501);
        auto shortOut = makeImage(area, 1, 2);
        SigmaFilter2D p;
        configure(p, SigmaFilter2D::kPillBox, 3, circular, 4000.0f, 2);
        ASSERT_TRUE(p.apply(*shorts, *shortOut, IntRect()));
        worst = 0.0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
            {
                float const v = sampleAt(*shorts, x, y, 0);
                float const r = bruteForce(p, *shorts, x, y, 0, v,
                                           [](float s, float m) { return std::fabs(s - m) < 8000.0f ? 1.0f : 0.0f; });
                worst = std::max(worst, double(std::abs(std::trunc(r) - sampleAt(*shortOut, x, y, 0))));
            }
        EXPECT_EQ(worst, 0.0) << circular;
    }
}

TEST(SigmaFilter2D, NoiseVarianceModel)
{
    IntRect const area(0, 0, 16, 12);
    std::vector<float> variance(65536, 400.0f);
    SigmaFilter2D f;
    configure(f, 1, 3, false, 1.0f, 2);
    for (auto& t : f.varianceTables)
        t = variance.data();
    // A uniform window returns the sample, scaled from 16-bit into a float
    // output of maximum 1.
    auto flat = constantImage(area, 1, 2, 16384.0f);
    auto out = makeImage(area, 1, 4);
    ASSERT_TRUE(f.apply(*flat, *out, IntRect()));
    EXPECT_FLOAT_EQ(sampleAt(*out, 5, 5, 0), 0.5f);
    // Mode 2 is mode 1.
    auto noisy = randomImage(area, 1, 2, 502);
    auto one = makeImage(area, 1, 4);
    auto two = makeImage(area, 1, 4);
    ASSERT_TRUE(f.apply(*noisy, *one, IntRect()));
    f.setNoiseModel(2);
    ASSERT_TRUE(f.apply(*noisy, *two, IntRect()));
    EXPECT_TRUE(sameSamples(*one, *two, area));
    // Float samples count by their 16-bit level: 1234.7 is 1234, -3.5 is 0;
    // a sample past the range or not a number reads the table's ends.
    auto levels = constantImage(area, 1, 4, 1234.7f);
    setSample(*levels, 0, 0, 0, -3.5f);
    setSample(*levels, 9, 0, 0, std::numeric_limits<float>::quiet_NaN());
    setSample(*levels, 0, 9, 0, std::numeric_limits<float>::infinity());
    auto levelOut = makeImage(area, 1, 4);
    levelOut->maxValue = 1;
    f.iterations = 0;
    ASSERT_TRUE(f.apply(*levels, *levelOut, IntRect()));
    EXPECT_EQ(sampleAt(*levelOut, 5, 5, 0), 1234.0f);
    EXPECT_EQ(sampleAt(*levelOut, 0, 0, 0), 0.0f);
    EXPECT_EQ(sampleAt(*levelOut, 9, 0, 0), 0.0f);
    EXPECT_EQ(sampleAt(*levelOut, 0, 9, 0), 65535.0f);
    // Without variance tables the model is refused.
    SigmaFilter2D bare;
    configure(bare, 1, 3, false, 1.0f, 1);
    EXPECT_FALSE(bare.apply(*noisy, *one, IntRect()));
    // The camera noise model's tables serve when the caller sets none, with
    // its scale as the divisor.
    SigmaFilter2D camera;
    configure(camera, 1, 3, false, 1.0f, 2);
    for (auto& t : camera.cameraNoiseModel.noiseData)
        t = variance.data();
    camera.cameraNoiseModel.scaleNoiseFactorSquared = 1.0f;
    auto fromCamera = makeImage(area, 1, 4);
    ASSERT_TRUE(camera.apply(*noisy, *fromCamera, IntRect()));
    EXPECT_TRUE(sameSamples(*fromCamera, *two, area));
    for (auto& t : camera.cameraNoiseModel.noiseData)
        t = nullptr;
}

// A filter set up with the variance tables and nothing else runs the
// noise-variance model: the default mode, no thresholds needed.
TEST(SigmaFilter2D, DefaultsRunTheNoiseVarianceModel)
{
    IntRect const area(0, 0, 9, 7);
    std::vector<float> variance(65536, 400.0f);
    SigmaFilter2D f;
    EXPECT_EQ(f.noiseModel, 1);
    EXPECT_EQ(f.thresholds[0], 0.0f);
    f.setWindowSize(3, false);
    for (auto& t : f.varianceTables)
        t = variance.data();
    auto flat = constantImage(area, 3, 2, 8192.0f);
    auto out = makeImage(area, 3, 4);
    ASSERT_TRUE(f.apply(*flat, *out, IntRect()));
    EXPECT_FLOAT_EQ(sampleAt(*out, 4, 3, 2), 0.25f);
    EXPECT_FLOAT_EQ(sampleAt(*out, 0, 0, 0), 0.25f);
}

// Integer pill-box averages are truncated toward zero: 906 / 9 = 100.67
// gives 100 (and 1000.67 gives 1000), not the nearest integer.
TEST(SigmaFilter2D, PillBoxTruncatesIntegerAverages)
{
    IntRect const area(0, 0, 7, 7);
    for (int bytes : {1, 2})
    {
        float const base = bytes == 1 ? 100.0f : 1000.0f;
        auto in = constantImage(area, 1, bytes, base);
        for (int x = 2; x <= 4; ++x)
        {
            setSample(*in, x, 2, 0, base + 1.0f);
            setSample(*in, x, 4, 0, base + 1.0f);
        }
        auto out = makeImage(area, 1, bytes);
        SigmaFilter2D p;
        configure(p, SigmaFilter2D::kPillBox, 3, false, 20.0f, 1);
        ASSERT_TRUE(p.apply(*in, *out, IntRect()));
        EXPECT_EQ(sampleAt(*out, 3, 3, 0), base) << bytes;
    }
}

// In the border band, where the window reaches past the input, a circular
// window is its whole square, mirrored; inside it stays the disc (radius 1:
// the five-tap cross).
TEST(SigmaFilter2D, CircularWindowIsSquareInTheBorderBand)
{
    IntRect const area(0, 0, 7, 7);
    struct Case
    {
        bool circular;
        int bytes;
        float corner, inside;
    };
    // Zeros but for a 9 at (1, 1): the corner's mirrored square holds it four
    // times (36 / 9); the interior pixel (2, 2) sees it only through a square.
    for (Case c : {Case{true, 4, 4.0f, 0.0f}, Case{false, 4, 4.0f, 1.0f}, Case{true, 1, 4.0f, 0.0f},
                   Case{true, 2, 4.0f, 0.0f}})
    {
        auto in = constantImage(area, 1, c.bytes, 0.0f);
        setSample(*in, 1, 1, 0, 9.0f);
        auto out = makeImage(area, 1, c.bytes);
        SigmaFilter2D p;
        configure(p, SigmaFilter2D::kPillBox, 3, c.circular, 10.0f, 1);
        p.computeMode = 0;
        ASSERT_TRUE(p.apply(*in, *out, IntRect()));
        EXPECT_EQ(p.tapCount, c.circular ? 5 : 9);
        EXPECT_EQ(sampleAt(*out, 0, 0, 0), c.corner) << c.circular << " " << c.bytes;
        EXPECT_EQ(sampleAt(*out, 2, 2, 0), c.inside) << c.circular << " " << c.bytes;
    }
}

TEST(SigmaFilter2D, EdgeCasesAndRefusals)
{
    IntRect const area(0, 0, 15, 11);
    // An outlier 2 delta from its neighbours stays, and they ignore it.
    auto bytes = constantImage(area, 1, 1, 100.0f);
    setSample(*bytes, 7, 5, 0, 140.0f);
    auto out = makeImage(area, 1, 1);
    SigmaFilter2D p;
    configure(p, SigmaFilter2D::kPillBox, 3, false, 20.0f, 3);
    ASSERT_TRUE(p.apply(*bytes, *out, IntRect()));
    EXPECT_EQ(sampleAt(*out, 7, 5, 0), 140.0f);
    EXPECT_EQ(sampleAt(*out, 6, 5, 0), 100.0f);
    // No iterations: a copy (pill-box), v (signal-independent).
    p.iterations = 0;
    auto noisy = randomImage(area, 3, 1, 503);
    auto copy = makeImage(area, 3, 1);
    ASSERT_TRUE(p.apply(*noisy, *copy, IntRect()));
    EXPECT_TRUE(sameSamples(*copy, *noisy, area));
    auto floats = randomImage(area, 3, 4, 504);
    auto floatOut = makeImage(area, 3, 4);
    SigmaFilter2D s;
    configure(s, 0, 5, true, 0.1f, 0);
    ASSERT_TRUE(s.apply(*floats, *floatOut, IntRect()));
    EXPECT_LE(largestDifference(*floatOut, toMat(*floats), area), 1e-7);

    // Refusals, before any output sample is written.
    auto untouched = constantImage(area, 3, 4, 7.0f);
    SigmaFilter2D zero;
    configure(zero, 0, 3, false, 0.0f, 1);
    EXPECT_FALSE(zero.apply(*floats, *untouched, IntRect()));
    SigmaFilter2D negative;
    configure(negative, SigmaFilter2D::kPillBox, 3, false, -1.0f, 1);
    EXPECT_FALSE(negative.apply(*floats, *untouched, IntRect()));
    SigmaFilter2D weighted;
    configure(weighted, 0, 3, false, 0.1f, 1);
    EXPECT_FALSE(weighted.apply(*noisy, *copy, IntRect()));  // 8-bit input
    auto shortOut = makeImage(area, 3, 2);
    EXPECT_FALSE(weighted.apply(*floats, *shortOut, IntRect()));  // output not float
    p.iterations = 1;
    EXPECT_FALSE(p.apply(*floats, *copy, IntRect()));  // pill-box keeps the sample type
    auto four = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelCMYK, 4, false), area, 4);
    auto fourOut = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelCMYK, 4, false), area, 4);
    EXPECT_FALSE(weighted.apply(*four, *fourOut, IntRect()));
    weighted.setChannelMode(5);
    EXPECT_FALSE(weighted.apply(*floats, *untouched, IntRect()));
    EXPECT_EQ(sampleAt(*untouched, 3, 3, 1), 7.0f);
}

TEST(SigmaFilter2D, TilesAndThreads)
{
    IntRect const whole(0, 0, 260, 200);
    auto in = randomImage(whole, 1, 4, 505);
    SigmaFilter2D f;
    configure(f, SigmaFilter2D::kPillBox, 5, true, 0.15f, 3);
    auto all = makeImage(whole, 1, 4);
    ASSERT_TRUE(f.apply(*in, *all, IntRect()));
    for (IntRect tile : {IntRect(0, 0, 64, 64), IntRect(100, 60, 170, 130), IntRect(200, 150, 260, 200)})
    {
        auto part = makeImage(tile, 1, 4);
        ASSERT_TRUE(f.apply(*in, *part, IntRect()));
        EXPECT_TRUE(sameSamples(*part, *all, tile)) << tile.left;
    }
    f.setThreadLimit(1);
    auto one = makeImage(whole, 1, 4);
    ASSERT_TRUE(f.apply(*in, *one, IntRect()));
    EXPECT_TRUE(sameSamples(*one, *all, whole));
}

// The pill-box on the OpenCL device admits what the processor admits (twice
// the threshold) and gives its averages; circular windows and partial areas
// stay on the processor.
TEST(SigmaFilter2D, DevicePillBoxAgreesWithTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    for (bool circular : {false, true})
        for (int channels : {1, 3})
        {
            IntRect const area(3, -1, 70, 45);
            auto in = randomImage(area, channels, 4, 700u + unsigned(channels));
            auto onDevice = makeImage(area, channels, 4);
            auto onProcessor = makeImage(area, channels, 4);
            SigmaFilter2D d;
            configure(d, SigmaFilter2D::kPillBox, 5, circular, 0.1f, 3);
            d.device = device;
            ASSERT_TRUE(d.apply(*in, *onDevice, IntRect()));
            EXPECT_EQ(d.deviceFallback, 0);
            SigmaFilter2D c;
            configure(c, SigmaFilter2D::kPillBox, 5, circular, 0.1f, 3);
            c.computeMode = 0;
            ASSERT_TRUE(c.apply(*in, *onProcessor, IntRect()));
            EXPECT_LE(largestDifference(*onDevice, toMat(*onProcessor), area), 1e-5) << channels << " " << circular;
        }
    IntRect const area(0, 0, 40, 30);
    auto in = randomImage(area, 1, 4, 710);
    auto out = makeImage(area, 1, 4);
    SigmaFilter2D partial;
    configure(partial, SigmaFilter2D::kPillBox, 5, false, 0.1f, 2);
    partial.device = device;
    ASSERT_TRUE(partial.apply(*in, *out, IntRect(5, 5, 20, 20)));
    EXPECT_EQ(partial.deviceFallback, 1);
}

namespace
{

QStringList debugLines;

void keepDebugLine(QtMsgType type, QMessageLogContext const&, QString const& message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

}  // namespace

// Device images are filtered on the device, with the device timing line;
// those the device does not take are filtered on the processor and reach the
// device output all the same.
TEST(SigmaFilter2D, DeviceImagesAreFilteredOnTheDevice)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    int const kind = device->defaultBufferKind();
    struct Case
    {
        int channels, bytes;
        bool circular;
        int fallback;
    };
    for (Case c : {Case{1, 4, false, 0}, Case{3, 4, true, 0}, Case{1, 4, true, 0}, Case{3, 2, false, 1}})
    {
        IntRect const area(-2, 4, 61, 50);
        auto in = randomImage(area, c.channels, c.bytes, 720u + unsigned(c.channels));
        auto expected = makeImage(area, c.channels, c.bytes);
        SigmaFilter2D cpu;
        configure(cpu, SigmaFilter2D::kPillBox, 7, c.circular, 0.08f, 2);
        cpu.computeMode = 0;
        ASSERT_TRUE(cpu.apply(*in, *expected, IntRect()));

        SigmaFilter2D gpu;
        configure(gpu, SigmaFilter2D::kPillBox, 7, c.circular, 0.08f, 2);
        GPImagePtr const deviceIn = device->uploadImage(in, kind);
        GPImagePtr const deviceOut = device->uploadImage(makeImage(area, c.channels, c.bytes), kind);
        ASSERT_TRUE(deviceIn && deviceOut);
        ASSERT_TRUE(gpu.setGPUImages(device, deviceIn, deviceOut, nullptr));
        debugLines.clear();
        QtMessageHandler const previous = qInstallMessageHandler(keepDebugLine);
        bool const done = gpu.filter();
        qInstallMessageHandler(previous);
        ASSERT_TRUE(done) << c.channels << " " << c.bytes;
        EXPECT_EQ(gpu.deviceFallback, c.fallback);
        ASSERT_EQ(debugLines.size(), 1);
        // The line names where the work was done: the 16-bit case falls back.
        EXPECT_TRUE(debugLines[0].startsWith(c.fallback ? "Noise suppression cpu " : "Noise suppression GPU "))
            << debugLines[0].toStdString();
        EXPECT_TRUE(debugLines[0].endsWith(" ms  [63 x 46]")) << debugLines[0].toStdString();
        BFImageBufferPtr const result = gpu.downloadImage(deviceOut);
        ASSERT_TRUE(result);
        EXPECT_LE(largestDifference(*result, toMat(*expected), area), 1e-5) << c.channels << " " << c.circular;
    }
}
