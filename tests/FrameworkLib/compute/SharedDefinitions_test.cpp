// The index, mirroring and work-group memory helpers of the kernels' shared
// header, run on the machine's OpenCL device.
#include "BFImageBufferMetaType.h"
#include "GPOperation.h"
#include "OpenCLTestDevice.h"
#include "SharedDefinitions.h"
#include "TemporaryHome.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Kernels over the helpers: each output pixel takes samples of other pixels
// through work-group memory (a 2-pixel border around 8 x 8 groups; a copied
// rectangle one pixel larger than the image; bytes copied as they are).
char const* const kSource = R"(
__kernel void neighbours(__global const float* input, imgDesc inDesc, __local float* pdata, uint bytes,
                         __global float* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    imgDesc pdesc;
    load_local_pixels_v2(tx, ty, 8, 8, float, input, inDesc, 0, 2, pdata, 2, 2, lx, ly, pdesc);
    check_pixel_limits(tx, ty, inDesc);
    __global float* o = output + memIndexV2(ty + outDesc.top, tx + outDesc.left, outDesc);
    o[0] = pdata[0 + memIndexPixel(lx - 2, ly - 2, pdesc)];
    o[1] = pdata[1 + memIndexPixel(lx + 2, ly + 1, pdesc)];
    o[2] = pdata[2 + memIndexPixel(lx - 1, ly + 2, pdesc)];
}

__kernel void rectangle(__global const float* input, imgDesc inDesc, __local float* scratch, uint bytes,
                        __global float* output, imgDesc outDesc)
{
    LoadWorkGroupData();
    IntRect area = {inDesc.left - 1, inDesc.top - 1, inDesc.right + 1, inDesc.bottom + 1};
    imgDesc localDesc;
    CopyImageRectToLocal_float(area, 0, 3, scratch, &localDesc, input, inDesc, wgData);
    GP_LOCAL_MEMORY_BARRIER;
    for (int y = inDesc.top + (int)wgData.localID.y; y < inDesc.bottom; y += (int)wgData.workGroupSize.y)
        for (int x = inDesc.left + (int)wgData.localID.x; x < inDesc.right; x += (int)wgData.workGroupSize.x)
        {
            __global float* o = output + memIndexPixel(x, y, outDesc);
            for (int c = 0; c < 3; ++c)
                o[c] = scratch[c + memIndexPixel(x - 1, y - 1, localDesc)];
        }
}

__kernel void bytesAndMirrors(__global const float* input, imgDesc inDesc, __local float* scratch, uint bytes,
                              __global float* output, imgDesc outDesc)
{
    LoadWorkGroupData();
    memcpyGlobalToLocal(scratch, input, inDesc.bufferSize, wgData);
    GP_LOCAL_MEMORY_BARRIER;
    check_pixel_limits_wgData(wgData, inDesc);
    int const x = (int)wgData.threadID.x + inDesc.left;
    int const y = (int)wgData.threadID.y + inDesc.top;
    __global float* o = output + memIndexPixel(x, y, outDesc);
    o[0] = scratch[memIndexPixel(x, y, inDesc)];
    o[1] = input[memIndexMirroredV2(y, x - 2, inDesc)];
    o[2] = input[memIndexPixel_MemBoundChecked(x + 3, y, inDesc) + 2];
}
)";

// Each sample becomes x + 100 * y + 10000 * c, so its value tells which pixel and channel it came
// from: 20604 is column 4, row 6, channel 2. This holds while x and y stay between 0 and 99, and a
// float holds whole numbers of this size exactly, so the tests may compare with plain equality.
BFImageBufferPtr image(IntRect const& area)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = float(x) + 100.0f * float(y) + 10000.0f * float(c);
    return image;
}

// The sample the kernels must read for (x, y) mirrored into the area.
float mirrored(BFImageBuffer const& input, int x, int y, int c)
{
    IntRect const& a = input.area;
    // The macro declares mx itself and takes the last valid coordinate, not the one past it, hence
    // right - 1. With columns 3 to 23, x = 1 folds to 2 * 3 - 1 = 5 and x = 25 to 2 * 23 - 25 =
    // 21; the edge pixel is not repeated.
    mirror_pixel_coordinate(mx, x, a.left, a.right - 1);
    mirror_pixel_coordinate(my, y, a.top, a.bottom - 1);
    return *TypedSample<float>(input, mx, my, c);
}

// Puts the kernels into a file in a temporary folder, because the operation is given a path, and
// runs one of them for each call of run(). The members are constructed before a test's body
// starts, so home exists before the body asks for a device.
class SharedDefinitionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Helpers.cl"));
        // The destructor closes and flushes the file when SetUp returns, so run() finds the whole
        // source on disk.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSource);
    }

    // Runs kernel over input with a local buffer of localBytes, groups of
    // 8 x 8 covering global x global.
    BFImageBufferPtr run(std::shared_ptr<GPDevice>& device, QString const& kernel, BFImageBufferPtr const& input,
                         uint64_t localBytes, unsigned long globalX, unsigned long globalY)
    {
        GPBufferPtr local = device->createBuffer(1, localBytes, 5, nullptr);
        auto output = std::make_shared<BFImageBuffer>(input->organization, input->area, 4);
        GPOperation op(path, kernel, 1, 2);
        op.setExplicitSizes(8, 8, globalX, globalY);
        // Three arguments serve six kernel parameters: an image stands for its samples and the
        // imgDesc after them, the local buffer for its pointer and the uint behind it. The order
        // must stay that of the parameter list, which the three kernels share.
        QList<QVariant> arguments{QVariant::fromValue(input), QVariant::fromValue(local), QVariant::fromValue(output)};
        // Without a local buffer the kernel is not started. Either failure ends in a null result,
        // which the tests assert on before they read samples.
        bool const ok = local && op.run(device, arguments, 0, nullptr, nullptr);
        return ok ? output : nullptr;
    }

    TemporaryHome home;
    QTemporaryDir dir;
    QString path;
};

