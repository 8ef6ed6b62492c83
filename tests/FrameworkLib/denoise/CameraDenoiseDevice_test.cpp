// The camera denoise's kernels on the OpenCL device: the argument records as
// the device compiler lays them out, and the conversions against the
// processor's on a real picture.
#include "CameraDenoise.h"
#include "CameraDenoise.cl"
#include "NoisyCameraPicture.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include "ColorManager.h"
#include "GPDevice.h"
#include "GPImage.h"

#include <cmath>
#include <cstddef>
#include <functional>

// The host's sizes and offsets are checked twice: against fixed numbers, which catches a change
// made alike on both sides, and against what the device compiler reports. The order of the entries
// has to match the order in which the kernel CDN_RecordLayout writes them.
TEST(CameraDenoiseDevice, DeviceCompilerSeesTheHostRecordLayouts)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    std::vector<int> const expected = {
        int(sizeof(CDN_Blank_struct)),
        int(sizeof(CDN_CameraTo_struct)),
        int(offsetof(CDN_CameraTo_struct, minValue)),
        int(sizeof(CDN_ToCamera_struct)),
        int(offsetof(CDN_ToCamera_struct, minValue)),
        int(sizeof(CDN_BlueNoise_struct)),
        int(sizeof(CDN_DMZ_LCC_struct)),
        int(offsetof(CDN_DMZ_LCC_struct, varScaler)),
        int(offsetof(CDN_DMZ_LCC_struct, useZones)),
        int(sizeof(CDN_NoiseSmoothing_struct)),
        int(sizeof(CDN_HotPixelFix_struct)),
        int(offsetof(CDN_HotPixelFix_struct, zeroPixelThreshold)),
    };
    // The sizes and offsets the records are defined with.
    EXPECT_EQ(expected, (std::vector<int>{8, 60, 52, 48, 40, 24, 84, 64, 80, 40, 56, 36}));
    EXPECT_EQ(probeDeviceLayout(device, QStringLiteral(":kernels/CameraDenoise.cl"), QStringLiteral("CDN_RecordLayout"),
                                int(expected.size())),
              expected);
}

namespace {

BFImageBufferPtr copyOf(BFImageBuffer const& image)
{
    auto copy = std::make_shared<BFImageBuffer>(image.organization, image.area, image.bytesPerSample, false);
    copy->maxValue = image.maxValue;
    copy->CopyFrom(image.area, image);
    return copy;
}

// A denoiser working on a device image of a copy of host (a device image
// may share its host buffer's memory).
struct OnDevice
{
    // The source member is declared before the denoiser, so it is filled first and destroyed last,
    // which keeps the memory alive for a device image that shares it.
    OnDevice(std::shared_ptr<GPDevice> const& d, BFImageBufferPtr const& host) : source(copyOf(*host))
    {
        denoise.deviceMode = true;
        denoise.device = d;
        denoise.gpuInImg = d->uploadImage(source, d->defaultBufferKind());
    }
    // The conversions leave their result in gpuInImg, so this can be called after any of them to
    // see the current state.
    BFImageBufferPtr result() { return denoise.downloadImage(denoise.gpuInImg); }
    BFImageBufferPtr source;
    CameraDenoise denoise;
};

}  // namespace

// Runs the same steps on the processor and on the device from the same input, and bounds the
// largest difference of any sample. The tolerance belongs to the case, as longer chains add up
// more rounding.
TEST(CameraDenoiseDevice, ConversionsGiveTheProcessorValues)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    BuiltInTestPicture const picture = ConvertBuiltInPicture();
    if (picture.width == 0)
        GTEST_SKIP() << "ImageMagick's convert is not available";
    BFImageBufferPtr const camera = noisyCameraPicture(picture, IntRect(180, 140, 310, 230), 4);
    ASSERT_TRUE(camera);
    camera->organization.SetColorSpace(ColorManager::kCameraNative);
    struct Case
    {
        char const* name;
        std::function<bool(CameraDenoise&, BFImageBuffer&)> steps;
        double tolerance;
        bool roundTrip;
    };
    // Rounded matrices are enough here: processor and device get the same pair and are compared
    // with each other. Each row of the first one sums to 1, so a neutral pixel stays neutral.
    float const matrix[9] = {0.9f, 0.08f, 0.02f, 0.05f, 0.9f, 0.05f, 0.0f, 0.1f, 0.9f};
    float const inverse[9] = {1.1176f, -0.0999f, -0.0193f, -0.0621f, 1.1236f, -0.0610f, 0.0069f, -0.1249f, 1.1125f};
    auto withMatrix = [&](CameraDenoise& d) {
        d.applyMatrix = true;
        std::copy(matrix, matrix + 9, d.cameraMatrix);
        std::copy(inverse, inverse + 9, d.inverseCameraMatrix);
    };
    std::vector<Case> const cases = {
        {"camera to RLSE", [](CameraDenoise& d, BFImageBuffer& i) { return d.camera_to_rlse(i, 8, 15, 20); }, 0.05, false},
        {"camera to LCC", [](CameraDenoise& d, BFImageBuffer& i) { return d.camera_to_lcc(i, 12, 3, 4); }, 0.05, false},
        {"LCC and back to camera",
         [](CameraDenoise& d, BFImageBuffer& i) {
             // The way back has two parts: lcc_to_rgb ends in RLSE codes, and rlse_to_camera takes
             // them to camera values. A failing step ends the chain and fails the case.
             return d.camera_to_lcc(i, 0, 0, 0) && d.lcc_to_rgb(i) && d.rlse_to_camera(i);
         },
         0.1, true},
        {"camera matrix both ways",
         [&](CameraDenoise& d, BFImageBuffer& i) {
             withMatrix(d);
             return d.camera_to_rlse(i, 0, 0, 0) && d.rlse_to_camera(i);
         },
         0.25, true},
    };
    for (Case const& c : cases)
    {
        // The processor converts in place, so it gets a copy; camera stays the unchanged input of
        // every case.
        BFImageBufferPtr const expected = copyOf(*camera);
        CameraDenoise cpu;
        ASSERT_TRUE(c.steps(cpu, *expected)) << c.name;
        OnDevice gpu(device, camera);
        ASSERT_TRUE(gpu.denoise.gpuInImg);
        // In device mode the steps work on gpuInImg. The host picture passed here must keep its
        // values, as the check below and the later cases still read it.
        ASSERT_TRUE(c.steps(gpu.denoise, *camera)) << c.name;
        BFImageBufferPtr const result = gpu.result();
        ASSERT_TRUE(result) << c.name;
        EXPECT_LE(largestDifference(*result, *expected, camera->area), c.tolerance) << c.name;
        // The processor's tables interpolate the curves: round trips differ
        // by a fraction of a code value.
        if (!c.roundTrip)
        {
            // Guards against both sides doing nothing, which would also make them agree. A round
            // trip is left out because it is meant to end near its input.
            EXPECT_GT(largestDifference(*result, *camera, camera->area), 1.0) << c.name;
        }
    }
}

