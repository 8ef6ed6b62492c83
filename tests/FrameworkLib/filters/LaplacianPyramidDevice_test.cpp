// The Laplacian pyramid on the OpenCL device: every level and the result
// against the processor's pyramid, the device copies and clamps, the scratch
// image of the decimation, the scale of the levels, the run that continues on
// the processor when the device fails, and the kernels built once per device.
#include "LaplacianPyramid.h"

#include "EasyTransfer.h"
#include "LaplacianPyramid.cl"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"
#include "Xfer_Pyramid_Interpolate_and_Add.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
BFImageBufferPtr makeImage(IntRect area, int channels, int bytes)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(channels == 1 ? ColorModelGray : ColorModelRGB, channels,
                                                             false),
                                           area, bytes, false);
}

float& at(BFImageBuffer const& b, int x, int y, int c)
{
    return *TypedSample<float>(b, x, y, c);
}

BFImageBufferPtr randomImage(IntRect area, int channels, unsigned seed, float scale = 1.0f)
{
    auto b = makeImage(area, channels, 4);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, scale);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                at(*b, x, y, c) = u(rng);
    return b;
}

// A one-row float image holding the values.
BFImageBufferPtr rowOf(std::vector<float> const& values)
{
    auto b = makeImage(IntRect(0, 0, int(values.size()), 1), 1, 4);
    for (size_t i = 0; i < values.size(); ++i)
        at(*b, int(i), 0, 0) = values[i];
    return b;
}

float largestDifference(BFImageBuffer const& a, BFImageBuffer const& b, IntRect area, int channels, float scale = 1)
{
    float worst = 0.0f;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                worst = std::max(worst, std::fabs(at(a, x, y, c) * scale - at(b, x, y, c)));
    return worst;
}

} // namespace

// Each level of the decomposition, and the reconstruction, against the
// processor's bicubic pyramid; at odd, even, one-pixel and offset sizes, one
// and three channels, every psf length, with and without the level filter
// (the base filter copies device images), and in the Lanczos mode, which the
// device runs with the Gaussian and the bicubic expansion all the same.
TEST(LaplacianPyramidDevice, LevelsAndResultAgreeWithTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    struct Case
    {
        IntRect area;
        int channels, levels, taps;
        bool filtered;
        int deviceMode;
    };
    Case const cases[] = {
        {IntRect(0, 0, 5, 3), 1, 2, 5, true, 1},      {IntRect(0, 0, 6, 6), 3, 3, 3, false, 1},
        {IntRect(0, 0, 7, 7), 3, 3, 7, true, 1},      {IntRect(0, 0, 1, 1), 1, 3, 5, true, 1},
        {IntRect(0, 0, 2, 1), 3, 2, 5, false, 1},     {IntRect(3, 5, 14, 16), 3, 4, 5, true, 1},
        {IntRect(0, 0, 101, 67), 3, 4, 5, true, 2}, {IntRect(0, 0, 300, 200), 1, 3, 7, false, 1},
        {IntRect(0, 0, 9, 5), 3, 1, 5, true, 1}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.area.Width() << " x " << c.area.Height() << " at " << c.area.left << ", "
                                        << c.area.top << ", " << c.channels << " channels, " << c.taps << " taps");
        auto in = randomImage(c.area, c.channels, 7u + unsigned(c.area.Width()));
        auto hostOut = makeImage(c.area, c.channels, 4);
        auto deviceOut = makeImage(c.area, c.channels, 4);

        LaplacianPyramid host;
        host.filterOnDecompose = c.filtered;
        ASSERT_TRUE(host.setInterpolation(1, c.taps, c.taps == 7 ? 1.2f : 0.5f));
        ASSERT_TRUE(host.setLevelCount(c.levels) && host.setImages(in, hostOut, IntRect()) && host.initialize());
        ASSERT_TRUE(host.decompose());

        LaplacianPyramid gpu;
        gpu.filterOnDecompose = c.filtered;
        ASSERT_TRUE(gpu.setInterpolation(c.deviceMode, c.taps, c.taps == 7 ? 1.2f : 0.5f));
        ASSERT_TRUE(gpu.setLevelCount(c.levels) && gpu.uploadInputImage(in, deviceOut, 9) && gpu.initialize());
        ASSERT_TRUE(gpu.runsOnDevice());
        ASSERT_EQ(gpu.deviceLevels.size(), size_t(c.levels));
        EXPECT_EQ(gpu.deviceAuxiliaryLevels.size(), size_t(c.levels));
        ASSERT_TRUE(gpu.decompose());
        for (int i = 0; i < c.levels; ++i)
        {
            BFImageBufferPtr const level = gpu.downloadImage(gpu.deviceLevels[size_t(i)]);
            ASSERT_TRUE(level) << "level " << i;
            ASSERT_EQ(level->area, host.levelAreas[size_t(i)]);
            EXPECT_LE(largestDifference(*host.levels[size_t(i)], *level, level->area, c.channels), 1e-5f)
                << "level " << i;
        }
        ASSERT_TRUE(host.reconstruct());
        ASSERT_TRUE(gpu.reconstruct());
        ASSERT_TRUE(gpu.downloadResult(deviceOut));
        EXPECT_EQ(gpu.deviceFallback, 0);
        EXPECT_LE(largestDifference(*hostOut, *deviceOut, c.area, c.channels), 1e-5f);
        EXPECT_LE(largestDifference(*in, *deviceOut, c.area, c.channels), 1e-5f);
        // A second pair on the same levels.
        ASSERT_TRUE(gpu.decompose() && gpu.reconstruct() && gpu.downloadResult(deviceOut));
        EXPECT_LE(largestDifference(*in, *deviceOut, c.area, c.channels), 1e-5f);
    }
}

