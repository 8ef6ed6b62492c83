// The algorithm base's acceptance rules, thread rule, channel selection, NaN
// scan and dump, and its device mode on the OpenCL device.
#include "Computational.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "ImagingAlgorithm.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// The smallest concrete subclass: preparation succeeds unconditionally and the margin request is a
// fixed 2, so the expectations below test the base class's own rules. The tests read and set its
// members directly.
class PlainAlgorithm : public ImagingAlgorithm
{
public:
    bool prepare() override { return true; }
    void updateMargin() override { setMargin(2); }
};

// One channel gives a grey image and any other count an RGB one, including the four-channel case
// further down. With bytes of 4 the samples are used as floats.
BFImageBufferPtr image(IntRect const& area, int channels, int bytes)
{
    return std::make_shared<BFImageBuffer>(
        PixelOrganization(channels == 1 ? ColorModelGray : ColorModelRGB, channels, false), area, bytes);
}

// Writes value + x + 10y + 100c, so a sample read back shows which position it came from. The
// coordinates are absolute: with value 0.25, pixel (2, 3) of channel 0 holds 0.25 + 2 + 30 =
// 32.25. The buffer must have 4-byte samples, since they are written as floats.
void fill(BFImageBuffer& b, float value)
{
    // The loops run from the area's own corner, because an image need not start at (0, 0); right
    // and bottom are exclusive.
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < b.organization.totalChannels; ++c)
                TypedSample<float>(b, x, y, c)[0] = value + float(x + 10 * y + 100 * c);
}

// The object a is carried from call to call, so the order matters: each expectation depends on the
// images and areas that earlier calls left behind.
TEST(ImagingAlgorithm, ImageAndAreaAcceptance)
{
    auto in = image(IntRect(0, 0, 100, 80), 3, 4);
    auto out = image(IntRect(10, 10, 50, 40), 3, 4);
    // One column at x = -1 lies outside the input, which is enough for a refusal.
    auto larger = image(IntRect(-1, 0, 100, 80), 3, 4);

    PlainAlgorithm a;
    EXPECT_FALSE(a.setImages(*in, *larger, IntRect()));
    EXPECT_EQ(a.inImg, nullptr);
    ASSERT_TRUE(a.setImages(*in, *out, IntRect()));
    // With an empty area argument on first use, the processing area comes from the output and the
    // source area from the input.
    EXPECT_EQ(a.processingArea, out->area);
    EXPECT_EQ(a.sourceArea, in->area);
    EXPECT_EQ(a.inArea, in->area);
    EXPECT_EQ(a.outArea, out->area);

    // Reuse with other images and no area keeps both areas.
    auto in2 = image(IntRect(0, 0, 20, 20), 3, 4);
    // The kept processing area (10, 10)-(50, 40) does not touch this 10 x 10 output, yet setImages
    // accepts the pair. Changing images therefore does not move the areas; setAreas does.
    auto out2 = image(IntRect(0, 0, 10, 10), 3, 4);
    ASSERT_TRUE(a.setImages(*in2, *out2, IntRect()));
    EXPECT_EQ(a.processingArea, out->area);
    EXPECT_EQ(a.sourceArea, in->area);
    // A rejected larger output keeps the previous images.
    EXPECT_FALSE(a.setImages(*in2, *larger, IntRect()));
    EXPECT_EQ(a.outImg.get(), out2.get());

    struct AreaCase
    {
        IntRect processing;
        IntRect source;
        bool accepted;
    };
    // Checked against the images still held, a 20 x 20 input and a 10 x 10 output. The refused
    // rows miss by little: a right edge of 21 against 20, one of 11 against 10, and a processing
    // corner at 0 where the source starts at 2.
    AreaCase const areas[] = {
        {IntRect(), IntRect(0, 0, 20, 20), true},          // empty processing lies inside anything
        {IntRect(), IntRect(0, 0, 21, 20), false},         // source outside the input
        {IntRect(0, 0, 10, 10), IntRect(0, 0, 20, 20), true},
        {IntRect(0, 0, 11, 10), IntRect(0, 0, 20, 20), false},  // outside the output
        {IntRect(0, 0, 10, 10), IntRect(2, 2, 20, 20), false},  // processing outside source
    };
    for (AreaCase const& c : areas)
        EXPECT_EQ(a.setAreas(c.processing, c.source), c.accepted) << c.processing.right << " " << c.source.right;

    // Masks: inside the input, around the output.
    PlainAlgorithm m;
    // This mask contains the output (10, 10)-(50, 40) and stays within the input, while smallMask
    // covers only part of the output.
    auto mask = image(IntRect(5, 5, 60, 50), 1, 2);
    auto smallMask = image(IntRect(20, 20, 30, 30), 1, 2);
    EXPECT_TRUE(m.setImagesAndMask(*in, *out, *mask, IntRect()));
    EXPECT_EQ(m.mskArea, mask->area);
    PlainAlgorithm m2;
    EXPECT_FALSE(m2.setImagesAndMask(*in, *out, *smallMask, IntRect()));
    // A refused mask is not stored.
    EXPECT_EQ(m2.mskImg, nullptr);

    // Shared images.
    PlainAlgorithm s;
    EXPECT_FALSE(s.setSharedImages(nullptr, out, IntRect()));
    // An input with an empty area is refused just as a null one is.
    EXPECT_FALSE(s.setSharedImages(image(IntRect(), 3, 4), nullptr, IntRect()));
    // The output may be null, and then the processing area falls back to the input's.
    ASSERT_TRUE(s.setSharedImages(in, nullptr, IntRect()));
    EXPECT_EQ(s.processingArea, in->area);
    EXPECT_TRUE(s.setSharedImagesAndMask(in, out, mask, IntRect()));
    EXPECT_EQ(s.mskImg, mask);
    EXPECT_TRUE(s.setSharedImagesAndMask(in, out, nullptr, IntRect()));
    // So passing null does not clear a mask set earlier on the same object.
    EXPECT_EQ(s.mskImg, mask);  // an empty mask pointer is ignored
    EXPECT_FALSE(s.setSharedImagesAndMask(in, out, smallMask, IntRect()));
}