TEST(CameraDenoiseDevice, SampleTypesAndFixedPoints)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    int const kind = device->defaultBufferKind();
    // 65535 is exposure 2.3 (RLSE 19201.63), 28493.48 exposure 1 (18000),
    // RLSE 0 decodes to camera 0.1087; out-of-range floats are clamped.
    IntRect const area(3, 2, 8, 4);
    auto values = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 4, false);
    values->maxValue = 65535;
    // The six values repeat over two pixels of three channels: pixel (3, 2) gets 65535, 28493.48
    // and -5, and pixel (4, 2) gets 70000, 12.9 and the NaN.
    float const samples[] = {65535.0f, 28493.48f, -5.0f, 70000.0f, 12.9f, std::nanf("")};
    int k = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*values, x, y, c) = samples[(k++) % 6];
    OnDevice gpu(device, values);
    auto shorts = std::make_shared<BFImageBuffer>(values->organization, area, 2, false);
    shorts->maxValue = 65535;
    // The upload uses a separate copy, so shorts can receive the kernel's output only through the
    // explicit copy back.
    BFImageBufferPtr const shortsOnDevice = copyOf(*shorts);
    GPImagePtr const deviceShorts = device->uploadImage(shortsOnDevice, kind);
    ASSERT_TRUE(gpu.denoise.float_to_short_gpu(gpu.denoise.gpuInImg, deviceShorts));
    ASSERT_TRUE(device->copyImage(shorts, deviceShorts, IntRect()));
    // Fractions are cut off, not rounded (12.9 gives 12), values outside 0 to 65535 go to the
    // nearer end, and NaN becomes 0.
    uint16_t const expectedShorts[] = {65535, 28493, 0, 65535, 12, 0};
    k = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(*TypedSample<uint16_t>(*shorts, x, y, c), expectedShorts[(k++) % 6]) << k;
    // Back to float: the 16-bit values unscaled.
    ASSERT_TRUE(gpu.denoise.short_to_float_gpu(deviceShorts, gpu.denoise.gpuInImg));
    BFImageBufferPtr floats = gpu.result();
    ASSERT_TRUE(floats);
    // The fraction of 28493.48 was lost in the 16-bit step, which shows that these floats really
    // came from the shorts.
    EXPECT_EQ(*TypedSample<float>(*floats, 3, 2, 1), 28493.0f);
    EXPECT_EQ(*TypedSample<float>(*floats, 4, 2, 1), 12.0f);

    ASSERT_TRUE(gpu.denoise.camera_to_rlse_gpu(0, 0, 0));
    floats = gpu.result();
    // A doubling of exposure is 1000 codes: 18000 + 1000 * log2(2.3) = 19201.63. The next sample
    // is now 28493 instead of 28493.48, so it lands just below 18000.
    EXPECT_NEAR(*TypedSample<float>(*floats, 3, 2, 0), 19201.63f, 0.02);
    EXPECT_NEAR(*TypedSample<float>(*floats, 3, 2, 1), 17999.99f, 0.05);
    *TypedSample<float>(*values, 3, 2, 0) = 0.0f;
    *TypedSample<float>(*values, 3, 2, 1) = 25000.0f;
    // A new denoiser is needed to see the two changed samples, because the first one works on its
    // own copy of values.
    OnDevice decode(device, values);
    ASSERT_TRUE(decode.denoise.rlse_to_camera_gpu());
    floats = decode.result();
    // Code 0 is 18 doublings below exposure 1: 28493.48 / 2^18 = 0.1087. Code 25000 is 7 doublings
    // above it, far over the range, and so is clamped to 65535.
    EXPECT_NEAR(*TypedSample<float>(*floats, 3, 2, 0), 0.1087f, 0.0005);
    EXPECT_EQ(*TypedSample<float>(*floats, 3, 2, 1), 65535.0f);
}
