// The bilateral filter against a brute-force reference, its kernel, its
// settings' edge cases, and its device pass against the processor pass.
#include "BilateralFilter2D.h"
#include "GPEngine.h"
#include "OpenCLTestDevice.h"
#include "FakeComputeDevice.h"
#include "TemporaryHome.h"
#include "Xfer_BilateralSI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

namespace
{

// Two channels also get the RGB model, which gives the one-channel test its two-channel partner.
// The area's right and bottom are exclusive, as the loops over it below show.
BFImageBufferPtr image(IntRect const& area, int channels, int bytes)
{
    return std::make_shared<BFImageBuffer>(
        PixelOrganization(channels == 1 ? ColorModelGray : ColorModelRGB, channels, false), area, bytes);
}

// Widens 16-bit samples without rescaling them, so level 48000 reads as 48000.0 and can index a
// variance table. A sample size other than 2 is read as float.
float sample(BFImageBuffer const& b, int x, int y, int c)
{
    return b.bytesPerSample == 2 ? float(*TypedSample<uint16_t>(b, x, y, c)) : *TypedSample<float>(b, x, y, c);
}

BFImageBufferPtr randomImage(IntRect const& area, int channels, int bytes, float scale, unsigned seed)
{
    auto b = image(area, channels, bytes);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // A step edge with noise, so that range weights matter.
                float const v = (x > (area.left + area.right) / 2 ? 0.7f : 0.2f) + 0.1f * value(random);
                // The cast drops the fraction and needs v * scale to fit 16 bits: with the scale
                // of 60000 used below the largest value is about 48000.
                if (bytes == 2)
                    *TypedSample<uint16_t>(*b, x, y, c) = uint16_t(v * scale);
                else
                    *TypedSample<float>(*b, x, y, c) = v * scale;
            }
    return b;
}

// Reflects about the edge sample without repeating it: with first = 3, u = 1 becomes 5, and with
// last = 42, u = 44 becomes 40. The final clamp catches a window so wide that the reflected
// coordinate leaves the image on the other side.
int mirrored(int u, int first, int last)
{
    if (u < first)
        u = 2 * first - u;
    if (u > last)
        u = 2 * last - u;
    return std::min(std::max(u, first), last);
}

// Every pixel the slow way: every window position, mirrored coordinates, the
// range weight read from the filter's own table.
float reference(BilateralFilter2D const& f, BFImageBuffer const& in, int x, int y, int c, float blend,
                float const* const variances[3], float S)
{
    // u stays the unfiltered centre for the final blend, while rho below is the estimate that
    // moves with each iteration.
    float u = sample(in, x, y, c);
    float V;
    if (f.noiseModel != 0)
    {
        // The variance table has one entry per 16-bit level, so a float centre is truncated and
        // clamped to find its entry. The level then replaces u, so the blend starts from the whole
        // number too: 12345.7 counts as 12345.
        int const level = std::min(std::max(int(u), 0), 65535);
        u = float(level);
        V = variances[c][level] * S;
    }
    else
    {
        // Twice the squared range sigma, the sigma being luma strength times the channel's
        // threshold. Strength 1 and threshold 0.08 give V = 0.0128, so a difference of 0.08 gives
        // z = 0.5.
        V = 2.0f * f.lumaStrength * f.lumaStrength * f.thresholds[c] * f.thresholds[c];
    }
    float rho = u;
    int const n = int(f.rangeTable.size());
    // Table steps per unit of z: z = 0 reads the first entry and z = rangeLimit the last.
    float const F = float(n - 1) / f.rangeLimit;
    int const w = f.kernelColumns;
    // Each iteration measures the range distance from the new rho but still averages the input
    // samples, not the previous result. With V = 0 the loop is skipped and rho remains u, which
    // avoids dividing by zero.
    for (int k = 0; k < f.iterations && V > 0.0f; ++k)
    {
        double sw = 0, sv = 0;
        for (int j = 0; j < w; ++j)
            for (int i = 0; i < w; ++i)
            {
                // Weights are stored row by row. Using w for both directions needs a square
                // kernel, which KernelSizes checks.
                float const g = f.kernelValues[size_t(j * w + i)];
                int const yy = mirrored(y + j - w / 2, in.area.top, in.area.bottom - 1);
                int const xx = mirrored(x + i - w / 2, in.area.left, in.area.right - 1);
                float const s = sample(in, xx, yy, c);
                float const z = (s - rho) * (s - rho) / V;
                // Past the limit the weight is zero instead of the last table entry. The min keeps
                // the index inside the table if z * F rounds up at the limit.
                float const h = z > f.rangeLimit ? 0.0f : f.rangeTable[size_t(std::min(int(z * F), n - 1))];
                sw += g * h;
                sv += double(g * h) * s;
            }
        // Dividing by the summed weights keeps the mean right although the range weights remove
        // part of the kernel's total.
        rho = float(sv / sw);
    }
    return u * (1.0f - blend) + rho * blend;
}

