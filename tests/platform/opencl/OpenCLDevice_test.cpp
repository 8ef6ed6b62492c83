// The OpenCL device on the machine's OpenCL platform (PoCL's CPU device in CI):
// discovery, memory kinds, mappings, program builds and launches.
#include "BFImageBufferMetaType.h"
#include "ColorTableMetaType.h"
#include "GPOperation.h"
#include "OpenCLDevice.h"
#include "OpenCLEngine.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

namespace
{

class OpenCLDeviceTest : public ::testing::Test
{
protected:
    // Built before each test body runs and destroyed after the body's locals, so it outlives the
    // device, buffers and images a test holds.
    TemporaryHome home;
};

// Fills each sample from its absolute position, not its offset in the area: x 5, y 7, channel 2
// gives 0.005 + 0.07 + 2 = 2.075. With the small areas used here the position part stays below 1,
// so a swapped channel changes the value.
BFImageBufferPtr floatImage(IntRect const& area, int channels)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, channels, false), area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                *TypedSample<float>(*image, x, y, c) = float(x) * 0.001f + float(y) * 0.01f + float(c);
    return image;
}

TEST_F(OpenCLDeviceTest, DescribesItself)
{
    REQUIRE_OPENCL_DEVICE(device);
    EXPECT_TRUE(device->deviceName().startsWith(QStringLiteral("OpenCL: ")));
    EXPECT_EQ(device->deviceType(), 1);
    EXPECT_EQ(device->deviceIdentifier(), QString::number(device->deviceNumber));
    EXPECT_GE(device->deviceNumber, 1);
    EXPECT_EQ(device->detailedDeviceInfo().count(QLatin1Char('\n')), 3);
    // The prefix check also fixes the order: the OpenCL define comes first and the local memory
    // size right after it, while the work-group size may stand anywhere.
    QString const options = device->compilerOptions();
    EXPECT_TRUE(options.startsWith(QStringLiteral("-D GPGPU_COMPILING_FOR_OPENCL -D LOCAL_MEMORY_SIZE=")));
    EXPECT_TRUE(options.contains(QStringLiteral("-D MaxWorkGroupSize=")));
    EXPECT_TRUE(OpenCLEngine::conflictingLibrary().isEmpty());
}

TEST_F(OpenCLDeviceTest, InstanceIsMadeOnceAcrossThreads)
{
    GPEngine* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread writes its own slot, so the array needs no lock; joining all of them before the
    // comparison makes the writes visible here.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = GPEngine::instance(); });
    for (auto& t : threads)
        t.join();
    for (GPEngine* engine : seen)
        EXPECT_EQ(engine, seen[0]);
}

TEST_F(OpenCLDeviceTest, LocalKindStaysBelowLocalMemory)
{
    REQUIRE_OPENCL_DEVICE(device);
    uint64_t const local = device->capabilities()->localMemorySize;
    // A request for the whole of local memory is already refused; one byte less is the largest
    // size accepted.
    EXPECT_EQ(device->createBuffer(1, local, 5, nullptr), nullptr);
    GPBufferPtr buffer = device->createBuffer(1, local - 1, 5, nullptr);
    ASSERT_NE(buffer, nullptr);
    // The object exists and records its size, yet reports itself as not valid. For this kind, a
    // null pointer is the sign of a refused request, not isValid().
    EXPECT_FALSE(buffer->isValid());
    EXPECT_EQ(buffer->size, local - 1);
}

TEST_F(OpenCLDeviceTest, MappingRulesAndWrites)
{
    REQUIRE_OPENCL_DEVICE(device);
    GPBufferPtr shared = device->createBuffer(1, 64, 3, nullptr);
    ASSERT_NE(shared, nullptr);
    int const values[4] = {1, 2, 3, 4};
    EXPECT_TRUE(device->writeBuffer(shared, values, sizeof values, 0));
    EXPECT_FALSE(device->writeBuffer(shared, values, sizeof values, 4));
    int back[4] = {};
    EXPECT_TRUE(device->readBuffer(shared, back, sizeof back));
    EXPECT_EQ(back[3], 4);

    // A buffer holds one mapping at a time, so a second request fails even with another mode and
    // leaves the first in place. Unmapping can be repeated, which lets cleanup code call it
    // without tracking the state.
    ASSERT_NE(device->mapBuffer(shared, 1), nullptr);
    EXPECT_EQ(device->mapBuffer(shared, 3), nullptr);  // already mapped
    EXPECT_TRUE(device->unmapBuffer(shared));
    EXPECT_TRUE(device->unmapBuffer(shared));  // not mapped: nothing to do

    // Kind 4 can be created but refuses writes from the host, whereas kind 2 is already refused at
    // creation here.
    GPBufferPtr priv = device->createBuffer(1, 64, 4, nullptr);
    ASSERT_NE(priv, nullptr);
    EXPECT_FALSE(device->writeBuffer(priv, values, sizeof values, 0));
    EXPECT_EQ(device->createBuffer(1, 64, 2, nullptr), nullptr);
}