// The device copy does not scale: a 16-bit destination takes the samples as
// they are (negatives and NaN 0, above 65535 65535, the rest truncated), a
// float one unchanged. The clamp takes the image's own maximum and leaves
// NaN alone. Sources that are not float, or do not cover the destination,
// are refused.
TEST(LaplacianPyramidDevice, CopiesAndClampsKeepTheDeviceScale)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    LaplacianPyramid p;
    ASSERT_TRUE(p.setDevice(9));
    float const nan = std::numeric_limits<float>::quiet_NaN();
    auto upload = [&](BFImageBufferPtr host, int bytes, float maximum) {
        imgDesc const format = imgDesc::fillDesc(host->area.top, host->area.left, host->Width(), host->Height(),
                                                 bytes == 2 ? gpUShort : gpFloat, gpJustChanels, 1, maximum);
        GPImagePtr image = p.createGPUImage(format);
        if (image && bytes == 4)
            p.uploadImage(host, image);
        return image;
    };

    std::vector<float> const values = {-3.5f, 0.9f, 1234.9f, 65535.7f, 70000.0f, nan, -1.0f, 300.7f};
    std::vector<int> const shorts = {0, 0, 1234, 65535, 65535, 0, 0, 300};
    GPImagePtr const source = upload(rowOf(values), 4, 65535.0f);
    GPImagePtr const toShort = upload(rowOf(values), 2, 65535.0f);
    ASSERT_TRUE(source && toShort);
    ASSERT_TRUE(p.copy_an_image_device(source, toShort));
    BFImageBufferPtr const copied = p.downloadImage(toShort);
    ASSERT_TRUE(copied);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(*TypedSample<uint16_t>(*copied, int(i), 0, 0), shorts[i]) << values[i];

    GPImagePtr const floats = upload(rowOf({0, 0}), 4, 1.0f);
    GPImagePtr const pair = upload(rowOf({-2.5f, 1.7f}), 4, 1.0f);
    ASSERT_TRUE(p.copy_an_image_device(pair, floats));
    BFImageBufferPtr const same = p.downloadImage(floats);
    EXPECT_EQ(at(*same, 0, 0, 0), -2.5f);
    EXPECT_EQ(at(*same, 1, 0, 0), 1.7f);

    struct Clamp
    {
        float maximum;
        std::vector<float> in, out;
    };
    for (Clamp const& c : {Clamp{65535.0f, {-5.0f, 70000.0f, 12.5f, nan}, {0.0f, 65535.0f, 12.5f, nan}},
                           Clamp{1.0f, {-0.2f, 1.5f, 1.2f, 0.25f}, {0.0f, 1.0f, 1.0f, 0.25f}}})
    {
        GPImagePtr const image = upload(rowOf(c.in), 4, c.maximum);
        ASSERT_TRUE(p.do_bounds_check_device(image));
        BFImageBufferPtr const clamped = p.downloadImage(image);
        for (size_t i = 0; i < c.in.size(); ++i)
        {
            float const v = at(*clamped, int(i), 0, 0);
            if (std::isnan(c.out[i]))
                EXPECT_TRUE(std::isnan(v));
            else
                EXPECT_EQ(v, c.out[i]) << c.in[i];
        }
    }

    EXPECT_FALSE(p.copy_an_image_device(toShort, floats));       // a 16-bit source
    EXPECT_FALSE(p.copy_an_image_device(pair, source));          // the source does not cover it
    EXPECT_FALSE(p.do_bounds_check_device(toShort));
    EXPECT_FALSE(p.copy_an_image_device(nullptr, floats));
}

