// The pedestal filter on the OpenCL device against its processor run in
// bilateral smoothing, which computes the same with shaper tables where the
// device evaluates the curve: the pedestal and the mask, with and without
// the local range and the input mask, with the 3 x 3 and 5 x 5 operators;
// flat and steep regions; the refusals; the Laplacian pedestal filter with
// its cascade of masks halved on the device.
#include "FilterTestImages.h"
#include "LaplacianPedestalFilter.h"
#include "OpenCLTestDevice.h"
#include "PedestalFilter.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace filtertest;

namespace
{
// Noisy code values over a vertical ramp, with a diagonal edge of 4 stops
// and a soft bump of half a stop.
BFImageBufferPtr scene(IntRect const& area)
{
    auto b = randomImage(area, 1, 4, 9);
    b->maxValue = 32767;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            float const bump = 500.0f * std::exp(-0.01f * float((x - 20) * (x - 20) + (y - 30) * (y - 30)));
            float const edge = x + y >= 60 ? 4000.0f : 0.0f;
            setSample(*b, x, y, 0, 14000.0f + 40.0f * float(y) + 250.0f * sampleAt(*b, x, y, 0) + bump + edge);
        }
    return b;
}

void configure(PedestalFilter& f, bool localRange, bool inputMask, int sobel)
{
    f.smoothingMode = 1;
    f.bilateralCircular = true;
    f.setBilateralSigma(1.2f);
    f.setSobelWindow(sobel);
    f.useLocalRange = localRange;
    f.useInputMask = inputMask;
    f.produceCascadeMask = true;
}

double worstRelative(BFImageBuffer const& a, BFImageBuffer const& b)
{
    double worst = 0;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
        {
            double const e = sampleAt(b, x, y, 0);
            worst = std::max(worst, std::fabs(sampleAt(a, x, y, 0) - e) / std::max(1.0, std::fabs(e)));
        }
    return worst;
}
} // namespace

TEST(PedestalFilterDevice, AgreesWithTheProcessorRun)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    IntRect const area(0, 0, 72, 50);
    auto in = scene(area);
    auto previous = randomImage(area, 1, 4, 10);
    struct Case
    {
        bool localRange, inputMask;
        int sobel;
    };
    for (Case const& c : {Case{false, false, 3}, Case{true, false, 3}, Case{true, true, 3}, Case{true, false, 5}})
    {
        SCOPED_TRACE(testing::Message() << "local range " << c.localRange << ", input mask " << c.inputMask
                                        << ", Sobel window " << c.sobel);
        auto hostOut = makeImage(area, 1, 4);
        PedestalFilter host;
        configure(host, c.localRange, c.inputMask, c.sobel);
        ASSERT_TRUE(host.setImages(in, hostOut, IntRect()) && host.setup());
        if (c.inputMask)
        {
            auto mask = makeImage(area, 1, 4);
            mask->CopyFrom(area, *previous);
            ASSERT_TRUE(host.setCascadeMask(mask));
        }
        ASSERT_TRUE(host.filter());
        ASSERT_TRUE(host.cascadeMask);

        PedestalFilter gpu;
        configure(gpu, c.localRange, c.inputMask, c.sobel);
        ASSERT_TRUE(gpu.setup());
        GPImagePtr const input = device->uploadImage(in, device->defaultBufferKind());
        GPImagePtr const output = device->uploadImage(makeImage(area, 1, 4), device->defaultBufferKind());
        GPImagePtr const mask = device->uploadImage(previous, device->defaultBufferKind());
        ASSERT_TRUE(gpu.setGPUImages(device, input, output, mask));
        ASSERT_TRUE(gpu.filter());
        BFImageBufferPtr const pedestal = gpu.downloadImage(output);
        BFImageBufferPtr const deviceMask = gpu.downloadImage(mask);
        ASSERT_TRUE(pedestal && deviceMask);
        EXPECT_LE(worstRelative(*pedestal, *hostOut), 1e-5);
        EXPECT_LE(largestDifference(*deviceMask, toMat(*host.cascadeMask), area), 2e-5);
    }
}

