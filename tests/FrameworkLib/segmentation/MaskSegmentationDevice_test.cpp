// The segmentation on an OpenCL device: the kernels one by one against
// values worked out by hand, whole runs against the known regions of the
// synthetic scenes and against the processor's result, the drivers' limits,
// and the processor taking over a failed device run.
#include "MaskSegmentation.h"

#include "AbortTester.h"
#include "GPDevice.h"
#include "OpenCLTestDevice.h"
#include "SegmentationFixtures.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace SegmentationFixtures;

namespace
{

// Common settings for the tests. Tests that need other values change single fields afterwards, so
// this call has to come first. The fragment fraction is raised to at least 0.02, while a larger
// default is kept.
void configure(MaskSegmentation& seg)
{
    seg.beta = 0.01f;
    seg.refinementMethod = 11;
    seg.useLABWeighting = true;
    seg.maxIterations = 10000;
    seg.fragmentFraction = std::max(seg.fragmentFractionDefault, 0.02f);
}

// A segmentation in device mode on the test device, with its kernels built.
void onDevice(MaskSegmentation& seg, std::shared_ptr<GPDevice> const& device)
{
    // The kernels are built for the device the object holds, so the device is assigned before
    // prepareKernels. Tests that go through segmentRegion set only the device and choose device or
    // processor with its last argument.
    seg.device = device;
    seg.deviceMode = true;
    seg.prepareKernels();
}

// Returns null when the host image has no matching device format, when the device image cannot be
// created or when the transfer fails.
GPImagePtr upload(MaskSegmentation& seg, BFImageBufferPtr const& host)
{
    imgDesc format;
    if (!ImagingAlgorithm::formatOf(*host, format))
        return nullptr;
    GPImagePtr image = seg.createGPUImage(format);
    return image && seg.device->writeImage(image, host) ? image : nullptr;
}

// Pixels whose two masks differ by more than a tenth of the full value.
int differing(BFImageBuffer const& a, BFImageBuffer const& b)
{
    // Walks the area of the first mask, so the second must cover at least the same rectangle.
    int n = 0;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            n += std::abs(int(*at16(a, x, y)) - int(*at16(b, x, y))) > 3277;
    return n;
}

class AlwaysAbort : public AbortTester
{
public:
    // Answers yes from the first poll on, so a run is cancelled at the first place where it asks.
    bool AbortRequested() override { return true; }
};

// A device run whose refresh of the device working source fails.
class FailingUpload : public MaskSegmentation
{
public:
    // Reports failure without touching either image, which breaks the device run but leaves the
    // processor able to finish.
    bool uploadImage(BFImageBufferPtr, GPImagePtr) override { return false; }
};

}  // namespace

TEST(MaskSegmentationDevice, CopiesPadTheFrameWithTheirOwnValue)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    MaskSegmentation seg;
    onDevice(seg, device);
    BFImageBufferPtr labels = labelRows({"34", "48"});
    GPImagePtr in = upload(seg, labels);
    ASSERT_TRUE(in);
    struct Case
    {
        bool asLabel;
        std::vector<std::string> expected;
    };
    // The target reaches one pixel beyond the 2 x 2 source on each side. Copied as labels, the
    // frame becomes 1, the background label; copied as plain values, it becomes 0.
    for (Case const& c : {Case{true, {"1111", "1341", "1481", "1111"}}, Case{false, {"0000", "0340", "0480", "0000"}}})
    {
        GPImagePtr out = seg.duplicate_on_device(in, false, c.asLabel, IntRect(-1, -1, 3, 3));
        ASSERT_TRUE(out);
        EXPECT_EQ(rowsOf(seg.downloadImage(out)), c.expected);
    }
    // An empty rectangle asks for a copy with the source's own area, so no frame appears.
    GPImagePtr same = seg.duplicate_on_device(in, false, true, IntRect());
    ASSERT_TRUE(same);
    EXPECT_EQ(rowsOf(seg.downloadImage(same)), rowsOf(labels));
    // A missing source gives a null image and status 41, so the caller can tell the reason.
    EXPECT_FALSE(seg.duplicate_on_device(nullptr, false, true, IntRect()));
    EXPECT_EQ(seg.Status(), 41);

    BFImageBufferPtr idx = indexRows({{5, 6}});
    // With the second argument set the image holds indices and is padded with -2. The source is
    // two pixels wide and the copy three, so column 1 keeps its 6 and only column 2 is padding.
    GPImagePtr indices = seg.duplicate_on_device(upload(seg, idx), true, false, IntRect(0, 0, 3, 1));
    ASSERT_TRUE(indices);
    BFImageBufferPtr back = seg.downloadImage(indices);
    EXPECT_EQ(*TypedSample<int32_t>(*back, 2, 0, 0), -2);
    EXPECT_EQ(*TypedSample<int32_t>(*back, 1, 0, 0), 6);
}

