// The hot- and zero-pixel repairs on the OpenCL device against the
// processor's on a real picture in RLSE codes with planted defects: single
// pixels, 3x3 clusters, clusters that overlap, defects at the edges.
#include "CameraDenoise.h"
#include "ColorManager.h"
#include "GPDevice.h"
#include "GPImage.h"
#include "HotPixelRepair.h"
#include "NoisyCameraPicture.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"
#include "ZeroBlackPixelRepair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Left, top, right and bottom, the last two exclusive: 100 columns by 80 rows, so offsets from the
// corner run 0 to 99 and 0 to 79. The planting and the comparisons both use it, so a change of
// size also moves what counts as an edge.
IntRect const kWindow(150, 120, 250, 200);

// The repairs write into the buffers they are given, so each run needs a buffer of its own with
// the defects still in it. maxValue is not among the constructor's arguments and has to be carried
// over by hand.
BFImageBufferPtr copyOf(BFImageBuffer const& image)
{
    auto copy = std::make_shared<BFImageBuffer>(image.organization, image.area, image.bytesPerSample, false);
    copy->maxValue = image.maxValue;
    copy->CopyFrom(image.area, image);
    return copy;
}

// The picture in RLSE codes with defects planted (offsets in code values).
BFImageBufferPtr defectiveRlsePicture(BuiltInTestPicture const& picture)
{
    BFImageBufferPtr image = noisyCameraPicture(picture, kWindow, 4);
    if (!image)
        return nullptr;
    image->organization.SetColorSpace(ColorManager::kCameraNative);
    // Converts in place, and has to come before the planting: the offsets below are meant in
    // converted code values. A failure gives null, which the tests assert on.
    if (!CameraDenoise().camera_to_rlse(*image, 0, 0, 0))
        return nullptr;
    // Adds to what the picture holds instead of setting it, so defects planted on the same sample
    // sum up. TypedSample<float> requires the image to have float samples.
    auto add = [&](int x, int y, int c, float d) { *TypedSample<float>(*image, kWindow.left + x, kWindow.top + y, c) += d; };
    add(10, 10, 1, 3000.0f);   // single bright
    add(30, 12, 0, -1000.0f);  // single dark
    add(0, 0, 2, 4000.0f);     // in the corner
    add(99, 40, 1, 2600.0f);   // on the right edge
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            add(50 + i, 50 + j, 0, 3500.0f);           // a bright cluster
            // The integer j / 2 shifts only the last row: columns 70 to 72 on rows 20 and 21, then
            // 71 to 73 on row 22. The second cluster covers columns 72 to 74 on rows 21 to 23, so
            // (72, 21), (72, 22) and (73, 22) get both offsets, 6200 in all.
            add(70 + i + j / 2, 20 + j, 1, 3200.0f);   // two that overlap
            add(72 + i, 21 + j, 1, 3000.0f);
            add(i, 78 - j, 2, -2000.0f);                // a dark one at the bottom edge
        }
    return image;
}

}  // namespace

// Runs equal copies through the processor and the device at each strength and accepts no
// difference at all, so a change to the arithmetic of one side has to be made on the other too.
TEST(HotPixelRepairDevice, RepairsGiveTheProcessorPicture)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    BuiltInTestPicture const picture = ConvertBuiltInPicture();
    // A width of 0 is how the conversion reports that it made no picture; the test is then
    // skipped, not failed.
    if (picture.width == 0)
        GTEST_SKIP() << "ImageMagick's convert is not available";
    BFImageBufferPtr const defective = defectiveRlsePicture(picture);
    ASSERT_TRUE(defective);
    int const kind = device->defaultBufferKind();
    // Strength 0 is no off switch: the check at the end of the loop expects a change above 1000
    // codes for it as well.
    for (float strength : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(strength);
        HotPixelRepair cpu;
        cpu.settings.hotPixelStrength = strength;
        BFImageBufferPtr const expected = copyOf(*defective);
        // Repairs the buffer in place, so from here on it holds the reference result.
        ASSERT_TRUE(cpu.repair_hot_pixels_cpu(expected));

        HotPixelRepair gpu;
        gpu.settings.hotPixelStrength = strength;
        BFImageBufferPtr const onDevice = copyOf(*defective);
        GPImagePtr const image = device->uploadImage(onDevice, kind);
        ASSERT_TRUE(image);
        std::shared_ptr<GPDevice> used = device;
        ASSERT_TRUE(gpu.repair_hot_pixels_gpu(used, image));
        // Starts as the defective picture, so a download that wrote nothing would fail the check
        // that the picture was changed.
        BFImageBufferPtr const result = copyOf(*defective);
        ASSERT_TRUE(device->copyImage(result, image, IntRect()));
        EXPECT_EQ(largestDifference(*result, *expected, kWindow), 0.0);
        // Repaired, not copied.
        EXPECT_GT(largestDifference(*result, *defective, kWindow), 1000.0);
    }
    // A fractional alpha has no device form: refused, the image as it was.
    HotPixelRepair fractional;
    fractional.settings.blackPixelAlpha = 2.5f;
    BFImageBufferPtr const onDevice = copyOf(*defective);
    GPImagePtr const image = device->uploadImage(onDevice, kind);
    std::shared_ptr<GPDevice> used = device;
    // The refusal has to come before anything is written to the image; downloading it again and
    // comparing with the defective picture shows that.
    EXPECT_FALSE(fractional.repair_hot_pixels_gpu(used, image));
    BFImageBufferPtr const result = copyOf(*defective);
    ASSERT_TRUE(device->copyImage(result, image, IntRect()));
    EXPECT_EQ(largestDifference(*result, *defective, kWindow), 0.0);
}

