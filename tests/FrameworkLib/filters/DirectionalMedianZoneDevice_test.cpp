// The median zone kernels on the OpenCL device against the processor routines
// on a real picture with camera noise: the RGB modes (windows 3 and 5, with
// and without zones and low-value blends) and the LCC mode, on host buffers
// and on device images, and what the device refuses.
#include "DirectionalMedianZone.h"
#include "GPImage.h"
#include "NoisyCameraPicture.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Case
{
    // Methods 6 and up are the LCC ones here: they get the converted picture, color space 1 and a
    // lower luma strength.
    int method;
    int window;
    bool zones;
    bool lowValueBlends;
    IntRect output;  // inside the picture window (0, 0, 96, 72)
};

// The window is 96 by 72 and starts away from zero, so code that confuses image coordinates with
// buffer offsets gives a wrong picture.
IntRect const kWindow(200, 150, 296, 222);

// Both sides of a comparison must be set up through this function, since the processor result is
// the reference for the device. The filter receives plain pointers into the table, so the vector
// must outlive every run of the filter.
void configure(DirectionalMedianZone& f, Case const& s, std::vector<float> const& table)
{
    f.setMethod(s.method);
    f.colorSpace = s.method >= 6 ? 1 : 0;
    f.setWindowSize(s.window, false);
    f.setLumaStrength(s.method >= 6 ? 0.8f : 1.3f);
    f.setChromaStrength(1.6f);
    f.useZones = s.zones;
    f.useAverageLowValues = s.lowValueBlends;
    f.useMedianLowValues = s.lowValueBlends;
    f.lowValueSNR = s.lowValueBlends ? 40.0f : 3.0f;
    f.lumaWindowMax = 3;
    f.chromaWindowMax = 5;
    f.lumaMaxPyramidLevel = 4;
    f.chromaMaxPyramidLevel = 6;
    f.varianceDivisor = 1.5f;
    for (float const*& t : f.varianceTables)
        t = table.data();
}

// LCC-like data for the LCC mode: luminance around the samples, chroma as
// signed differences.
BFImageBufferPtr asLcc(BFImageBuffer const& rgb)
{
    // The luminance factors add up to 1 and those of each chroma channel to 0 within rounding.
    // Grey of 4000 becomes 1000 + 9000 = 10000 in each colour, which gives luminance 10000 and
    // chroma about 0, so the offset lifts luminance only.
    BFImageBufferPtr out = markedFloatImage(rgb.area);
    for (int y = rgb.area.top; y < rgb.area.bottom; ++y)
        for (int x = rgb.area.left; x < rgb.area.right; ++x)
        {
            float const r = *TypedSample<float>(rgb, x, y, 0) / 4.0f + 9000.0f;
            float const g = *TypedSample<float>(rgb, x, y, 1) / 4.0f + 9000.0f;
            float const b = *TypedSample<float>(rgb, x, y, 2) / 4.0f + 9000.0f;
            *TypedSample<float>(*out, x, y, 0) = 0.3f * r + 0.5f * g + 0.2f * b;
            *TypedSample<float>(*out, x, y, 1) = -0.1875f * r - 0.3125f * g + 0.5f * b;
            *TypedSample<float>(*out, x, y, 2) = 0.5f * r - 0.35714287f * g - 0.14285715f * b;
        }
    return out;
}

BFImageBufferPtr onProcessor(BFImageBufferPtr const& in, Case const& s, std::vector<float> const& table)
{
    // The noise model and the images must be in place before filterOnCPU runs, and the && chain
    // stops at the first step that fails. EXPECT is used because gtest's ASSERT macros cannot
    // return from a function that yields a value.
    DirectionalMedianZone f;
    configure(f, s, table);
    BFImageBufferPtr out = markedFloatImage(s.output);
    EXPECT_TRUE(f.prepareNoiseModel() && f.setImages(in, out, IntRect()) && f.filterOnCPU());
    return out;
}

// An enabled device, the picture and the noise law's table.
class DirectionalMedianZoneDevice : public ::testing::Test
{
protected:
    // Each check returns early, and a skip or fatal failure here keeps the test body from running,
    // so the tests can use device and picture without checks. A missing platform only skips, while
    // a platform without an accepted device fails.
    void SetUp() override
    {
        if (!hasOpenCLPlatform())
            GTEST_SKIP() << "no OpenCL platform on this machine";
        device = firstOpenCLDevice();
        ASSERT_NE(device, nullptr) << "an OpenCL platform exists but no device was accepted";
        enabled = std::make_unique<EnabledDevice>(device);
        picture = ConvertBuiltInPicture();
        if (picture.width == 0)
            GTEST_SKIP() << "ImageMagick's convert is not available";
    }
    // Members are destroyed in reverse order: enabled goes before the device it was made from, and
    // the temporary home goes last.
    TemporaryHome home;
    std::shared_ptr<GPDevice> device;
    std::unique_ptr<EnabledDevice> enabled;
    BuiltInTestPicture picture;
    std::vector<float> const table = linearNoiseTable(0.5f, 20.0f);
};

}  // namespace