TEST(MaskSegmentationDevice, CensusFlagsAndWorkVariables)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    struct Case
    {
        std::vector<std::string> rows;
        std::vector<int> flags;
    };
    // The flags tell whether labels occur, not how often: label 3 occurs four times in the first
    // case and still gives 1. It is the only label in both cases and matches the first flag; label
    // 1 occurs only in the first case and matches the second flag. Labels 2, 4, 8 and a occur only
    // in the second case, where the last four flags are set.
    for (Case const& c : {Case{{"3311", "1133"}, {1, 1, 0, 0, 0, 0}}, Case{{"34a8", "2222"}, {1, 0, 1, 1, 1, 1}}})
    {
        MaskSegmentation seg;
        onDevice(seg, device);
        ASSERT_TRUE(seg.create_vars_image() && seg.create_counters_image());
        seg.deviceClassmap = upload(seg, labelRows(c.rows));
        int f[6];
        ASSERT_TRUE(seg.count_up(f[0], f[1], f[2], f[3], f[4], f[5]));
        EXPECT_EQ(std::vector<int>(f, f + 6), c.flags);
    }
    MaskSegmentation seg;
    onDevice(seg, device);
    ASSERT_TRUE(seg.create_vars_image());
    // The first two values come back as changes and boundaries, in that order; 5 and 7 differ so
    // that a mix-up would show.
    ASSERT_TRUE(seg.SegRef_initialize_vars(5, 7, 1));
    int changes = 0, boundaries = 0;
    ASSERT_TRUE(seg.SegRef_read_vars(changes, boundaries));
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(boundaries, 7);
}

TEST(MaskSegmentationDevice, MorphologyOfMasks)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    MaskSegmentation seg;
    onDevice(seg, device);
    // A single full pixel in the middle makes the window visible: what appears around it is the
    // weight of each position.
    BFImageBufferPtr dot = plane16(IntRect(0, 0, 5, 5), 0);
    *at16(*dot, 2, 2) = 32768;
    GPImagePtr first = upload(seg, dot);
    GPImagePtr scratch = upload(seg, dot);
    // With a window of 3 and a sigma of 1 the weight is e^(-d^2 / 2): d^2 is 1 beside the dot and
    // 2 diagonally. Column 4 is two pixels away, outside the window, and stays 0.
    ASSERT_TRUE(seg.morph_grayscale_dilation(first, scratch, 3, 1.0f));
    BFImageBufferPtr grey = seg.downloadImage(first);
    EXPECT_EQ(*at16(*grey, 2, 2), 32767);  // held to the maximum level
    EXPECT_EQ(*at16(*grey, 3, 2), 19874);  // 32767 e^-0.5
    EXPECT_EQ(*at16(*grey, 3, 3), 12054);  // 32767 e^-1
    EXPECT_EQ(*at16(*grey, 4, 2), 0);

    // Both images are uploaded again because the dilation above has changed them.
    first = upload(seg, dot);
    scratch = upload(seg, dot);
    GPImagePtr const original = first;
    // Each pass writes into the other image and swaps the two handles. After two passes the result
    // is back in the original image, and scratch holds the first pass. One pass reaches (1, 1),
    // the second (0, 0).
    ASSERT_TRUE(seg.morph_binary_dilation(first, scratch, 2));
    EXPECT_EQ(rowsOf(seg.downloadImage(first)).size(), 5u);
    BFImageBufferPtr grown = seg.downloadImage(first);
    BFImageBufferPtr once = seg.downloadImage(scratch);
    EXPECT_EQ(*at16(*grown, 0, 0), 32767);
    EXPECT_EQ(*at16(*once, 0, 0), 0);
    EXPECT_EQ(*at16(*once, 1, 1), 32767);
    EXPECT_EQ(first, original);  // two swaps

    // Exactly half of the full value: the pixel itself becomes set, but it does not spread to its
    // neighbour.
    BFImageBufferPtr mid = plane16(IntRect(0, 0, 3, 1), 0);
    *at16(*mid, 1, 0) = 16384;
    first = upload(seg, mid);
    scratch = upload(seg, mid);
    ASSERT_TRUE(seg.morph_binary_dilation(first, scratch, 1));
    BFImageBufferPtr set = seg.downloadImage(first);
    EXPECT_EQ(*at16(*set, 1, 0), 32767);
    EXPECT_EQ(*at16(*set, 0, 0), 0);
    // Zero passes are a valid request and report success.
    ASSERT_TRUE(seg.morph_binary_erosion(first, scratch, 0));

    // Windows beyond what the kernels are written for are refused.
    EXPECT_FALSE(seg.morph_grayscale_dilation(first, scratch, 17, 2.5f));
    EXPECT_EQ(seg.Status(), 54);
}