TEST_F(OpenCLDeviceTest, WrappedHostImagesStayAliveWhileTheDeviceUsesThem)
{
    REQUIRE_OPENCL_DEVICE(device);
    auto openCL = std::static_pointer_cast<OpenCLDevice>(device);
    BFImageBufferPtr host = floatImage(IntRect(0, 0, 16, 16), 3);
    // Observes the host image without owning it. Once the local pointer is reset, only a reference
    // kept on the device's side can hold it alive.
    std::weak_ptr<BFImageBuffer> watch = host;
    GPImagePtr image = device->uploadImage(host, 2);
    ASSERT_NE(image, nullptr);
    host.reset();
    EXPECT_FALSE(watch.expired());
    image.reset();
    // Dropping the device image need not free the host pixels at once, as the device may still be
    // using them. The check that they are gone is therefore made only after the queue has drained.
    openCL->finish();
    EXPECT_TRUE(watch.expired());
}

TEST_F(OpenCLDeviceTest, TablesMapWithTheirOwnChannelCount)
{
    REQUIRE_OPENCL_DEVICE(device);
    // One dimension of 256 entries with one 4-byte channel: 256 * 1 * 4 = 1024 bytes, the size
    // expected below. Padding each entry to four channels would give 4096.
    auto curve = std::make_shared<ColorTable>(4, 1, 256, nullptr, 1);
    for (int i = 0; i < 256; ++i)
        static_cast<float*>(curve->data)[i] = float(i) / 255.0f;
    GPTablePtr table = device->uploadTable(curve, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->descriptor().bufferSize, 1024);
    // Mode 1 is refused for a table, and the refusal leaves it unmapped, so the request with mode
    // 3 can still succeed.
    EXPECT_EQ(device->mapTable(table, 1), nullptr);
    std::shared_ptr<ColorTable> view = device->mapTable(table, 3);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->channels, 1);
    // Recomputes the size from the view's own fields, so a wrong channel count or length in the
    // view shows even where the descriptor is right.
    EXPECT_EQ(ColorTable::dataSize(view->bytesPerChannel, view->dimension, view->length, view->channels), 1024);
    EXPECT_FLOAT_EQ(static_cast<float*>(view->data)[255], 1.0f);
    EXPECT_TRUE(device->unmapTable(table));
}

TEST_F(OpenCLDeviceTest, CopyThroughKernelReturnsTheInput)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(5, 7, 5 + 37, 7 + 21);  // an origin other than (0, 0)
    BFImageBufferPtr input = floatImage(area, 3);
    // The output starts from a default pixel organization, not a copy of the input's. The
    // comparison therefore goes through TypedSample by coordinate and never compares raw memory.
    auto output = std::make_shared<BFImageBuffer>(PixelOrganization(), area, 4);
    GPOperation op(QStringLiteral(":kernels/PostRead.cl"), QStringLiteral("copyThruForTesting"), 1, 2);
    QList<QVariant> arguments{QVariant::fromValue(input), QVariant::fromValue(output)};
    // The host reads the output as soon as run() returns, so the results must have reached the
    // host image by then. Equality is exact because a copy does no arithmetic that could round.
    ASSERT_TRUE(op.run(device, arguments, 0, nullptr, nullptr));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(*TypedSample<float>(*output, x, y, c), *TypedSample<float>(*input, x, y, c));
}