TEST_F(DirectionalMedianZoneDevice, HostBuffersGiveTheProcessorPicture)
{
    BFImageBufferPtr const rgb = noisyCameraPicture(picture, kWindow, 4);
    BFImageBufferPtr const lcc = asLcc(*rgb);
    // The four margins differ (3, 5, 7 and 1), so an output offset with swapped axes or sides
    // cannot cancel out.
    IntRect const inner(kWindow.left + 3, kWindow.top + 5, kWindow.right - 7, kWindow.bottom - 1);
    for (Case const& s : {Case{1, 3, true, false, kWindow}, Case{2, 3, false, false, inner},
                           Case{1, 5, true, false, kWindow}, Case{1, 5, false, true, inner},
                           Case{1, 3, true, true, kWindow}, Case{6, 5, true, false, kWindow},
                           Case{7, 5, false, false, inner}, Case{6, 3, true, false, kWindow}})
    {
        BFImageBufferPtr const in = s.method >= 6 ? lcc : rgb;
        BFImageBufferPtr const expected = onProcessor(in, s, table);
        DirectionalMedianZone f;
        configure(f, s, table);
        BFImageBufferPtr const out = markedFloatImage(s.output);
        ASSERT_TRUE(f.prepareNoiseModel() && f.setImages(in, out, IntRect()));
        ASSERT_TRUE(f.filterOnDevice()) << s.method << " " << s.window;
        // Filtered, not copied: the noise went down.
        EXPECT_GT(largestDifference(*out, *in, s.output), 5.0);
        // The device may round differently from the processor, hence a small tolerance on the
        // largest single difference instead of equality.
        EXPECT_LE(largestDifference(*out, *expected, s.output), 0.02) << s.method << " " << s.window << " "
                                                                     << s.zones << " " << s.lowValueBlends;
    }
}

TEST_F(DirectionalMedianZoneDevice, DeviceImagesStayOnTheDevice)
{
    BFImageBufferPtr const in = noisyCameraPicture(picture, kWindow, 4);
    Case const s{1, 5, true, false, kWindow};
    BFImageBufferPtr const expected = onProcessor(in, s, table);
    int const kind = device->defaultBufferKind();
    GPImagePtr const deviceIn = device->uploadImage(in, kind);
    GPImagePtr const deviceOut = device->uploadImage(markedFloatImage(kWindow), kind);
    ASSERT_TRUE(deviceIn && deviceOut);
    DirectionalMedianZone f;
    configure(f, s, table);
    // No prepareNoiseModel call precedes filter() on this path. The output lives in deviceOut, so
    // it has to be downloaded before it can be compared.
    ASSERT_TRUE(f.setGPUImages(device, deviceIn, deviceOut, nullptr));
    ASSERT_TRUE(f.filter());
    BFImageBufferPtr const result = f.downloadImage(deviceOut);
    ASSERT_TRUE(result);
    EXPECT_LE(largestDifference(*result, *expected, kWindow), 0.02);
}

TEST_F(DirectionalMedianZoneDevice, RefusalsLeaveTheWorkToTheProcessor)
{
    Case const s{1, 3, true, false, kWindow};
    // 16-bit input: the device declines, the run gives the processor's picture.
    BFImageBufferPtr const shortIn = noisyCameraPicture(picture, kWindow, 2);
    BFImageBufferPtr const floatIn = noisyCameraPicture(picture, kWindow, 4);
    // The reference comes from the float picture although the run below reads the 16-bit one. The
    // exact comparison therefore also requires that the processor gives the same result for both
    // sample types.
    BFImageBufferPtr const expected = onProcessor(floatIn, s, table);
    DirectionalMedianZone f;
    configure(f, s, table);
    BFImageBufferPtr const out = markedFloatImage(kWindow);
    ASSERT_TRUE(f.prepareNoiseModel() && f.setImages(shortIn, out, IntRect()));
    // The same object goes on to filter() without a new setImages, so a refusal must leave its
    // settings and images usable.
    EXPECT_FALSE(f.filterOnDevice());
    ASSERT_TRUE(f.filter());
    EXPECT_EQ(largestDifference(*out, *expected, kWindow), 0.0);

    // No tables, a channel mode of chroma only, modes without a kernel: refused.
    DirectionalMedianZone g;
    configure(g, s, table);
    g.varianceTables[1] = nullptr;
    ASSERT_TRUE(g.prepareNoiseModel() && g.setImages(floatIn, markedFloatImage(kWindow), IntRect()));
    EXPECT_FALSE(g.filterOnDevice());
    // Configuring again restores the table cleared above, so the next refusal can only come from
    // the channel mode. The channel mode is not part of configure and has to be reset by hand
    // before the method loop.
    configure(g, s, table);
    g.setChannelMode(2);
    EXPECT_FALSE(g.filterOnDevice());
    g.setChannelMode(0);
    for (int method : {0, 3, 5})
    {
        g.setMethod(method);
        EXPECT_FALSE(g.filterOnDevice()) << method;
    }
}