TEST(MaskSegmentationDevice, StatisticsPyramidFindsTheChannelExtremes)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // A 5 x 3 image, whose odd sides do not halve evenly, and a single pixel away from the origin,
    // where minimum and maximum coincide.
    for (IntRect area : {IntRect(0, 0, 5, 3), IntRect(2, 1, 3, 2)})
    {
        MaskSegmentation seg;
        onDevice(seg, device);
        // The first channel grows with x and y, so its extremes sit in opposite corners: 0 and 4 +
        // 20 = 24 for the larger area, 12 for both in the single pixel.
        BFImageBufferPtr host = rgbImage(area, [](int x, int y) {
            return Colour{float(x + 10 * y), -float(x * y), 0.5f};
        });
        seg.deviceWorkingSource = upload(seg, host);
        float lo[3], hi[3];
        // One call finds one extreme: the last argument selects the maximum, and the array for the
        // other extreme may be null.
        ASSERT_TRUE(seg.reduce_stats(seg.deviceWorkingSource, lo, nullptr, false));
        ASSERT_TRUE(seg.reduce_stats(seg.deviceWorkingSource, nullptr, hi, true));
        EXPECT_EQ(lo[0], float(area.left + 10 * area.top));
        EXPECT_EQ(hi[0], float(area.right - 1 + 10 * (area.bottom - 1)));
        // For the single pixel the maximum is -2. A search that started from 0 instead of from the
        // data would miss it.
        EXPECT_EQ(hi[1], -float(area.left * area.top));
        EXPECT_EQ(lo[2], 0.5f);
    }
}

TEST(MaskSegmentationDevice, DiscIsRecoveredAndAgreesWithTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    for (int band : {0, 7})
    {
        DiscScene const scene(96, 20, 6);
        MaskSegmentation gpu;
        configure(gpu);
        gpu.set_edge_band(band);
        gpu.device = device;
        BFImageBufferPtr gpuMask = plane16(scene.area, 0);
        ASSERT_TRUE(gpu.segmentRegion(scene.source, scene.paintedClassmap(), gpuMask, nullptr, true)) << gpu.Status();
        // Without this check a run that had fallen back to the processor would pass, and the
        // comparison below would set the processor against itself.
        EXPECT_FALSE(gpu.processorRetry) << band;
        EXPECT_EQ(scene.hardMismatches(*gpuMask, 2.0f), 0) << band;

        MaskSegmentation cpu;
        configure(cpu);
        cpu.set_edge_band(band);
        BFImageBufferPtr cpuMask = plane16(scene.area, 0);
        ASSERT_TRUE(cpu.segmentRegion(scene.source, scene.paintedClassmap(), cpuMask, nullptr, false));
        // The two need not match exactly: up to 20 of the 9216 pixels may differ noticeably.
        EXPECT_LE(differing(*gpuMask, *cpuMask), 20) << band;
    }
}

