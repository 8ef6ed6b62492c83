// The gradient filter's kernels on the OpenCL device against the processor
// routines on a real picture with camera noise: the smoothing in its three
// noise models and the coring sharpen, on host buffers and on device images;
// what the device refuses, and a device whose launches fail, after which the
// run gives the processor's picture unchanged.
#include "GradientNoiseFilter.h"

#include "GPImage.h"
#include "NoisyCameraPicture.h"
#include "OpenCLDevice.h"
#include "OpenCLTestDevice.h"
#include "OwnOpenCLDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// One filter setting, run on both the device and the processor. The text is attached to failures,
// as the loops share the same checks.
struct Case
{
    char const* what;
    int mode;  // 0 smoothing, 1 sharpen
    int method;
    int sobel;
    float sigma;
    int channelMode;
    bool inner;  // output a window inside the input
};

// A window of 96 by 72 pixels away from the origin, so that code which confuses image coordinates
// with buffer offsets gives a wrong picture.
IntRect const kWindow(200, 150, 296, 222);
// The four margins differ (3, 5, 7 and 1), leaving 86 by 66 pixels. A swapped or missing offset
// between input and output cannot cancel out.
IntRect const kInner(kWindow.left + 3, kWindow.top + 5, kWindow.right - 7, kWindow.bottom - 1);

// Both sides of a comparison are set up here, so a difference in the pictures comes from the
// execution and not from the settings.
void configure(GradientNoiseFilter2D& f, Case const& s, std::vector<float> const& table)
{
    f.gradientMode = s.mode;
    f.setMethod(s.method);
    f.colorSpace = s.method >= 6 ? 1 : 0;
    f.setChannelMode(s.channelMode);
    f.setNoiseSigmas(9.0f, 7.0f, 11.0f);
    f.setLumaStrength(1.2f);
    f.gain = 1.8f;
    f.gradientShaperXoffset = 1.2f;
    f.gradientShaperWidth = 0.8f;
    // ASSERT_TRUE returns from this helper alone. The caller goes on after a failure, with the
    // variance tables not yet set.
    ASSERT_TRUE(f.setWindows(s.sobel, s.sigma));
    // The loop variable is a reference to the pointer, so the assignment reaches the filter. The
    // three channels share one table, and as the filter gets a bare pointer, the vector must
    // outlive it.
    for (float const*& t : f.varianceTables)
        t = table.data();
}

// Calls the processor routine directly, which gives the reference picture even while a device is
// enabled. prepareNoiseModel is called by hand here, whereas the tests that go through filter()
// leave it out.
BFImageBufferPtr onProcessor(BFImageBufferPtr const& in, Case const& s, std::vector<float> const& table)
{
    GradientNoiseFilter2D f;
    configure(f, s, table);
    BFImageBufferPtr out = markedFloatImage(s.inner ? kInner : kWindow);
    EXPECT_TRUE(f.prepareNoiseModel() && f.setImages(in, out, IntRect()) && f.filterOnCPU()) << s.what;
    return out;
}

// The platform's first device, whose every launch fails after the images
// went to it.
class LaunchFailingDevice : public OpenCLDevice
{
public:
    using OpenCLDevice::OpenCLDevice;
    // Uploads still work, since they are inherited. Only the launch fails, so the filter has
    // already committed to the device when it learns of it.
    bool enqueueKernel(GPOperation*, QList<QVariant> const&) override
    {
        ++launches;
        return false;
    }
    // Atomic, so that the count stays correct if launches are requested from more than one thread.
    std::atomic<int> launches{0};
};

class GradientNoiseFilterDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A machine without OpenCL skips the tests. A platform from which no device is accepted is
        // a failure, because then the selection itself is in question.
        if (!hasOpenCLPlatform())
            GTEST_SKIP() << "no OpenCL platform on this machine";
        device = firstOpenCLDevice();
        ASSERT_NE(device, nullptr) << "an OpenCL platform exists but no device was accepted";
        picture = ConvertBuiltInPicture();
        if (picture.width == 0)
            GTEST_SKIP() << "ImageMagick's convert is not available";
        // Code values around the noise law's RLSE-like range.
        in = noisyCameraPicture(picture, kWindow, 4);
        ASSERT_TRUE(in);
    }
    // Declared first, so it exists before the other members and before SetUp looks for a device,
    // and it is destroyed after them.
    TemporaryHome home;
    std::shared_ptr<GPDevice> device;
    BuiltInTestPicture picture;
    BFImageBufferPtr in;
    // A member of the fixture, so it outlives the filters in the test bodies that point into it.
    std::vector<float> const table = linearNoiseTable(0.5f, 20.0f);
};

Case const kCases[] = {
    {"smoothing, RGB variances, Sobel 3, sigma 1", 0, 1, 3, 1.0f, 0, false},
    {"smoothing, RGB variances, Sobel 5, sigma 1.5 (window 7)", 0, 2, 5, 1.5f, 0, true},
    {"smoothing, signal independent, sigma 0.8", 0, 0, 3, 0.8f, 0, false},
    {"smoothing, LCC variances by luminance, chroma only", 0, 6, 5, 1.0f, 2, true},
    {"sharpen, Sobel 3, sigma 1", 1, 1, 3, 1.0f, 0, false},
    {"sharpen, sigma 1.4, chroma only", 1, 1, 3, 1.4f, 2, true},
};

}  // namespace

TEST_F(GradientNoiseFilterDevice, HostBuffersGiveTheProcessorPicture)
{
    // With host buffers the filter is given no device of its own, so one has to be enabled for the
    // length of the test.
    EnabledDevice enabled(device);
    for (Case const& s : kCases)
    {
        BFImageBufferPtr const expected = onProcessor(in, s, table);
        GradientNoiseFilter2D f;
        configure(f, s, table);
        BFImageBufferPtr const out = markedFloatImage(s.inner ? kInner : kWindow);
        ASSERT_TRUE(f.prepareNoiseModel() && f.setImages(in, out, IntRect()));
        ASSERT_TRUE(f.filterOnDevice()) << s.what;
        IntRect const area = out->area;
        // Filtered, not copied.
        EXPECT_GT(largestDifference(*out, *in, area), 5.0) << s.what;
        // The device may round differently from the processor, so a small difference is allowed.
        // It is far below the change of more than 5 that the filtering itself must make.
        EXPECT_LE(largestDifference(*out, *expected, area), 0.01) << s.what;
    }
}

TEST_F(GradientNoiseFilterDevice, DeviceImagesStayOnTheDevice)
{
    // One smoothing case and one sharpening case. No device is enabled here, because setGPUImages
    // names it directly.
    for (Case const& s : {kCases[0], kCases[4]})
    {
        Case whole = s;
        whole.inner = false;
        BFImageBufferPtr const expected = onProcessor(in, whole, table);
        int const kind = device->defaultBufferKind();
        GPImagePtr const deviceIn = device->uploadImage(in, kind);
        // The output is uploaded with its marker values, so a sample the kernel fails to write
        // shows up as a large difference.
        GPImagePtr const deviceOut = device->uploadImage(markedFloatImage(kWindow), kind);
        ASSERT_TRUE(deviceIn && deviceOut);
        GradientNoiseFilter2D f;
        configure(f, whole, table);
        ASSERT_TRUE(f.setGPUImages(device, deviceIn, deviceOut, nullptr));
        ASSERT_TRUE(f.filter()) << s.what;
        BFImageBufferPtr const result = f.downloadImage(deviceOut);
        ASSERT_TRUE(result);
        EXPECT_LE(largestDifference(*result, *expected, kWindow), 0.01) << s.what;
    }
}

