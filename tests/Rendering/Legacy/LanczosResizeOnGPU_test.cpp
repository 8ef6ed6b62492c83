// The resize on a compute device against the CPU resize of the same source.
// The device samples the CPU's window at the same 8192 points, but computes
// each sample itself and sums in another order: results
// agree to 1e-3 of full scale (plus one step for integer samples, whose
// intermediate the device keeps in the sample type).
#include "BFImageBufferMetaType.h"
#include "ConsoleLines.h"
#include "GPEngine.h"
#include "LanczosResizeOnGPU.h"
#include "OpenCLTestDevice.h"
#include "PipelineRunHelpers.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace
{

template <typename T>
BFImageBufferPtr pattern(IntRect const& area, int channels, float maxValue)
{
    // Four channels are colour and alpha.
    PixelOrganization const org(ColorModelRGB, channels == 4 ? 3 : channels, channels == 4);
    auto image = std::make_shared<BFImageBuffer>(org, area, int(sizeof(T)));
    image->maxValue = int(maxValue);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float const v = 0.5f + 0.25f * std::sin(0.05f * float(x) + float(c)) * std::cos(0.07f * float(y)) +
                                0.2f * std::sin(0.31f * float(x * (c + 1)) + 0.17f * float(y));
                *TypedSample<T>(*image, x, y, c) = T(v * maxValue);
            }
    return image;
}

BFImageBufferPtr onCPU(BFImageBufferPtr const& source, IntRect const& sourceArea, IntRect const& frame,
                       IntRect const& tile)
{
    return RunResizePipeline(source, sourceArea, frame, tile, 1, nullptr);
}

// Largest difference over the tile's pixels at least margin output pixels
// inside the frame.
template <typename T>
double interiorDifference(BFImageBuffer const& a, BFImageBuffer const& b, IntRect const& frame, int margin)
{
    double worst = 0.0;
    IntRect inner(frame.left + margin, frame.top + margin, frame.right - margin, frame.bottom - margin);
    inner.Intersect(a.area);
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x)
            for (int c = 0; c < a.organization.totalChannels; ++c)
                worst = std::max(worst, std::abs(double(*TypedSample<T>(a, x, y, c)) - double(*TypedSample<T>(b, x, y, c))));
    return worst;
}

// Largest difference between the device's tile of source and the CPU's tile
// of reference, which holds the same pixels (maybe at another origin).
template <typename T>
double deviceAgainstCPU(std::shared_ptr<GPDevice>& device, BFImageBufferPtr const& source, IntRect const& sourceArea,
                        BFImageBufferPtr const& reference, IntRect const& referenceArea, IntRect const& frame,
                        IntRect const& tile)
{
    BFImageBufferPtr gpu = LanczosResizeOnGPU(source, sourceArea, frame, tile, device);
    BFImageBufferPtr cpu = onCPU(reference, referenceArea, frame, tile);
    if (!gpu || !cpu || gpu->area != tile)
    {
        ADD_FAILURE() << (!gpu   ? "the device gave no tile"
                          : !cpu ? "the CPU gave no tile"
                                 : "the device's tile has another area");
        return HUGE_VAL;
    }
    return interiorDifference<T>(*gpu, *cpu, frame, 0);
}

class LanczosResizeOnGPUTest : public ::testing::Test
{
protected:
    // A device that gives no tile says why in the console log.
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "console log of the test:\n" << console.text().toStdString() << std::endl;
    }

    TemporaryHome home;
    ConsoleLines console;
};

TEST(LanczosGroupSize, WidestGroupWhoseStagingFitsBelowLocalMemory)
{
    // 4-channel float reduced by 4 (16 taps), 32 KiB of local memory, kernel
    // limit 1024: span 4n + 16 samples plus one of headroom, 16 bytes each.
    uint64_t staging = 0;
    EXPECT_EQ(LanczosGroupSize(1024, 32768, 4, 4, 0.0f, 4.0f, 1999.5f, 16, staging), 507u);
    EXPECT_EQ(staging, 32720u);
    EXPECT_EQ(LanczosGroupSize(1024, 64, 4, 4, 0.0f, 4.0f, 1999.5f, 16, staging), 0u);
}

TEST_F(LanczosResizeOnGPUTest, FloatTileWithAnOffsetOriginMatchesTheCPU)
{
    REQUIRE_OPENCL_DEVICE(device);
    // The same pixels with their area at (100, 50) and at (0, 0): the device
    // result must not depend on where the source's area starts.
    IntRect const zeroArea(0, 0, 640, 480);
    BFImageBufferPtr zero = pattern<float>(zeroArea, 3, 1.0f);
    IntRect const sourceArea(100, 50, 740, 530);
    BFImageBufferPtr source = std::make_shared<BFImageBuffer>(zero->organization, sourceArea, 4);
    source->maxValue = 1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*source, x + 100, y + 50, c) = *TypedSample<float>(*zero, x, y, c);
    IntRect const frame(0, 0, 320, 240);
    EXPECT_LT(deviceAgainstCPU<float>(device, source, sourceArea, zero, zeroArea, frame, frame), 1e-3);
}