TEST(BilateralFilter2D, KernelSizes)
{
    struct Case
    {
        float sigma;
        bool circular;
        int side;
        int taps;
    };
    // A square kernel uses side * side taps. The circular one of side 5 keeps the offsets with i *
    // i + j * j <= 4, which are 1 + 4 + 4 + 4 = 13, and that of side 3 keeps the centre and its
    // four neighbours.
    Case const cases[] = {{0.3f, false, 3, 9}, {1.0f, false, 5, 25}, {1.2f, false, 7, 49},
                          {2.0f, false, 11, 121}, {1.0f, true, 5, 13}, {0.5f, true, 3, 5}};
    for (Case const& c : cases)
    {
        BilateralFilter2D f;
        ASSERT_TRUE(f.setBlurSigma(c.circular, c.sigma));
        EXPECT_EQ(f.kernelColumns, c.side) << c.sigma;
        EXPECT_EQ(f.kernelRows, c.side) << c.sigma;
        int nonzero = 0;
        float sum = 0.0f;
        for (float v : f.kernelValues)
        {
            // A circular kernel keeps its full square array with zeros in the corners, so taps are
            // counted by weight and not by array size.
            nonzero += v != 0.0f;
            sum += v;
        }
        EXPECT_EQ(nonzero, c.taps) << c.sigma << " " << c.circular;
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
    BilateralFilter2D f;
    f.setBlurSigma(false, 0.3f);
    // Sigma has a lower bound of 0.5: the 0.3 asked for is raised, which is why the first case
    // above still has a 3 x 3 kernel.
    EXPECT_EQ(f.blurSigma, 0.5f);
    f.setBlurSigma(false, 1.0f);
    // Index 12 = 2 * 5 + 2 is the centre of the 5 x 5 kernel. For sigma 1 one row sums to 1 + 2 *
    // (0.6065 + 0.1353) = 2.4837, and 1 / 2.4837^2 = 0.1621.
    EXPECT_NEAR(f.kernelValues[12], 0.1621f, 1e-4f);
}

TEST(BilateralFilter2D, MatchesABruteForceReference)
{
    std::vector<float> table(65536);
    for (int i = 0; i < 65536; ++i)
        table[size_t(i)] = 4.0f + float(i) * 0.01f;  // noise variance growing with the level
    float const* const variances[3] = {table.data(), table.data(), table.data()};
    struct Case
    {
        char const* what;
        int bytes;
        int model;
        int channels;
        int mode;
        float strength;
        int iterations;
        bool circular;
        float sigma;
    };
    Case const cases[] = {
        {"float, independent", 4, 0, 3, 0, 1.0f, 2, false, 1.0f},
        {"16-bit, independent", 2, 0, 3, 0, 1.0f, 1, true, 1.0f},
        {"float, half strength", 4, 0, 1, 0, 0.5f, 3, false, 0.6f},
        {"float, chroma only", 4, 0, 3, 2, 1.0f, 1, false, 1.2f},
        {"16-bit, noise variance", 2, 1, 3, 0, 1.0f, 2, false, 1.0f},
        {"float, noise variance", 4, 2, 1, 0, 1.0f, 1, true, 1.4f},
        {"no iterations", 4, 0, 3, 0, 1.0f, 0, false, 1.0f},
    };
    IntRect const area(3, 5, 43, 35);
    for (Case const& c : cases)
    {
        // The noise models look up variance by level, so their float images also span the 16-bit
        // range. A float image without a noise model stays near 0 to 1.
        float const scale = c.model == 0 ? (c.bytes == 2 ? 60000.0f : 1.0f) : 60000.0f;
        auto in = randomImage(area, c.channels, c.bytes, scale, 17);
        // The output is float even for 16-bit input. It is prefilled with -1, which no average of
        // these non-negative samples can give, so unwritten samples show.
        auto out = image(area, c.channels, 4);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int ch = 0; ch < c.channels; ++ch)
                    *TypedSample<float>(*out, x, y, ch) = -1.0f;
        BilateralFilter2D f;
        f.computeMode = 0;  // the processor pass only
        ASSERT_TRUE(f.setBlurSigma(c.circular, c.sigma));
        float const t = c.model == 0 ? 0.08f * scale : 0.0f;
        // The channels get different thresholds, for 16-bit input 4800, 7200 and 9600, so that a
        // mix-up of channels changes the result.
        f.setThresholds(t, t * 1.5f, t * 2.0f);
        f.setLumaStrength(1.0f);
        f.setStrength(c.strength);
        // The reference has one blend for all channels, so both strengths must be the same.
        f.setSecondaryStrength(c.strength);
        f.setChannelMode(c.mode);
        f.setNoiseModel(c.model);
        f.iterations = c.iterations;
        for (int k = 0; k < 3; ++k)
            f.varianceTables[k] = variances[k];
        // The empty processing area stands for the whole image. The edges are compared as well,
        // hence the check that a border pass is due.
        ASSERT_TRUE(f.setImages(in, out, IntRect()));
        EXPECT_TRUE(f.needsBorderPass);
        ASSERT_TRUE(f.filter()) << c.what;
        // The reference multiplies table variances by this factor, so its V is twice the variance
        // over the filter's own divisor.
        float const S = 2.0f / f.varianceDivisor;
        int const first = c.mode == 2 ? 1 : 0;
        double worst = 0.0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int ch = 0; ch < c.channels; ++ch)
                {
                    float const got = *TypedSample<float>(*out, x, y, ch);
                    if (ch < first)
                    {
                        ASSERT_EQ(got, -1.0f) << c.what;  // channels outside the mode are not written
                        continue;
                    }
                    float const want = reference(f, *in, x, y, ch, c.strength, variances, S);
                    // The error is taken relative to the scale: the bound of 1e-5 allows 0.6 of a
                    // level at 60000.
                    worst = std::max(worst, double(std::fabs(got - want)) / double(scale));
                }
        EXPECT_LT(worst, 1e-5) << c.what;
    }
}