TEST_F(GradientNoiseFilterDevice, RefusalsLeaveTheWorkToTheProcessor)
{
    EnabledDevice enabled(device);
    Case const s = kCases[0];
    struct Refusal
    {
        char const* what;
        // Applied after configure, so it overrides a single setting of an otherwise acceptable
        // filter and the refusal can be traced to it.
        std::function<void(GradientNoiseFilter2D&)> change;
        int inputBytes;
    };
    Refusal const refusals[] = {
        {"16-bit input", [](GradientNoiseFilter2D&) {}, 2},
        {"blur window 9", [](GradientNoiseFilter2D& f) { f.setWindows(3, 1.6f); }, 4},
        {"RGB method on LCC data", [](GradientNoiseFilter2D& f) { f.colorSpace = 1; }, 4},
        {"no variance table", [](GradientNoiseFilter2D& f) { f.varianceTables[2] = nullptr; }, 4},
    };
    for (Refusal const& r : refusals)
    {
        BFImageBufferPtr const input = r.inputBytes == 4 ? in : noisyCameraPicture(picture, kWindow, 2);
        GradientNoiseFilter2D f;
        configure(f, s, table);
        r.change(f);
        BFImageBufferPtr const out = markedFloatImage(kWindow);
        // The preparation must succeed even for these cases. The refusal is expected from
        // filterOnDevice and not earlier.
        ASSERT_TRUE(f.prepareNoiseModel() && f.setImages(input, out, IntRect())) << r.what;
        EXPECT_FALSE(f.filterOnDevice()) << r.what;
        // Nothing was written.
        EXPECT_EQ(*TypedSample<float>(*out, kWindow.left + 9, kWindow.top + 9, 1), -1.0f) << r.what;
    }
    // 16-bit input: the run still gives the processor's picture of it.
    BFImageBufferPtr const shortIn = noisyCameraPicture(picture, kWindow, 2);
    BFImageBufferPtr const expected = onProcessor(shortIn, s, table);
    GradientNoiseFilter2D f;
    configure(f, s, table);
    BFImageBufferPtr const out = markedFloatImage(kWindow);
    // Through filter() the refusal is not an error. The processor takes over, and since the
    // reference came from the same routine the two must agree exactly.
    ASSERT_TRUE(f.setImages(shortIn, out, IntRect()) && f.filter());
    EXPECT_EQ(largestDifference(*out, *expected, kWindow), 0.0);
}

TEST_F(GradientNoiseFilterDevice, AFailedLaunchRetriesOnTheProcessorWithTheSamePicture)
{
    std::shared_ptr<LaunchFailingDevice> failing = ownOpenCLDevice<LaunchFailingDevice>();
    ASSERT_TRUE(failing);
    EnabledDevice enabled(failing);
    for (Case const& s : {kCases[1], kCases[4]})
    {
        BFImageBufferPtr const expected = onProcessor(in, s, table);
        GradientNoiseFilter2D f;
        configure(f, s, table);
        BFImageBufferPtr const out = markedFloatImage(s.inner ? kInner : kWindow);
        ASSERT_TRUE(f.setImages(in, out, IntRect()));
        // The device and its counter are shared by the cases in this loop, so the count is
        // compared with its value before this run.
        int const before = failing->launches;
        ASSERT_TRUE(f.filter()) << s.what;
        EXPECT_GT(failing->launches, before) << s.what << ": the device was not asked";
        // Exact equality shows that the failed attempt left nothing behind that could influence
        // the processor's run.
        EXPECT_EQ(largestDifference(*out, *expected, out->area), 0.0) << s.what;
    }
    // On device images the failure is final.
    int const kind = failing->defaultBufferKind();
    GPImagePtr const deviceIn = failing->uploadImage(in, kind);
    GPImagePtr const deviceOut = failing->uploadImage(markedFloatImage(kWindow), kind);
    ASSERT_TRUE(deviceIn && deviceOut);
    GradientNoiseFilter2D f;
    Case whole = kCases[0];
    configure(f, whole, table);
    // There are no host buffers in this run, so the processor has nothing to fall back on and
    // filter() must return false.
    ASSERT_TRUE(f.setGPUImages(failing, deviceIn, deviceOut, nullptr));
    EXPECT_FALSE(f.filter());
}