TEST(ImagingAlgorithm, ThreadRuleScaleAndMargin)
{
    int const p = Computational::processorCount();
    ASSERT_GE(p, 1);
    PlainAlgorithm a;
    // The last argument is the pixel count from which several threads are used: 24999 pixels get
    // one thread, and 25000 get all p. The count does not grow with the area, as the threshold
    // itself already gives p.
    EXPECT_EQ(a.threadsForArea(IntRect(0, 0, 24999, 1), 0, 25000), 1);
    EXPECT_EQ(a.threadsForArea(IntRect(0, 0, 25000, 1), 0, 25000), p);
    EXPECT_EQ(a.threadsForArea(IntRect(0, 0, 500, 500), 1, 25000), 1);
    // A request above 0 replaces the automatic choice but is still capped by the processor count,
    // hence the min. The request is remembered as given, so requestedThreads reports 3 even on a
    // smaller machine.
    EXPECT_EQ(a.threadsForArea(IntRect(0, 0, 500, 500), 3, 25000), std::min(3, p));
    EXPECT_EQ(a.requestedThreads(), 3);
    a.setThreadLimit(2);
    // The limit caps the automatic choice (0) and an explicit request for 8 alike.
    EXPECT_EQ(a.threadsForArea(IntRect(0, 0, 500, 500), 0, 25000), std::min(2, p));
    EXPECT_EQ(a.threadsForArea(IntRect(0, 0, 500, 500), 8, 25000), std::min(2, p));
    a.setThreadLimit(1);
    EXPECT_EQ(a.threadsForArea(IntRect(0, 0, 500, 500), 0, 25000), 1);

    a.sourceArea = IntRect(0, 0, 400, 300);
    a.targetArea = IntRect(0, 0, 200, 150);
    // Source size over target size: 400 / 200 = 2. An enlarging target of 800 would give 0.5, but
    // the factor does not go below 1.
    EXPECT_FLOAT_EQ(a.updateScaleFactor(), 2.0f);
    a.targetArea = IntRect(0, 0, 800, 600);
    EXPECT_FLOAT_EQ(a.updateScaleFactor(), 1.0f);
    a.targetArea = IntRect();  // no target: a scale of 1, never a division by 0
    EXPECT_FLOAT_EQ(a.updateScaleFactor(), 1.0f);

    // Refused because the fourth rectangle reaches x = 60 while the third ends at 50.
    EXPECT_FALSE(a.setComputationAreas(IntRect(0, 0, 100, 100), IntRect(0, 0, 100, 100), IntRect(0, 0, 50, 50),
                                       IntRect(0, 0, 60, 50), 3));
    ASSERT_TRUE(a.setComputationAreas(IntRect(0, 0, 100, 100), IntRect(0, 0, 90, 90), IntRect(0, 0, 50, 50),
                                      IntRect(10, 10, 50, 50), -4));
    // A negative margin is stored as 0.
    EXPECT_EQ(a.margin(), 0);
    // The factor is the first rectangle over the third, 100 / 50; the 90 wide second one would
    // have given 1.8.
    EXPECT_FLOAT_EQ(a.scaleFactor, 2.0f);
    // setMargin returns the processing area grown on each side: 10 - 5 = 5 and 50 + 5 = 55.
    EXPECT_EQ(a.setMargin(5), IntRect(5, 5, 55, 55));
    a.processingArea = IntRect(80, 80, 100, 100);
    // 100 + 5 = 105 is cut to 90, the edge of the second rectangle given above.
    EXPECT_EQ(a.setMargin(5), IntRect(75, 75, 90, 90));  // clipped to the region
    a.processingArea = IntRect(200, 200, 210, 210);
    // Grown to 195..215, the area misses the region altogether, and the result is the empty
    // rectangle rather than an inverted one.
    EXPECT_EQ(a.setMargin(5), IntRect());
}