TEST(BilateralFilter2D, OneFloatChannelGivesTheGeneralPassesPictureToTheBit)
{
    // A one-channel float image takes the four-pixel inner pass; the same
    // samples as both channels of a two-channel image take the general one.
    IntRect const area(2, 1, 45, 30);  // 43 wide: rows end in a remainder
    // At this scale the noise spans 3000 and the step is at least 12000, against a threshold of
    // 900, so range weights vary within each side as well as across the step.
    auto single = randomImage(area, 1, 4, 30000.0f, 5);
    auto pair = image(area, 2, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int ch = 0; ch < 2; ++ch)
                *TypedSample<float>(*pair, x, y, ch) = *TypedSample<float>(*single, x, y, 0);
    for (int iterations : {1, 3})
    {
        BFImageBufferPtr results[2];
        int const channels[2] = {1, 2};
        for (int k = 0; k < 2; ++k)
        {
            results[k] = image(area, channels[k], 4);
            BilateralFilter2D f;
            f.computeMode = 0;
            ASSERT_TRUE(f.setBlurSigma(false, 1.2f));
            f.setThresholds(900.0f, 900.0f, 900.0f);
            f.setNoiseModel(0);
            f.setStrength(0.8f);
            f.setSecondaryStrength(0.8f);
            f.iterations = iterations;
            ASSERT_TRUE(f.setImages(k == 0 ? single : pair, results[k], IntRect()));
            ASSERT_TRUE(f.filter());
        }
        // Equality alone would also hold if both passes copied their input. More than half of the
        // 43 * 29 = 1247 pixels must therefore differ from it.
        int moved = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                float const got = *TypedSample<float>(*results[0], x, y, 0);
                ASSERT_EQ(got, *TypedSample<float>(*results[1], x, y, 0)) << x << "," << y;
                ASSERT_EQ(got, *TypedSample<float>(*results[1], x, y, 1)) << x << "," << y;
                moved += got != *TypedSample<float>(*single, x, y, 0);
            }
        EXPECT_GT(moved, area.Width() * area.Height() / 2);
    }
}