TEST(MaskSegmentationDevice, TwoTexturesAndTheLassoOnTheDevice)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    TextureScene const textures(128, 64);
    MaskSegmentation seg;
    configure(seg);
    seg.device = device;
    BFImageBufferPtr mask = plane16(textures.area, 0);
    ASSERT_TRUE(seg.segmentRegion(textures.source, textures.paintedClassmap(), mask, nullptr, true)) << seg.Status();
    EXPECT_FALSE(seg.processorRetry);
    EXPECT_EQ(textures.mismatches(*mask, 1.5f), 0);

    DiscScene scene(80, 16, 0, false);
    MaskSegmentation lasso;
    configure(lasso);
    // These fields replace what configure has set, so they must follow it.
    lasso.refinementMethod = 21;
    lasso.lassoPixelThreshold = 0.002f;
    lasso.lassoSpread = 0.5f;
    lasso.useLABWeighting = false;
    lasso.device = device;
    // Only a background border, label 1, and a 68 x 68 block of label 4 to be decided. No pixel is
    // marked as subject; the run has to find the disc itself.
    BFImageBufferPtr labels = plane16(scene.area, 1);
    for (int y = 6; y < 74; ++y)
        for (int x = 6; x < 74; ++x)
            *at16(*labels, x, y) = 4;
    BFImageBufferPtr lassoMask = plane16(scene.area, 0);
    ASSERT_TRUE(lasso.segmentRegion(scene.source, labels, lassoMask, nullptr, true)) << lasso.Status();
    EXPECT_FALSE(lasso.processorRetry);
    // The spread counts iterations, as on the processor: 80 x 0.5 at most.
    EXPECT_LE(lasso.iterationCount, 40);
    EXPECT_EQ(scene.hardMismatches(*lassoMask, 1.5f), 0);
}

TEST(MaskSegmentationDevice, DriverCountsIterationsAgainstTheLimit)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    DiscScene const scene(64, 20, 4);
    MaskSegmentation seg;
    configure(seg);
    seg.maxIterations = 3;
    seg.device = device;
    // segment is called directly here, so the device mode and the kernels, which segmentRegion
    // otherwise looks after, are set up by hand.
    seg.deviceMode = true;
    seg.prepareKernels();
    // Still changing at the limit: the run fails with 30.
    EXPECT_FALSE(seg.segment(scene.source, scene.paintedClassmap()));
    EXPECT_EQ(seg.iterationCount, 3);
    EXPECT_EQ(seg.Status(), 30);

    MaskSegmentation none;
    configure(none);
    // A limit of zero leaves no iteration in which the labels could settle, so it ends with the
    // same status as a limit that is too low.
    none.maxIterations = 0;
    none.device = device;
    none.deviceMode = true;
    EXPECT_FALSE(none.segment(scene.source, scene.paintedClassmap()));
    EXPECT_EQ(none.Status(), 30);
}

TEST(MaskSegmentationDevice, AFailedDeviceRunIsRepeatedOnTheProcessorButACancelIsNot)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    DiscScene const scene(64, 16, 4);
    FailingUpload seg;
    configure(seg);
    seg.set_edge_band(5);
    seg.device = device;
    BFImageBufferPtr mask = plane16(scene.area, 0);
    // The call as a whole succeeds although the device run fails, because the processor repeats it
    // from the same inputs.
    ASSERT_TRUE(seg.segmentRegion(scene.source, scene.paintedClassmap(), mask, nullptr, true)) << seg.Status();
    EXPECT_TRUE(seg.processorRetry);
    // The fallback also leaves the object in processor mode, so a caller can read from the two
    // flags what happened.
    EXPECT_FALSE(seg.deviceMode);
    EXPECT_EQ(scene.hardMismatches(*mask, 2.0f), 0);

    MaskSegmentation cancelled;
    configure(cancelled);
    AlwaysAbort abort;
    cancelled.abortTester = &abort;
    cancelled.devicePassesPerCycle = 1;
    cancelled.device = device;
    // The odd starting value shows whether a cancelled run writes to the caller's mask; it must
    // not.
    BFImageBufferPtr untouched = plane16(scene.area, 123);
    EXPECT_FALSE(cancelled.segmentRegion(scene.source, scene.paintedClassmap(), untouched, nullptr, true));
    EXPECT_EQ(cancelled.Status(), 26);
    // A cancel is the user's wish and not a device failure, so repeating the work on the processor
    // would be wrong.
    EXPECT_FALSE(cancelled.processorRetry);
    EXPECT_EQ(*at16(*untouched, 32, 32), 123);
}