// A channel argument of -1 means that none is named. The accepted rows show the modes: 1 for equal
// counts, 2 for one channel to one, 3 for three to one and 4 for one to three.
TEST(ImagingAlgorithm, ChannelSelection)
{
    struct Case
    {
        char const* what;
        int inChannels;
        int outChannels;
        int inChannel;
        int outChannel;
        bool accepted;
        int mode;
        // Both ends are inclusive, so three channels are 0 to 2.
        int firstIn, lastIn, firstOut, lastOut;
    };
    // Refused rows still expect a definite mode, 1 in some and 0 in others, so channelMode has a
    // meaning only after selectChannels has returned true.
    Case const cases[] = {
        {"3 to 3", 3, 3, -1, -1, true, 1, 0, 2, 0, 2},
        {"3 to 1", 3, 1, -1, -1, true, 3, 0, 2, 0, 0},
        {"1 to 3", 1, 3, -1, -1, true, 4, 0, 0, 0, 2},
        {"1 to 1", 1, 1, -1, -1, true, 2, 0, 0, 0, 0},
        {"4 to 3", 4, 3, -1, -1, false, 1, 0, 0, 0, 0},
        {"channel 1 to one channel", 3, 1, 1, -1, true, 2, 1, 1, 0, 0},
        {"channel 2 to channel 0 of three", 3, 3, 2, 0, true, 2, 2, 2, 0, 0},
        {"channel 3 of three", 3, 3, 3, 0, false, 1, 0, 0, 0, 0},
        {"channel 0 to no output channel of three", 3, 3, 0, -1, false, 0, 0, 0, 0, 0},
        {"channel 0 to output channel 5 of three", 3, 3, 0, 5, false, 0, 0, 0, 0, 0},
        {"grey to channel 2", 1, 3, -1, 2, true, 2, 0, 0, 2, 2},
        {"three channels to channel 2 names no input", 3, 3, -1, 2, false, 0, 0, 0, 0, 0},
    };
    for (Case const& c : cases)
    {
        // A new object for each row, so that no mode or range carries over from the row before.
        PlainAlgorithm a;
        ASSERT_TRUE(a.setSharedImages(image(IntRect(0, 0, 4, 4), c.inChannels, 4),
                                      image(IntRect(0, 0, 4, 4), c.outChannels, 4), IntRect()));
        EXPECT_EQ(a.selectChannels(c.inChannel, c.outChannel), c.accepted) << c.what;
        EXPECT_EQ(a.channelMode, c.mode) << c.what;
        EXPECT_EQ(a.firstInChannel, c.firstIn) << c.what;
        EXPECT_EQ(a.lastInChannel, c.lastIn) << c.what;
        EXPECT_EQ(a.firstOutChannel, c.firstOut) << c.what;
        EXPECT_EQ(a.lastOutChannel, c.lastOut) << c.what;
    }

    PlainAlgorithm a;
    EXPECT_FALSE(a.selectChannels(-1, -1));  // no images
    a.setSharedImages(image(IntRect(0, 0, 4, 4), 3, 4), image(IntRect(0, 0, 4, 4), 1, 4), IntRect());
    EXPECT_TRUE(a.selectChannelRanges(0, 2, 0, 0));
    EXPECT_TRUE(a.selectChannelRanges(1, 1, 0, 0));
    // With three input channels and one output, a range must be the full 0 to 2 or a single
    // channel; two of three fit no mode.
    EXPECT_FALSE(a.selectChannelRanges(0, 1, 0, 0));
    EXPECT_FALSE(a.selectChannelRanges(-1, 1, 0, 0));
    EXPECT_FALSE(a.selectChannelRanges(0, 3, 0, 0));
    // The third flag switches off mode 3, three channels to one, which both entry points then
    // refuse.
    a.setChannelModesAllowed(true, true, false, true);
    EXPECT_FALSE(a.selectChannelRanges(0, 2, 0, 0));
    EXPECT_FALSE(a.selectChannels(-1, -1));
}