TEST(BilateralFilter2D, SettingsEdgeCases)
{
    IntRect const area(0, 0, 20, 20);
    auto in = randomImage(area, 3, 4, 1.0f, 4);
    auto out = image(area, 3, 4);
    // Returns what setImages returns. The cases change settings after this call, and filter() must
    // honour those later values.
    auto setUp = [&](BilateralFilter2D& f) {
        f.computeMode = 0;
        f.setBlurSigma(false, 1.0f);
        f.setThresholds(0.1f, 0.1f, 0.1f);
        f.setNoiseModel(0);
        return f.setImages(in, out, IntRect());
    };
    {
        // Strength 0 gives the input back.
        BilateralFilter2D f;
        ASSERT_TRUE(setUp(f));
        f.setStrength(0.0f);
        ASSERT_TRUE(f.filter());
        EXPECT_EQ(*TypedSample<float>(*out, 7, 9, 1), *TypedSample<float>(*in, 7, 9, 1));
    }
    {
        // No range variance: the channel keeps its input instead of 0 / 0.
        BilateralFilter2D f;
        ASSERT_TRUE(setUp(f));
        f.setThresholds(0.0f, 0.1f, 0.1f);
        ASSERT_TRUE(f.filter());
        // The corner's window reaches past the image and the window at (10, 10) does not, so the
        // two checks look at an edge pixel and an inner one.
        EXPECT_EQ(*TypedSample<float>(*out, 0, 0, 0), *TypedSample<float>(*in, 0, 0, 0));
        EXPECT_FALSE(std::isnan(*TypedSample<float>(*out, 10, 10, 0)));
    }
    {
        // The noise-variance model, the default, needs its tables.
        BilateralFilter2D f;
        EXPECT_EQ(f.noiseModel, 1);
        ASSERT_TRUE(setUp(f));
        f.setNoiseModel(1);
        EXPECT_FALSE(f.filter());
        f.setNoiseModel(3);
        EXPECT_FALSE(f.filter());
    }
    {
        // Channel mode 2 needs three colour channels.
        BilateralFilter2D f;
        auto grey = randomImage(area, 1, 4, 1.0f, 5);
        auto greyOut = image(area, 1, 4);
        f.computeMode = 0;
        f.setBlurSigma(false, 1.0f);
        ASSERT_TRUE(f.setImages(grey, greyOut, IntRect()));
        f.setChannelMode(2);
        EXPECT_FALSE(f.filter());
    }
    {
        // Areas: an output outside the input is refused; an inner processing
        // area runs the main pass only.
        BilateralFilter2D f;
        f.setBlurSigma(false, 1.0f);
        EXPECT_FALSE(f.setImages(in, image(IntRect(-1, 0, 5, 5), 3, 4), IntRect()));
        // The 5 x 5 kernel reaches 2 samples out, so windows for 4 to 11 read 2 to 13, inside the
        // 20 x 20 input. Nothing needs mirroring.
        ASSERT_TRUE(f.setImages(in, out, IntRect(4, 4, 12, 12)));
        EXPECT_FALSE(f.needsBorderPass);
        EXPECT_EQ(f.innerArea, IntRect(4, 4, 12, 12));
        BilateralFilter2D none;
        // Without images the processor pass reports failure.
        EXPECT_FALSE(none.filterOnCPU());
    }
}

TEST(BilateralFilter2D, DevicePassAgreesWithTheProcessorPass)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(2, 1, 70, 53);
    auto in = randomImage(area, 1, 4, 1.0f, 8);
    auto onDevice = image(area, 1, 4);
    auto onProcessor = image(area, 1, 4);
    EnabledDevice enabled(device);
    // A device the filter holds is not used: every launch asks the engine.
    auto held = std::make_shared<FakeComputeDevice>(QStringLiteral("Held"), 256);
    for (bool circular : {false, true})
    {
        BilateralFilter2D d;
        d.setBlurSigma(circular, 1.2f);  // 7 x 7
        d.setThresholds(0.08f, 0.08f, 0.08f);
        d.setNoiseModel(0);
        d.iterations = 2;
        d.device = held;
        ASSERT_TRUE(d.setImages(in, onDevice, IntRect()));
        ASSERT_TRUE(d.filter());
        // filter() also succeeds when it falls back to the processor, so without this check the
        // comparison below could set the processor pass against itself.
        EXPECT_EQ(d.deviceFallback, 0) << "the device pass ran";
        EXPECT_EQ(held->launches, 0);

        BilateralFilter2D c;
        c.computeMode = 0;
        c.setBlurSigma(circular, 1.2f);
        c.setThresholds(0.08f, 0.08f, 0.08f);
        c.setNoiseModel(0);
        c.iterations = 2;
        ASSERT_TRUE(c.setImages(in, onProcessor, IntRect()));
        ASSERT_TRUE(c.filter());
        float worst = 0.0f;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                worst = std::max(worst, std::fabs(*TypedSample<float>(*onDevice, x, y, 0) -
                                                  *TypedSample<float>(*onProcessor, x, y, 0)));
        EXPECT_LT(worst, 1e-3f) << circular;  // the range table's quantisation
    }

    // Windows past the kernel's tile, several channels or half strength run
    // on the processor.
    struct Decline
    {
        float sigma;
        int channels;
        float strength;
    };
    // Each case departs from what the device takes in one property: an 11 x 11 kernel, three
    // channels, or strength 0.5. filter() must still succeed.
    for (Decline const& c : {Decline{2.0f, 1, 1.0f}, Decline{1.0f, 3, 1.0f}, Decline{1.0f, 1, 0.5f}})
    {
        BilateralFilter2D f;
        f.setBlurSigma(false, c.sigma);
        f.setThresholds(0.08f, 0.08f, 0.08f);
        f.setNoiseModel(0);
        f.setStrength(c.strength);
        ASSERT_TRUE(f.setImages(randomImage(area, c.channels, 4, 1.0f, 9), image(area, c.channels, 4), IntRect()));
        ASSERT_TRUE(f.filter());
        EXPECT_EQ(f.deviceFallback, 1) << c.sigma << " " << c.channels;
    }
}