TEST(MaskSegmentationDevice, TwoSegmentationsOnTwoThreadsKeepTheirOwnRecords)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    DiscScene const small(64, 14, 4);
    TextureScene const textures(128, 64);
    BFImageBufferPtr discMask = plane16(small.area, 0);
    BFImageBufferPtr textureMask = plane16(textures.area, 0);
    bool discOk = false, texturesOk = false;
    // Each thread builds its own segmentation, and the two share only the device. A run that fell
    // back to the processor counts as failed, so that trouble between the threads is not hidden by
    // a correct mask.
    auto run = [&](BFImageBufferPtr source, BFImageBufferPtr labels, BFImageBufferPtr mask, bool& ok) {
        MaskSegmentation seg;
        configure(seg);
        seg.device = device;
        ok = seg.segmentRegion(source, labels, mask, nullptr, true) && !seg.processorRetry;
    };
    // std::thread copies its arguments. The masks are shared pointers, so the copies still lead to
    // the same pixels, but the result flag needs std::ref to reach the caller's variable.
    std::thread a(run, small.source, small.paintedClassmap(), discMask, std::ref(discOk));
    std::thread b(run, textures.source, textures.paintedClassmap(), textureMask, std::ref(texturesOk));
    // The masks and flags may be read only after both joins; before that the threads may still be
    // writing them.
    a.join();
    b.join();
    EXPECT_TRUE(discOk);
    EXPECT_TRUE(texturesOk);
    EXPECT_EQ(small.hardMismatches(*discMask, 2.0f), 0);
    EXPECT_EQ(textures.mismatches(*textureMask, 1.5f), 0);
}

TEST(MaskSegmentationDevice, EdgeShiftMatchesTheProcessorWithinATolerance)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    DiscScene const scene(48, 12, 0);
    for (float shift : {2.0f, -2.0f, 0.5f})
    {
        // Index 0 holds the processor's mask and index 1 the device's, matching the loop variable
        // below.
        BFImageBufferPtr masks[2];
        for (int onGpu = 0; onGpu < 2; ++onGpu)
        {
            MaskSegmentation seg;
            configure(seg);
            seg.edgeShift = shift;
            // The device is assigned in both rounds; only the last argument of segmentRegion
            // decides whether it is used.
            seg.device = device;
            masks[onGpu] = plane16(scene.area, 0);
            // Subject and background only: nothing to refine, the mask is formed and shifted.
            ASSERT_TRUE(seg.segmentRegion(scene.source, scene.truth(), masks[onGpu], nullptr, onGpu == 1)) << shift;
            EXPECT_FALSE(seg.processorRetry);
        }
        EXPECT_LE(differing(*masks[0], *masks[1]), 4) << shift;
        int const centre = *at16(*masks[1], 24, 24);
        // Growing must keep the disc's centre full, and 32767 counts as full as well as 32768.
        // Shrinking by 2 need only leave something there, as the radius is 12.
        EXPECT_GE(centre, shift > 0 ? 32767 : 1) << shift;
        EXPECT_EQ(*at16(*masks[1], 0, 0), 0) << shift;
    }
}