TEST_F(LanczosResizeOnGPUTest, PartialTilesAndEnlargingMatchTheCPU)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const sourceArea(0, 0, 300, 250);
    BFImageBufferPtr source = pattern<float>(sourceArea, 4, 1.0f);
    IntRect const frame(0, 0, 600, 500);
    IntRect const tile(100, 200, 420, 440);
    EXPECT_LT(deviceAgainstCPU<float>(device, source, sourceArea, source, sourceArea, frame, tile), 1e-3);

    // A reduced tile inside the frame: the device filters only the source
    // columns its taps reach.
    IntRect const largeArea(0, 0, 1600, 1200);
    BFImageBufferPtr large = pattern<float>(largeArea, 3, 1.0f);
    IntRect const reduced(0, 0, 800, 600);
    EXPECT_LT(deviceAgainstCPU<float>(device, large, largeArea, large, largeArea, reduced, IntRect(300, 100, 700, 400)),
              1e-3);
}

TEST_F(LanczosResizeOnGPUTest, IntegerSamplesMatchTheCPUAndStayInRange)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const sourceArea(0, 0, 700, 500);
    IntRect const frame(0, 0, 300, 230);
    BFImageBufferPtr bytes = pattern<unsigned char>(sourceArea, 3, 255.0f);
    EXPECT_LE(deviceAgainstCPU<unsigned char>(device, bytes, sourceArea, bytes, sourceArea, frame, frame),
              1e-3 * 255 + 1);

    BFImageBufferPtr shorts = pattern<unsigned short>(sourceArea, 3, 32768.0f);
    // Hard edges ring; no result may pass the white level.
    for (int y = 0; y < 500; ++y)
        for (int x = 300; x < 310; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<unsigned short>(*shorts, x, y, c) = (x & 1) ? 32768 : 0;
    BFImageBufferPtr gpu16 = LanczosResizeOnGPU(shorts, sourceArea, frame, frame, device);
    ASSERT_NE(gpu16, nullptr);
    unsigned short highest = 0;
    for (int y = 0; y < 230; ++y)
        for (int x = 0; x < 300; ++x)
            for (int c = 0; c < 3; ++c)
                highest = std::max(highest, *TypedSample<unsigned short>(*gpu16, x, y, c));
    EXPECT_LE(highest, 32768);
    EXPECT_LE(interiorDifference<unsigned short>(*gpu16, *onCPU(shorts, sourceArea, frame, frame), frame, 0),
              1e-3 * 32768 + 1);
}

TEST_F(LanczosResizeOnGPUTest, SmallTilesStayOnTheCPU)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const sourceArea(0, 0, 1024, 1024);
    BFImageBufferPtr source = pattern<float>(sourceArea, 3, 1.0f);
    IntRect const frame(0, 0, 512, 512);
    EXPECT_EQ(LanczosResizeOnGPU(source, sourceArea, frame, IntRect(0, 0, 255, 257), device), nullptr);
    EXPECT_NE(LanczosResizeOnGPU(source, sourceArea, frame, IntRect(0, 0, 256, 256), device), nullptr);
}

TEST_F(LanczosResizeOnGPUTest, OnePassRunsWhenNoGroupFitsTheLocalMemory)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const sourceArea(0, 0, 640, 480);
    BFImageBufferPtr source = pattern<float>(sourceArea, 3, 1.0f);
    IntRect const frame(0, 0, 320, 240);
    std::shared_ptr<GPDeviceInfo> info = device->capabilities();
    uint64_t const local = info->localMemorySize;
    info->localMemorySize = 64;  // no staging span fits
    double const difference = deviceAgainstCPU<float>(device, source, sourceArea, source, sourceArea, frame, frame);
    info->localMemorySize = local;
    EXPECT_LT(difference, 1e-3);
}

TEST_F(LanczosResizeOnGPUTest, TheResizePipelineUsesAnEnabledDevice)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const sourceArea(0, 0, 640, 480);
    BFImageBufferPtr source = pattern<float>(sourceArea, 3, 1.0f);
    IntRect const frame(0, 0, 320, 240);
    BFImageBufferPtr cpu = onCPU(source, sourceArea, frame, frame);
    BFImageBufferPtr withDevice;
    {
        EnabledDevice const enabled(device);
        withDevice = onCPU(source, sourceArea, frame, frame);
    }
    ASSERT_TRUE(cpu && withDevice);
    EXPECT_GT(interiorDifference<float>(*withDevice, *cpu, frame, 4), 0.0);  // the device computed it
    EXPECT_LT(interiorDifference<float>(*withDevice, *cpu, frame, 0), 1e-3);
}

}  // namespace