TEST(BilateralFilter2D, DeviceWorkGroupsFitTheDevicesLimits)
{
    // Square groups of at most 16 x 16 (the local tile's limit is 32 x 32),
    // halved until the device's per-kernel limit admits them.
    std::pair<uint64_t, unsigned long> const cases[] = {{4096, 16}, {256, 16}, {255, 8}, {64, 8},
                                                        {63, 4},    {16, 4},   {1, 1},    {0, 0}};
    // The side is the largest power of two up to 16 whose square fits the limit: 255 is one short
    // of 16 * 16 = 256 and gives 8, and 63 gives 4. A limit of 0 gives 0, meaning no group is
    // possible.
    for (auto const& c : cases)
        EXPECT_EQ(Xfer_BilateralSI::groupSideFor(c.first), c.second) << c.first;
    // The tile of (32 + 6)^2 samples and 49 weights in work-group memory.
    EXPECT_EQ(Xfer_BilateralSI::kLocalBytes, 4u * (38 * 38 + 49));
    EXPECT_TRUE(Xfer_BilateralSI::fitsLocalMemory(32768));
    // The need is 4 * (1444 + 49) = 5972 bytes, and a device with exactly that much still fits.
    EXPECT_TRUE(Xfer_BilateralSI::fitsLocalMemory(4 * (38 * 38 + 49)));
    EXPECT_FALSE(Xfer_BilateralSI::fitsLocalMemory(4096));

    // A device short of work-group memory, or whose kernels take no group,
    // is not asked for images at all; one with room is (its launch then
    // fails, as a fake's does). The processor pass runs in every case.
    class CountingDevice : public FakeComputeDevice
    {
    public:
        using FakeComputeDevice::FakeComputeDevice;
        // Counting the call shows that the filter got past its limit checks. The null image then
        // makes the device pass fail, so the filter falls back.
        GPImagePtr uploadImage(BFImageBufferPtr, int) override
        {
            ++imageRequests;
            return nullptr;
        }
        int imageRequests = 0;
    };
    TemporaryHome home;
    IntRect const area(0, 0, 40, 30);
    // The devices stay alive together: the operations know devices by address.
    std::vector<std::shared_ptr<CountingDevice>> devices;
    // Pairs of group limit and local memory size: too little memory, no group, and enough of both.
    for (auto const& limits : {std::pair<uint64_t, uint64_t>{256, 4096}, {0, 65536}, {256, 65536}})
    {
        auto fake = std::make_shared<CountingDevice>(QStringLiteral("Small"), limits.first);
        devices.push_back(fake);
        fake->info().localMemorySize = limits.second;
        BilateralFilter2D f;
        f.setBlurSigma(false, 1.0f);
        f.setThresholds(0.08f, 0.08f, 0.08f);
        f.setNoiseModel(0);
        EnabledDevice enabled(fake);
        ASSERT_TRUE(f.setImages(randomImage(area, 1, 4, 1.0f, 4), image(area, 1, 4), IntRect()));
        ASSERT_TRUE(f.filter());
        EXPECT_EQ(f.deviceFallback, 1) << limits.first;
        EXPECT_EQ(fake->launches, 0) << limits.first;
        // Only the last pair makes the right side true. The 4096 here just separates the small
        // memory size from the large one; the real need is 5972 bytes.
        EXPECT_EQ(fake->imageRequests > 0, limits.first > 0 && limits.second > 4096) << limits.first;
    }
}

}  // namespace