// The decimation's intermediate is a header over the scratch image made at
// initialize (no device memory per level): a 5 x 3 level gives a 3 x 3
// intermediate and a 3 x 2 level 1. Taps past the psf's length keep the
// record's earlier values. Without the scratch, or off the device, the step
// reports false and launches nothing.
TEST(LaplacianPyramidDevice, DecimationUsesTheScratchAndFailsWithoutIt)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    auto in = randomImage(IntRect(0, 0, 5, 3), 3, 5);
    auto out = makeImage(in->area, 3, 4);
    LaplacianPyramid p;
    p.filterOnDecompose = false;
    ASSERT_TRUE(p.setInterpolation(1, 3, 0.5f));
    ASSERT_TRUE(p.setLevelCount(2) && p.uploadInputImage(in, out, 9) && p.initialize());
    ASSERT_TRUE(p.deviceDecimationScratch);
    EXPECT_EQ(p.deviceDecimationScratch->area(), IntRect(0, 0, 3, 3));

    Pyramid_Decimator_struct& record = EasyTransfer<Pyramid_Decimator_struct>::record();
    record.psf_3 = record.psf_4 = record.psf_5 = record.psf_6 = 42.0f;
    ASSERT_TRUE(p.copy_an_image_device(p.gpuInImg, p.deviceLevels[0]));
    ASSERT_TRUE(p.decimate_level_device(0));
    EXPECT_EQ(record.length, 3);
    EXPECT_EQ(record.psf_3, 42.0f);
    EXPECT_EQ(record.psf_6, 42.0f);
    ASSERT_TRUE(p.deviceDecimationImage);
    EXPECT_EQ(p.deviceDecimationImage->area(), IntRect(0, 0, 3, 3));
    EXPECT_EQ(p.deviceDecimationImage->buffer(), p.deviceDecimationScratch->buffer());
    EXPECT_EQ(p.deviceLevels[1]->area(), IntRect(0, 0, 3, 2));
    GPImagePtr const view = p.createDeviceLevelView(1);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->area(), IntRect(0, 0, 3, 2));
    EXPECT_EQ(view->buffer(), p.deviceDecimationScratch->buffer());

    // Level 1 against the separable psf on the processor, columns 0 1 2 1 0.
    BFImageBufferPtr const level1 = p.downloadImage(p.deviceLevels[1]);
    auto const* psf = static_cast<float const*>(p.gaussianPsf->Values(0));
    auto mirror = [](int t, int last) { return t < 0 ? -t : (t > last ? 2 * last - t : t); };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            double sum = 0;
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    sum += psf[r] * psf[k] * at(*in, mirror(2 * x - 1 + k, 4), mirror(2 * y - 1 + r, 2), 1);
            EXPECT_NEAR(at(*level1, x, y, 1), sum, 2e-6) << x << ", " << y;
        }

    GPImagePtr const level0 = p.deviceLevels[0];
    GPImagePtr const level1Image = p.deviceLevels[1];
    p.releaseDeviceLevels();
    EXPECT_FALSE(p.convolve_and_subsample_device(0, level0, level1Image));
    EXPECT_FALSE(p.deviceDecimationImage);
    EXPECT_FALSE(p.decimate_level_device(0));

    LaplacianPyramid onHost;
    EXPECT_FALSE(onHost.convolve_and_subsample_device(0, level0, level1Image));
}

// The levels carry the device input's scale: float samples of 16-bit scale
// (maximum 32768) give the processor's levels of the same 16-bit input times
// 32768, and the result is clamped to [0, 32768]. The images are already on
// the device and the result stays there, finishing in the input as well.
TEST(LaplacianPyramidDevice, LevelsCarryTheDeviceInputsScale)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    IntRect const area(0, 0, 41, 30);
    auto in16 = makeImage(area, 3, 2);
    auto inScaled = makeImage(area, 3, 4);
    inScaled->maxValue = 32768;
    std::mt19937 rng(3);
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                auto const v = uint16_t(rng() % 32769u);
                *TypedSample<uint16_t>(*in16, x, y, c) = v;
                at(*inScaled, x, y, c) = float(v);
            }
    auto hostOut = makeImage(area, 3, 4);
    BFImageBufferPtr deviceOut = makeImage(area, 3, 4);
    deviceOut->maxValue = 32768;

    LaplacianPyramid host;
    host.filterOnDecompose = false;
    ASSERT_TRUE(host.setLevelCount(3) && host.setImages(in16, hostOut, IntRect()) && host.initialize());
    ASSERT_TRUE(host.decompose());
    EXPECT_EQ(host.levelWhiteValue(), 1.0f);

    LaplacianPyramid gpu;
    gpu.filterOnDecompose = false;
    gpu.finishAfterReconstruct = true;
    GPImagePtr const input = device->uploadImage(inScaled, device->defaultBufferKind());
    GPImagePtr const output = device->uploadImage(deviceOut, device->defaultBufferKind());
    ASSERT_TRUE(gpu.setLevelCount(3) && gpu.setGPUImages(device, input, output, nullptr) && gpu.initialize());
    ASSERT_TRUE(gpu.decompose());
    EXPECT_EQ(gpu.levelWhiteValue(), 32768.0f);
    for (int i = 0; i < 3; ++i)
    {
        BFImageBufferPtr const level = gpu.downloadImage(gpu.deviceLevels[size_t(i)]);
        EXPECT_LE(largestDifference(*host.levels[size_t(i)], *level, level->area, 3, 32768.0f), 32768.0f * 1e-5f)
            << "level " << i;
    }
    ASSERT_TRUE(gpu.reconstruct());
    deviceOut = gpu.downloadImage(output);
    ASSERT_TRUE(deviceOut);
    float largest = 0.0f;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, at(*deviceOut, x, y, c));
    EXPECT_LE(largest, 32768.0f);
    EXPECT_LE(largestDifference(*inScaled, *deviceOut, area, 3), 32768.0f * 1e-5f);
    BFImageBufferPtr const finished = gpu.downloadImage(input);
    ASSERT_TRUE(finished);
    EXPECT_EQ(largestDifference(*deviceOut, *finished, area, 3), 0.0f);
}