TEST(MaskSegmentationDevice, ColourAndNormalisationKernelsAgreeWithTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // An area away from the origin, so a kernel that mixed up image coordinates and buffer
    // positions would give different values.
    IntRect const area(3, 2, 19, 10);
    auto colour = [](int x, int y) {
        return Colour{0.5f + 0.5f * noise(x, y, 0), 0.5f + 0.5f * noise(x, y, 1), 0.5f + 0.5f * noise(x, y, 2)};
    };
    for (bool lab : {true, false})
    {
        MaskSegmentation cpu;
        cpu.useLABWeighting = lab;
        // Set to the same value on both objects, since the method decides which steps run in
        // setup_images and so what the working source holds.
        cpu.refinementMethod = 21;  // normalised before the colour step
        ASSERT_TRUE(cpu.setup_images(rgbImage(area, colour), plane16(area, 4)));

        MaskSegmentation gpu;
        onDevice(gpu, device);
        gpu.useLABWeighting = lab;
        gpu.refinementMethod = 21;
        ASSERT_TRUE(gpu.setup_images(rgbImage(area, colour), plane16(area, 4))) << gpu.Status();
        BFImageBufferPtr back = gpu.downloadImage(gpu.deviceWorkingSource);
        ASSERT_TRUE(back);
        // Keeps the largest difference in any channel of any pixel, so one bad sample is enough to
        // fail and is not averaged away.
        float worst = 0.0f;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::fabs(TypedSample<float>(*back, x, y, 0)[c] -
                                                      TypedSample<float>(*cpu.workingSource, x, y, 0)[c]));
        // The processor converts through its tables: within one LAB unit (0.01 scaled).
        EXPECT_LT(worst, lab ? 1e-2f : 1e-5f) << (lab ? "LAB" : "RGB");
        for (int c = 0; c < 3; ++c)
        {
            // The extremes come from the statistics kernels on one side and a processor loop on
            // the other, so they are compared to within float rounding.
            EXPECT_FLOAT_EQ(gpu.sourceMinimum[c], cpu.sourceMinimum[c]);
            EXPECT_FLOAT_EQ(gpu.sourceMaximum[c], cpu.sourceMaximum[c]);
        }
    }
}

TEST(MaskSegmentationDevice, FractionalMaskKernelPlacesBandPixelsLikeTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // Pixel 0 background reference (0.2), 1 subject reference (0.6); the
    // band pixels 2..4: halfway, without a background and without a subject
    // reference; 5 unclassified.
    IntRect const area(0, 0, 6, 1);
    float const red[6] = {0.2f, 0.6f, 0.4f, 0.4f, 0.4f, 0.4f};
    BFImageBufferPtr source = rgbImage(area, [&](int x, int) { return Colour{red[x], 0, 0}; });
    MaskSegmentation seg;
    onDevice(seg, device);
    seg.deviceWorkingSource = upload(seg, source);
    // Pixel 1 is the subject reference, so its index is 1 x 3 = 3; pixel 0 is the background
    // reference, index 0.
    int const s = 3, b = 0;  // references: pixel index times three channels
    seg.deviceClassmap = upload(seg, labelRows({"134442"}));
    // An index of -1 means that no reference was found, while -2 marks the two reference pixels,
    // which need none themselves.
    seg.deviceSubjectIndices = upload(seg, indexRows({{-2, -2, s, s, -1, -1}}));
    seg.deviceBackgroundIndices = upload(seg, indexRows({{-2, -2, b, -1, b, -1}}));
    // The output starts at 999, a value no pixel should end with, so even the pixels expected to
    // be 0 must really be written.
    seg.gpuOutImg = upload(seg, plane16(area, 999));
    ASSERT_TRUE(seg.Calculate_fractional_mask()) << seg.Status();
    BFImageBufferPtr mask = seg.downloadImage(seg.gpuOutImg);
    float const l2 = (0.6f - 0.2f) * (0.6f - 0.2f);
    // The pixel's place on the line from background to subject colour: 0.2 x 0.4 / 0.16 = 0.5,
    // about 16384. The small addend keeps the division defined when both references have the same
    // colour.
    int const halfway = int((0.4f - 0.2f) * (0.6f - 0.2f) / (l2 + 0.000001f) * 32768.0f);
    // A band pixel without a background reference counts as full subject, one without a subject
    // reference as background. The unclassified pixel is 0 as well.
    std::vector<int> const expected = {0, 32768, halfway, 32768, 0, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_NEAR(*at16(*mask, x, 0), expected[size_t(x)], 1) << x;
}