// The kernel reports the sizes and field offsets its own compiler gives the shared structures. A
// mismatch would make kernels read wrong fields from descriptors filled in by the host, without
// any build error.
TEST_F(OpenCLDeviceTest, DeviceCompilerSeesTheHostDescriptorLayout)
{
    REQUIRE_OPENCL_DEVICE(device);
    GPBufferPtr out = device->createBuffer(1, 36 * sizeof(int), 3, nullptr);
    ASSERT_NE(out, nullptr);
    GPOperation op(QStringLiteral(":kernels/PostRead.cl"), QStringLiteral("SharedDefinitionsLayout"), 1, 2);
    // The only argument is a plain buffer, which has no image area, so the launch sizes are given
    // by hand.
    op.setExplicitSizes(1, 1, 1, 1);
    QList<QVariant> arguments{QVariant::fromValue(out)};
    ASSERT_TRUE(op.run(device, arguments, 0, nullptr, nullptr));
    int seen[36] = {};
    ASSERT_TRUE(device->readBuffer(out, seen, sizeof seen));
    // The order must match the kernel's writes entry by entry. Entries 0 to 17 are the size of
    // imgDesc and its 17 offsets, and 18 to 35 the same for tableDesc, so a failure at entry 18
    // means the size of tableDesc differs.
    int const expected[36] = {
        int(sizeof(imgDesc)),          int(offsetof(imgDesc, top)),           int(offsetof(imgDesc, left)),
        int(offsetof(imgDesc, bottom)), int(offsetof(imgDesc, right)),        int(offsetof(imgDesc, width)),
        int(offsetof(imgDesc, height)), int(offsetof(imgDesc, rowOffset)),    int(offsetof(imgDesc, columnOffset)),
        int(offsetof(imgDesc, dataType)), int(offsetof(imgDesc, maxChannelValue)),
        int(offsetof(imgDesc, bytesPerChannel)), int(offsetof(imgDesc, layout)), int(offsetof(imgDesc, channels)),
        int(offsetof(imgDesc, channelStride)), int(offsetof(imgDesc, pixelStride)), int(offsetof(imgDesc, rowStride)),
        int(offsetof(imgDesc, bufferSize)), int(sizeof(tableDesc)), int(offsetof(tableDesc, dataType)),
        int(offsetof(tableDesc, bytesPerChannel)), int(offsetof(tableDesc, length)), int(offsetof(tableDesc, dimension)),
        int(offsetof(tableDesc, channels)), int(offsetof(tableDesc, pixelStride)), int(offsetof(tableDesc, rowStride)),
        int(offsetof(tableDesc, planeStride)), int(offsetof(tableDesc, increment)), int(offsetof(tableDesc, minX)),
        int(offsetof(tableDesc, minY)), int(offsetof(tableDesc, minZ)), int(offsetof(tableDesc, maxX)),
        int(offsetof(tableDesc, maxY)), int(offsetof(tableDesc, maxZ)), int(offsetof(tableDesc, blend)),
        int(offsetof(tableDesc, bufferSize))};
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(seen[i], expected[i]) << "entry " << i;
    // Pins the absolute size, 17 fields of 4 bytes. The loop above would still pass if host and
    // device both changed in the same way.
    EXPECT_EQ(seen[0], 68);
}

TEST_F(OpenCLDeviceTest, BuildFailuresGiveNoKernel)
{
    REQUIRE_OPENCL_DEVICE(device);
    QTemporaryDir dir;
    QString const broken = dir.filePath(QStringLiteral("Broken.cl"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("__kernel void broken(__global float* a) { a[0] = undeclared; }\n");
    // Closing flushes the source to disk before the build reads it by path.
    file.close();
    GPOperation bad(broken, QStringLiteral("broken"), 1, 2);
    EXPECT_EQ(device->buildKernel(&bad), nullptr);
    // Here the source file is the one the tests above build from, and only the kernel name is
    // unknown; the last case has no source at all. Both end in a null kernel, just as the compile
    // error does.
    GPOperation missing(QStringLiteral(":kernels/PostRead.cl"), QStringLiteral("noSuchKernel"), 1, 2);
    EXPECT_EQ(device->buildKernel(&missing), nullptr);
    GPOperation noFile(QStringLiteral(":kernels/NoSuchFile.cl"), QStringLiteral("x"), 1, 2);
    EXPECT_EQ(device->buildKernel(&noFile), nullptr);
}

}  // namespace