// When the device stops running kernels, a decomposition or a
// reconstruction starts again on the processor from the device input, and
// the processor's result reaches the device output (and, when finishing, the
// device input); deviceFallback tells.
TEST(LaplacianPyramidDevice, AFailedDeviceRunStartsAgainOnTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    IntRect const area(2, 1, 60, 45);
    auto in = randomImage(area, 3, 21);
    auto expected = makeImage(area, 3, 4);
    LaplacianPyramid host;
    ASSERT_TRUE(host.setLevelCount(3) && host.setImages(in, expected, IntRect()) && host.initialize() &&
                host.decompose() && host.reconstruct());

    for (bool duringReconstruction : {false, true})
    {
        SCOPED_TRACE(duringReconstruction ? "reconstruction" : "decomposition");
        auto out = makeImage(area, 3, 4);
        LaplacianPyramid gpu;
        gpu.finishAfterReconstruct = true;
        ASSERT_TRUE(gpu.setLevelCount(3) && gpu.uploadInputImage(in, out, 9) && gpu.initialize());
        if (duringReconstruction)
        {
            ASSERT_TRUE(gpu.decompose());
        }
        device->enabled = false;
        if (!duringReconstruction)
        {
            ASSERT_TRUE(gpu.decompose());
            EXPECT_FALSE(gpu.runsOnDevice());
        }
        ASSERT_TRUE(gpu.reconstruct());
        device->enabled = true;
        EXPECT_EQ(gpu.deviceFallback, 1);
        EXPECT_EQ(gpu.state, 5);
        ASSERT_TRUE(gpu.downloadResult(out));
        EXPECT_LE(largestDifference(*expected, *out, area, 3), 1e-6f);
        BFImageBufferPtr const finished = gpu.downloadImage(gpu.gpuInImg);
        ASSERT_TRUE(finished);
        EXPECT_LE(largestDifference(*expected, *finished, area, 3), 1e-6f);
    }
}

// Pyramids entering device mode together build the kernels once per device:
// afterwards every engine device has its answer and every operation its kernel.
TEST(LaplacianPyramidDevice, KernelsAreBuiltOncePerDevice)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    auto in = randomImage(IntRect(0, 0, 16, 16), 1, 2);
    std::vector<BFImageBufferPtr> outs;
    for (int i = 0; i < 4; ++i)
        outs.push_back(makeImage(in->area, 1, 4));
    std::vector<std::thread> threads;
    std::vector<int> uploaded(outs.size(), 0);
    for (size_t i = 0; i < outs.size(); ++i)
        threads.emplace_back([&, i] {
            LaplacianPyramid p;
            uploaded[i] = p.uploadInputImage(in, outs[i], 9) ? 1 : 0;
        });
    for (std::thread& t : threads)
        t.join();
    for (int u : uploaded)
        EXPECT_EQ(u, 1);
    int const devices = GPEngine::instance()->allDevices().size();
    EXPECT_EQ(LaplacianPyramid::devicesWithKernels(), devices);
    LaplacianPyramid again;
    ASSERT_TRUE(again.uploadInputImage(in, outs[0], 9));
    EXPECT_EQ(LaplacianPyramid::devicesWithKernels(), devices);
    Xfer_Pyramid_Interpolate_and_Add add;
    EXPECT_TRUE(add.operation(add.operationKey())->kernelForDevice(device.get()));
}