// Needs no device. mirrored() computes the expected samples of the device tests with
// mirror_pixel_coordinate, so the literal results here are what ties that macro to known numbers.
TEST(SharedDefinitionsHost, MirroringFoldsThenClamps)
{
    // The limits are inclusive: 7 lies past 5 and folds to 2 * 5 - 7 = 3.
    mirror_pixel_coordinate(inside, 7, 0, 5);
    EXPECT_EQ(inside, 3);
    // One fold gives 2 * 5 - 20 = -10, still outside, so the result is clamped to 0.
    mirror_pixel_coordinate(far, 20, 0, 5);
    EXPECT_EQ(far, 0);
    mirror_coordinate(negative, -2, 9);
    EXPECT_EQ(negative, 2);
    // 14 lies past 10 and folds to 2 * 10 - 14 = 6. The macro declares both punt and z.
    mirror_coordinate_local_orig(punt, z, 14, 10, 3);
    EXPECT_TRUE(punt);
    EXPECT_EQ(z, 6);
}

TEST_F(SharedDefinitionsTest, GroupBordersAreLoadedMirroredIntoTheInput)
{
    REQUIRE_OPENCL_DEVICE(device);
    // Neither side a multiple of the group, and an origin other than (0, 0):
    // groups at the corners reach past every edge.
    IntRect const area(3, 5, 3 + 21, 5 + 13);
    BFImageBufferPtr input = image(area);
    // A group's 8 pixels and a border of 2 on either side make 12 each way, with 3 channels of
    // 4-byte floats: 1728 bytes. A wider border in the kernel needs a larger buffer here.
    BFImageBufferPtr out = run(device, QStringLiteral("neighbours"), input, 12 * 12 * 3 * 4, 21, 13);
    ASSERT_NE(out, nullptr);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            // The three offsets repeat those in the kernel and must change with them. At the
            // corner (3, 5), channel 0 asks for (1, 3), which mirrors to (5, 7), so the value is 5
            // + 700 = 705.
            ASSERT_EQ(*TypedSample<float>(*out, x, y, 0), mirrored(*input, x - 2, y - 2, 0)) << x << "," << y;
            ASSERT_EQ(*TypedSample<float>(*out, x, y, 1), mirrored(*input, x + 2, y + 1, 1)) << x << "," << y;
            ASSERT_EQ(*TypedSample<float>(*out, x, y, 2), mirrored(*input, x - 1, y + 2, 2)) << x << "," << y;
        }
}

TEST_F(SharedDefinitionsTest, RectangleCopyReadsMirroredPixels)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(2, 1, 2 + 10, 1 + 6);
    BFImageBufferPtr input = image(area);
    // The 10 x 6 image grown by one pixel on each side is 12 x 8, which sizes the buffer. The
    // global size equals one group, whose items step through the image by the group size: the item
    // with local x 0 writes columns 2 and 10.
    BFImageBufferPtr out = run(device, QStringLiteral("rectangle"), input, 12 * 8 * 3 * 4, 8, 8);
    ASSERT_NE(out, nullptr);
    // Pixel (2, 1) reads (1, 0), outside both edges, which mirrors to (3, 2): 203 in channel 0.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(*TypedSample<float>(*out, x, y, c), mirrored(*input, x - 1, y - 1, c)) << x << "," << y;
}

TEST_F(SharedDefinitionsTest, ByteCopyAndIndexHelpers)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(0, 0, 9, 4);
    BFImageBufferPtr input = image(area);
    // The samples take 9 * 4 * 3 * 4 = 432 bytes, so 4096 leaves ample room for the copy of the
    // whole buffer that a group makes.
    BFImageBufferPtr out = run(device, QStringLiteral("bytesAndMirrors"), input, 4096, 9, 4);
    ASSERT_NE(out, nullptr);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            EXPECT_EQ(*TypedSample<float>(*out, x, y, 0), *TypedSample<float>(*input, x, y, 0));
            // Column left - 2 reads left + 2; the last column reads itself.
            int const m = x - 2 < 0 ? 2 - x : x - 2;
            EXPECT_EQ(*TypedSample<float>(*out, x, y, 1), *TypedSample<float>(*input, m, y, 0));
            // This index is clamped, not mirrored: columns 5 to 8 all read column 8, where
            // mirroring would send column 7 to 6.
            EXPECT_EQ(*TypedSample<float>(*out, x, y, 2), *TypedSample<float>(*input, std::min(x + 3, 8), y, 2));
        }
}

}  // namespace