TEST(ImagingAlgorithm, NaNScanAndDump)
{
    PlainAlgorithm a;
    auto f = image(IntRect(3, 4, 8, 7), 3, 4);
    fill(*f, 0.0f);
    EXPECT_FALSE(a.containsNaN(f));
    // Pixel (7, 6) of channel 2 is the very last sample, so a scan that stops one short would miss
    // it.
    TypedSample<float>(*f, 7, 6, 2)[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(a.containsNaN(f));
    auto s = image(IntRect(0, 0, 4, 4), 3, 2);
    EXPECT_FALSE(a.containsNaN(s));
    EXPECT_FALSE(a.containsNaN(nullptr));

    QTemporaryDir dir;
    // The folder is static and thus shared by all algorithms, so it is saved here and put back at
    // the end of the test.
    QString const previous = ImagingAlgorithm::dumpFolder();
    EXPECT_EQ(previous, QStringLiteral("c:/tmp/"));
    ImagingAlgorithm::setDumpFolder(dir.path() + "/");
    EXPECT_TRUE(a.dumpImage("levels", *f));
    QFile file(dir.filePath("levels_5x3x3.raw"));
    // The file name carries width, height and channels, and the size is exactly 5 * 3 * 3 samples
    // of 4 bytes, 180 in all, which leaves no room for a header.
    EXPECT_EQ(file.size(), 5 * 3 * 3 * 4);
    ImagingAlgorithm::setDumpFolder(dir.path() + "/missing/");
    // A folder that does not exist is not created; the dump fails.
    EXPECT_FALSE(a.dumpImage("levels", *f));
    ImagingAlgorithm::setDumpFolder(QString());
    EXPECT_FALSE(a.dumpImage("levels", *f));
    ImagingAlgorithm::setDumpFolder(previous);
}

TEST(ImagingAlgorithm, DeviceModeWithoutDevice)
{
    TemporaryHome home;
    PlainAlgorithm a;
    auto in = image(IntRect(0, 0, 8, 8), 3, 4);
    auto out = image(IntRect(0, 0, 8, 8), 3, 4);
    // No device is chosen: every transfer refuses instead of using nothing.
    EXPECT_FALSE(a.createGPUMaskImage(in));
    EXPECT_EQ(a.createGPUImage(imgDesc::fillDesc(0, 0, 8, 8, gpFloat, gpJustChanels, 3, 1.0f)), nullptr);
    EXPECT_FALSE(a.copyGPUImage(out, std::make_shared<GPImage>()));
    EXPECT_EQ(a.downloadImage(std::make_shared<GPImage>()), nullptr);
    EXPECT_FALSE(a.uploadImage(in, std::make_shared<GPImage>()));
    EXPECT_FALSE(a.setGPUImages(nullptr, std::make_shared<GPImage>(), nullptr, nullptr));
    EXPECT_TRUE(a.downloadResult(out));  // not in device mode: nothing to do
    // A null mask counts as success even without a device, since there is nothing to transfer.
    EXPECT_TRUE(a.createGPUMaskImage(nullptr));

    // A device image without an output is refused by the readiness check.
    a.deviceMode = true;
    a.gpuInImg = std::make_shared<GPImage>();
    EXPECT_FALSE(a.readyImages());
}

TEST(ImagingAlgorithm, DeviceModeOnOpenCL)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // Must come before the uploads: they fail when no device is enabled, as the last block shows.
    GPEngine::instance()->enableDevice(device);

    // The corner is away from (0, 0), so a transfer that mixed up absolute and buffer coordinates
    // would return wrong samples.
    auto in = image(IntRect(2, 3, 102, 53), 3, 4);
    fill(*in, 0.25f);
    {
        // An upload without an output: the device input comes back unchanged.
        PlainAlgorithm a;
        ASSERT_TRUE(a.uploadInputImage(in, nullptr, 9));
        EXPECT_TRUE(a.deviceMode);
        EXPECT_TRUE(a.usesHostImages);
        EXPECT_EQ(a.gpuOutImg, nullptr);
        EXPECT_EQ(a.processingArea, in->area);
        EXPECT_EQ(a.gpuInImg->descriptor().bytesPerChannel, 4);
        auto back = image(in->area, 3, 4);
        // Filled with other values first, so the comparison passes only if the download really
        // writes.
        fill(*back, -1.0f);
        ASSERT_TRUE(a.downloadResult(back));
        EXPECT_EQ(*TypedSample<float>(*back, 101, 52, 2), *TypedSample<float>(*in, 101, 52, 2));
        EXPECT_EQ(*TypedSample<float>(*back, 2, 3, 0), 0.25f + 2 + 30);

        BFImageBufferPtr down = a.downloadImage(a.gpuInImg);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->area, in->area);
        EXPECT_EQ(down->organization.totalChannels, 3);
        EXPECT_EQ(down->bytesPerSample, 4);
        EXPECT_EQ(down->maxValue, 1);
        EXPECT_EQ(*TypedSample<float>(*down, 50, 20, 1), *TypedSample<float>(*in, 50, 20, 1));

        // 99 columns against the device image's 100: an upload needs matching sizes.
        auto narrow = image(IntRect(2, 3, 101, 53), 3, 4);
        EXPECT_FALSE(a.uploadImage(narrow, a.gpuInImg));
        EXPECT_TRUE(a.uploadImage(back, a.gpuInImg));
    }
    {
        // 8-bit with an output and a mask; a device state handed on keeps
        // the results on the device.
        auto bytes = image(IntRect(0, 0, 16, 16), 1, 1);
        auto mask = image(IntRect(0, 0, 16, 16), 1, 1);
        PlainAlgorithm a;
        ASSERT_TRUE(a.uploadInputImageAndMask(bytes, bytes, mask, 9));
        EXPECT_EQ(a.gpuInImg->descriptor().maxChannelValue, 255.0f);
        EXPECT_EQ(a.gpuInImg->descriptor().bytesPerChannel, 1);
        ASSERT_NE(a.gpuMskImg, nullptr);
        // The mask is held with 2 bytes per channel on the device although the host mask has 1.
        EXPECT_EQ(a.gpuMskImg->descriptor().bytesPerChannel, 2);
        EXPECT_TRUE(a.readyImages());
        EXPECT_FALSE(a.usesHostImages);

        PlainAlgorithm next;
        EXPECT_TRUE(next.setGPUImages(a.device, a.gpuInImg, nullptr, a.gpuMskImg));
        EXPECT_EQ(next.processingArea, mask->area);
        EXPECT_TRUE(next.downloadResult(bytes));  // results stay on the device
        // Taking the state empties a, so the device images have to be reached through state from
        // here on.
        ImagingAlgorithm::DeviceState state = a.takeDeviceState();
        EXPECT_EQ(a.gpuMskImg, nullptr);
        PlainAlgorithm third;
        third.setDeviceState(state);
        EXPECT_TRUE(third.deviceMode);
        EXPECT_EQ(third.gpuOutImg, state.output);
    }
    // Disabled only after both blocks above are done with the device, because the next one needs
    // an engine without any.
    GPEngine::instance()->disableDevice(device);
    {
        // No enabled device: the upload fails and leaves device mode.
        PlainAlgorithm a;
        EXPECT_FALSE(a.uploadInputImage(in, nullptr, 9));
        EXPECT_FALSE(a.deviceMode);
        EXPECT_EQ(a.gpuInImg, nullptr);
    }
    // Off the engine's list, but able to run the later tests' explicit launches.
    device->enabled = true;
}

}  // namespace