TEST(HotPixelRepairDevice, ZeroPixelsGiveTheProcessorMedians)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    BuiltInTestPicture const picture = ConvertBuiltInPicture();
    if (picture.width == 0)
        GTEST_SKIP() << "ImageMagick's convert is not available";
    BFImageBufferPtr const defective = defectiveRlsePicture(picture);
    ASSERT_TRUE(defective);
    // Zeros, NaN and a dark corner below the threshold.
    *TypedSample<float>(*defective, kWindow.left + 5, kWindow.top + 6, 0) = 0.0f;
    *TypedSample<float>(*defective, kWindow.left + 6, kWindow.top + 6, 1) = std::nanf("");
    *TypedSample<float>(*defective, kWindow.left, kWindow.top, 2) = 12.0f;
    // The three samples above were changed in the shared picture before the loop, so each copy
    // taken below contains them.
    int const kind = device->defaultBufferKind();
    for (int window : {3, 5})
    {
        SCOPED_TRACE(window);
        ZeroBlackPixelRepair cpu;
        cpu.settings.zeroPixelWindow = window;
        cpu.settings.zeroPixelThreshold = 9000.0f;
        BFImageBufferPtr const expected = copyOf(*defective);
        BFImageBufferPtr const scratch = copyOf(*defective);
        // The result is read from the first argument, the second being working space. The device
        // call below is the other way round: source first, result second.
        ASSERT_TRUE(cpu.fix_zero_pixels(expected, scratch));

        HotPixelRepair gpu;
        gpu.settings.zeroPixelWindow = window;
        gpu.settings.zeroPixelThreshold = 9000.0f;
        BFImageBufferPtr const in = copyOf(*defective);
        BFImageBufferPtr const out = copyOf(*defective);
        GPImagePtr const deviceIn = device->uploadImage(in, kind);
        GPImagePtr const deviceOut = device->uploadImage(out, kind);
        std::shared_ptr<GPDevice> used = device;
        ASSERT_TRUE(gpu.fix_zero_pixels_gpu(used, deviceIn, deviceOut));
        BFImageBufferPtr const result = copyOf(*defective);
        ASSERT_TRUE(device->copyImage(result, deviceOut, IntRect()));
        EXPECT_EQ(largestDifference(*result, *expected, kWindow), 0.0);
        // Checked apart from the difference, since comparisons with NaN are false and a largest
        // value found by comparing can pass over one.
        EXPECT_TRUE(std::isfinite(*TypedSample<float>(*result, kWindow.left + 6, kWindow.top + 6, 1)));
    }
}

TEST(HotPixelRepairDevice, BlackPixelsGiveTheProcessorMeans)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    BuiltInTestPicture const picture = ConvertBuiltInPicture();
    if (picture.width == 0)
        GTEST_SKIP() << "ImageMagick's convert is not available";
    BFImageBufferPtr const defective = defectiveRlsePicture(picture);
    ASSERT_TRUE(defective);
    // Deep dips that pass the 5000-code threshold, one at an edge.
    *TypedSample<float>(*defective, kWindow.left + 40, kWindow.top + 30, 0) -= 9000.0f;
    *TypedSample<float>(*defective, kWindow.left, kWindow.top + 60, 2) -= 8000.0f;
    std::vector<float> const table = linearNoiseTable(0.0f, 90000.0f);
    int const kind = device->defaultBufferKind();
    for (float strength : {0.0f, 1.0f})
    {
        SCOPED_TRACE(strength);
        // One function fills both settings, so the two sides cannot drift apart. The loop variable
        // is a reference to a pointer, without which the assignment would change a copy and leave
        // varianceTables as it was. The entries point into the one vector, which therefore has to
        // outlive both repairs and must not be resized.
        auto configure = [&](PixelRepairSettings& s) {
            s.hotPixelStrength = strength;
            for (float const*& t : s.varianceTables)
                t = table.data();
            s.tableLength = int64_t(table.size());
        };
        ZeroBlackPixelRepair cpu;
        configure(cpu.settings);
        BFImageBufferPtr const expected = copyOf(*defective);
        // Source first, result second. The shared picture is passed without a copy and used again
        // afterwards, so the call must leave it unchanged.
        ASSERT_TRUE(cpu.fix_black_pixels(defective, expected));

        HotPixelRepair gpu;
        configure(gpu.settings);
        BFImageBufferPtr const in = copyOf(*defective);
        BFImageBufferPtr const out = copyOf(*defective);
        GPImagePtr const deviceIn = device->uploadImage(in, kind);
        GPImagePtr const deviceOut = device->uploadImage(out, kind);
        std::shared_ptr<GPDevice> used = device;
        ASSERT_TRUE(gpu.fix_black_pixels_gpu(used, deviceIn, deviceOut));
        BFImageBufferPtr const result = copyOf(*defective);
        ASSERT_TRUE(device->copyImage(result, deviceOut, IntRect()));
        EXPECT_EQ(largestDifference(*result, *expected, kWindow), 0.0);
        // The output began as a copy of the defective picture, so a run that wrote nothing would
        // give 0 here. Filling a dip of 8000 or 9000 gives a change of the size asked for.
        EXPECT_GT(largestDifference(*result, *defective, kWindow), 5000.0);
    }
}