// A flat input has no gradient: mask 0, and a pedestal equal to the input
// (its smoothing changes nothing); a steep step gives mask 1 on its edge.
// Images the device path cannot take are refused with a log line.
TEST(PedestalFilterDevice, FlatAndSteepRegionsAndRefusals)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    IntRect const area(0, 0, 40, 30);
    auto flat = constantImage(area, 1, 4, 15000.0f);
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 30; x < area.right; ++x)
            setSample(*flat, x, y, 0, 30000.0f);
    PedestalFilter f;
    configure(f, false, false, 3);
    ASSERT_TRUE(f.setup());
    GPImagePtr const input = device->uploadImage(flat, device->defaultBufferKind());
    GPImagePtr const output = device->uploadImage(makeImage(area, 1, 4), device->defaultBufferKind());
    GPImagePtr const mask = device->uploadImage(makeImage(area, 1, 4), device->defaultBufferKind());
    ASSERT_TRUE(f.setGPUImages(device, input, output, mask));
    ASSERT_TRUE(f.filter());
    BFImageBufferPtr const pedestal = f.downloadImage(output);
    BFImageBufferPtr const m = f.downloadImage(mask);
    EXPECT_NEAR(sampleAt(*m, 10, 15, 0), 0.0f, 1e-6);
    EXPECT_NEAR(sampleAt(*pedestal, 10, 15, 0), 15000.0f, 0.01f);
    EXPECT_EQ(sampleAt(*m, 29, 15, 0), 1.0f);
    EXPECT_EQ(sampleAt(*pedestal, 29, 15, 0), 15000.0f);

    PedestalFilter unset;
    ASSERT_TRUE(unset.setGPUImages(device, input, output, mask));
    EXPECT_FALSE(unset.filter());
    GPImagePtr const three = device->uploadImage(makeImage(area, 3, 4), device->defaultBufferKind());
    ASSERT_TRUE(f.setGPUImages(device, three, output, mask));
    EXPECT_FALSE(f.filter());
    f.useInputMask = true;
    ASSERT_TRUE(f.setGPUImages(device, input, output, nullptr));
    EXPECT_FALSE(f.filter());
}

// Every level filtered on the device, each level's mask halved on the device
// into the next one's input mask: the reconstructed pedestal and the
// coarsest level's mask agree with the processor's run.
TEST(PedestalFilterDevice, LaplacianPedestalCascadesOnTheDevice)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    IntRect const area(0, 0, 90, 70);
    auto in = scene(area);
    auto setUp = [](LaplacianPedestalFilter& p) {
        configure(p.pedestalFilter, true, false, 3);
        p.cascadeMasks = true;
        p.setInterpolation(1, 5, 0.5f);
        return p.setLevelCount(3);
    };
    auto hostOut = makeImage(area, 1, 4);
    LaplacianPedestalFilter host;
    ASSERT_TRUE(setUp(host) && host.setImages(in, hostOut, IntRect()) && host.initialize() && host.decompose());
    BFImageBufferPtr const hostTopMask = host.pedestalFilter.cascadeMask;
    ASSERT_TRUE(hostTopMask && host.reconstruct());

    auto deviceOut = makeImage(area, 1, 4);
    LaplacianPedestalFilter gpu;
    ASSERT_TRUE(setUp(gpu) && gpu.uploadInputImage(in, deviceOut, 9) && gpu.initialize());
    ASSERT_TRUE(gpu.runsOnDevice());
    ASSERT_TRUE(gpu.decompose() && gpu.reconstruct());
    EXPECT_EQ(gpu.deviceFallback, 0);
    ASSERT_TRUE(gpu.downloadResult(deviceOut));
    EXPECT_LE(worstRelative(*deviceOut, *hostOut), 1e-5);
    BFImageBufferPtr const topMask = gpu.downloadImage(gpu.deviceAuxiliaryLevels[2]);
    ASSERT_TRUE(topMask);
    ASSERT_EQ(topMask->area, hostTopMask->area);
    EXPECT_LE(largestDifference(*topMask, toMat(*hostTopMask), topMask->area), 2e-5);
}
