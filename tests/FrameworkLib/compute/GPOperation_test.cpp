// Kernel operations and transfers against a fake device: keys, work sizes,
// descriptors and the argument rules.
#include "BFImageBufferMetaType.h"
#include "CPUEngine.h"
#include "ColorTableMetaType.h"
#include "EasyTransfer.h"
#include "FakeComputeDevice.h"
#include "GPOperation.h"
#include "ImgDescFromBuffer.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A buffer that reports itself valid and adds no storage of its own. It is enough for these tests,
// which look at descriptors and sizes and never at pixels.
class HostMemory : public GPBuffer
{
public:
    explicit HostMemory(uint64_t size) : GPBuffer(3, 1, size) {}
    bool isValid() const override { return true; }
};

struct TestRecord
{
    int value;
};

// A type that a QVariant can hold but that the operation does not know as a kernel argument.
struct NotAKernelArgument
{
    int value = 0;
};

}  // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(NotAKernelArgument)

namespace
{

// The descriptor is made first because the size of the buffer is taken from it.
GPImagePtr deviceImage(int width, int height)
{
    imgDesc const desc = imgDesc::fillDesc(0, 0, width, height, gpFloat, gpRGB_interleaved, 3, 1.0f);
    return std::make_shared<GPImage>(std::make_shared<HostMemory>(desc.bufferSize), desc);
}

class GPOperationTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    // The limit of 1000 work items is the number behind the local sizes expected below. The device
    // is declared after home, so it is built later and destroyed earlier.
    std::shared_ptr<GPDevice> device = std::make_shared<FakeComputeDevice>(QStringLiteral("Operations"), 1000);
};

TEST_F(GPOperationTest, OperationKeyJoinsNamesAndNumbers)
{
    EasyTransfer<TestRecord> transfer(QStringLiteral(":kernels/Segmentation.cl"), QStringLiteral("SEG_copy_LabelType"));
    // The trailing 12 is not twelve but the operation's two numbers, 1 and 2, written one after
    // the other.
    EXPECT_EQ(transfer.operationKey(), QStringLiteral(":kernels/Segmentation.clSEG_copy_LabelType12"));
    // The same key returns the same operation object, so state left in it is seen by the next run.
    EXPECT_EQ(transfer.operation(transfer.operationKey()), transfer.operation(transfer.operationKey()));
    EXPECT_EQ(transfer.argumentSize(), sizeof(TestRecord));
}

TEST_F(GPOperationTest, AutomaticLocalSizeFollowsTheShape)
{
    // The last argument selects the shape: 2 is a square, 3 a column, and 0 leaves the choice to
    // the third argument, where 1 gives a row and 2 a square. A square side is the whole part of
    // the root of 1000: 31 * 31 = 961 fits, 32 * 32 = 1024 does not.
    GPOperation square(QStringLiteral("f"), QStringLiteral("k"), 1, 2);
    GPOperation automatic(QStringLiteral("f"), QStringLiteral("k"), 1, 0);
    GPOperation automaticSquare(QStringLiteral("f"), QStringLiteral("k"), 2, 0);
    GPOperation column(QStringLiteral("f"), QStringLiteral("k"), 1, 3);
    struct Case
    {
        GPOperation* op;
        size_t x, y;
    } const cases[] = {{&square, 31, 31}, {&automatic, 1000, 1}, {&automaticSquare, 31, 31}, {&column, 1, 1000}};
    for (Case const& c : cases)
    {
        // The limit is known only for a device the operation was built for, so building comes
        // first.
        ASSERT_TRUE(c.op->buildForDevice(device));
        size_t x = 0, y = 0;
        c.op->automaticLocalSize(device.get(), x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(GPOperationTest, ExplicitLocalSizeCoversTheOutputArea)
{
    GPOperation op(QStringLiteral("f"), QStringLiteral("k"), 1, 2);
    ASSERT_TRUE(op.buildForDevice(device));
    // The last two sizes are 0, which leaves the area to the image. Groups are rounded up to cover
    // it: 100 / 16 and 50 / 8 are both 6.25 and become 7. The unused third dimension is 1.
    op.setExplicitSizes(16, 8, 0, 0);
    QList<QVariant> const arguments{QVariant::fromValue(deviceImage(100, 50))};
    int dimensions = 0;
    std::vector<unsigned long> local, groups;
    ASSERT_TRUE(op.getLocalWorkDimensionsAndNumberOfGroups(device.get(), arguments, dimensions, local, groups));
    EXPECT_EQ(dimensions, 2);
    EXPECT_EQ(local, (std::vector<unsigned long>{16, 8, 1}));
    EXPECT_EQ(groups, (std::vector<unsigned long>{7, 7, 1}));
}

// An operation keeps its kernels per device. If it told devices apart by address alone, the second
// device here would be handed the first one's kernel and its limit of 100.
TEST_F(GPOperationTest, ADeviceMadeWhereAFreedOneLivedBuildsItsOwnKernel)
{
    // Both devices live in the same storage, so the second has the first's address.
    alignas(FakeComputeDevice) unsigned char storage[sizeof(FakeComputeDevice)];
    // The storage is a local array, so the deleter runs the destructor but must not free the
    // memory.
    auto destroyOnly = [](GPDevice* d) { d->~GPDevice(); };
    GPOperation op(QStringLiteral("f"), QStringLiteral("k"), 1, 1);

    std::shared_ptr<GPDevice> first(new (storage) FakeComputeDevice(QStringLiteral("first"), 100), destroyOnly);
    ASSERT_TRUE(op.buildForDevice(first));
    // The serial is copied now because the device is destroyed before the comparison.
    uint64_t const firstSerial = first->serial();
    // The first device has to end here, before the second is constructed in the same bytes.
    first.reset();

    std::shared_ptr<GPDevice> second(new (storage) FakeComputeDevice(QStringLiteral("second"), 400), destroyOnly);
    ASSERT_EQ(static_cast<void*>(second.get()), static_cast<void*>(storage));
    EXPECT_NE(second->serial(), firstSerial);
    EXPECT_EQ(op.kernelForDevice(second.get()), nullptr);
    ASSERT_TRUE(op.buildForDevice(second));
    size_t x = 0, y = 0;
    op.automaticLocalSize(second.get(), x, y);
    // 400 is the second device's own limit; a kernel left from the first would give 100.
    EXPECT_EQ(x, 400u);
    second.reset();
}

TEST_F(GPOperationTest, SizeListsOtherThanNoneTwoOrFourFailBeforeLaunching)
{
    // The cast holds because the fixture creates a FakeComputeDevice; it gives access to the
    // launch counter.
    auto* fakeDevice = static_cast<FakeComputeDevice*>(device.get());
    EasyTransfer<TestRecord> transfer(QStringLiteral(":kernels/Test.cl"), QStringLiteral("sizes"));
    QList<QVariant> const arguments{QVariant::fromValue(deviceImage(8, 8))};
    // The counter stays at 0, so the list of three is refused before the device is asked to do
    // anything. The list of two then launches once with the same arguments.
    EXPECT_FALSE(transfer.runWithArguments(arguments, false, {1, 2, 3}, device));
    EXPECT_EQ(fakeDevice->launches, 0);
    EXPECT_TRUE(transfer.runWithArguments(arguments, false, {4, 4}, device));
    EXPECT_EQ(fakeDevice->launches, 1);
}

TEST_F(GPOperationTest, UnknownArgumentTypesFailTheRun)
{
    auto* fakeDevice = static_cast<FakeComputeDevice*>(device.get());
    GPOperation op(QStringLiteral("f"), QStringLiteral("k"), 1, 2);
    // The image is a valid argument, so the refusal is due to the unknown type alone.
    QList<QVariant> arguments{QVariant::fromValue(NotAKernelArgument()), QVariant::fromValue(deviceImage(8, 8))};
    EXPECT_FALSE(op.run(device, arguments, 0, nullptr, nullptr));
    EXPECT_EQ(fakeDevice->launches, 0);
}

TEST_F(GPOperationTest, FailedRunsClearTheirExplicitSizes)
{
    // The temporary engine ends with this statement; the shared pointer keeps its device alive.
    std::shared_ptr<GPDevice> cpu = CPUEngine().devices().first();
    EasyTransfer<TestRecord> transfer(QStringLiteral(":kernels/Test.cl"), QStringLiteral("stale"));
    QList<QVariant> const arguments{QVariant::fromValue(deviceImage(8, 8))};
    EXPECT_FALSE(transfer.runWithArguments(arguments, false, {4, 4, 8, 8}, cpu));
    // Operations are cached by key, so sizes left behind by a failed run would be applied to a
    // later run that passes none.
    EXPECT_FALSE(transfer.operation(transfer.operationKey())->hasExplicitSizes());
}

TEST_F(GPOperationTest, DescriptorOfHostImages)
{
    imgDesc desc;
    // The rectangle is left, top, right, bottom: 110 - 10 = 100 wide and 70 - 20 = 50 high. The
    // row stride counts samples, not bytes: 100 * 3 = 300.
    auto rgb = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(10, 20, 110, 70), 4);
    imgDescFromBuffer(&desc, rgb);
    EXPECT_EQ(desc.layout, gpRGB_interleaved);
    EXPECT_EQ(desc.top, 20);
    EXPECT_EQ(desc.left, 10);
    EXPECT_EQ(desc.width, 100);
    EXPECT_EQ(desc.height, 50);
    EXPECT_EQ(desc.pixelStride, 3);
    EXPECT_EQ(desc.rowStride, 300);
    EXPECT_EQ(desc.dataType, int(gpFloat));
    EXPECT_EQ(desc.rowOffset, 20);
    EXPECT_EQ(desc.columnOffset, 10);

    auto two = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 2, false), IntRect(0, 0, 4, 4), 2);
    // The descriptor still holds the RGB values from above, so equality with zero shows that an
    // unsupported channel count clears it.
    imgDescFromBuffer(&desc, two);
    imgDesc zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_TRUE(desc.isSameAs(zero));
}

TEST_F(GPOperationTest, FillDescMakesOneChannelSingle)
{
    imgDesc const d = imgDesc::fillDesc(0, 0, 10, 4, gpUShort, gpRGB_interleaved, 1, 65535.0f);
    EXPECT_EQ(d.layout, gpSingleChannel);
    EXPECT_EQ(d.pixelStride, 1);
    EXPECT_EQ(d.bytesPerChannel, 2);
    EXPECT_EQ(d.rowStride, 10);  // 20 bytes, already a multiple of 4
    imgDesc const planar = imgDesc::fillDesc(0, 0, 10, 4, gpFloat, gpRGB_planar, 3, 1.0f);
    // The channel stride is in bytes, unlike the row stride: 10 floats * 4 bytes * 4 rows = 160.
    // Planar samples are not interleaved, so the pixel stride is 0.
    EXPECT_EQ(planar.channelStride, 160);
    EXPECT_EQ(planar.pixelStride, 0);
}

TEST_F(GPOperationTest, TableDescriptorCountsTheTableBytes)
{
    ColorTable curve(4, 1, 256, nullptr, 1);
    EXPECT_EQ(GPTable::describe(curve).bufferSize, 1024);
    EXPECT_EQ(GPTable::describe(curve).channels, 1);
}

}  // namespace

TEST(ImgDescFill, AnEmptyAreaTakesOnePageAndRowsArePageRounded)
{
    // 10 x 2 float pixels of three channels need 240 bytes and still take a whole page of 4096. An
    // empty area gets the same size, never 0.
    const struct
    {
        int width, height, channels, layout;
        int bufferSize;
    } cases[] = {
        {0, 0, 3, gpJustChanels, 4096},
        {10, 0, 3, gpJustChanels, 4096},
        {10, 2, 3, gpJustChanels, 4096},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imgDesc::fillDesc(0, 0, c.width, c.height, gpFloat, GPDataLayout(c.layout), c.channels, 1.0f).bufferSize,
                  c.bufferSize)
            << c.width << "x" << c.height;
}

TEST(ImgDescFill, RefusesWhatItsFieldsCannotHold)
{
    imgDesc zero;
    std::memset(&zero, 0, sizeof zero);
    // 20000 x 20000 float RGB is 4.8 GB: past the 32-bit buffer size.
    EXPECT_TRUE(imgDesc::fillDesc(0, 0, 20000, 20000, gpFloat, gpJustChanels, 3, 1.0f).isSameAs(zero));
    // The planar layout needs the same number of bytes and must be refused too, although its
    // strides are computed differently.
    EXPECT_TRUE(imgDesc::fillDesc(0, 0, 20000, 20000, gpFloat, gpRGB_planar, 3, 1.0f).isSameAs(zero));
    // Unknown sample types and layouts.
    EXPECT_TRUE(imgDesc::fillDesc(0, 0, 8, 8, GPDataType(9), gpJustChanels, 3, 1.0f).isSameAs(zero));
    EXPECT_TRUE(imgDesc::fillDesc(0, 0, 8, 8, gpFloat, GPDataLayout(7), 3, 1.0f).isSameAs(zero));
    // 1.9 GB still fits.
    imgDesc const large = imgDesc::fillDesc(0, 0, 16000, 10000, gpFloat, gpJustChanels, 3, 1.0f);
    EXPECT_EQ(large.rowStride, 48000);
    // The pixels take 1,920,000,000 bytes, below the signed 32-bit maximum of 2,147,483,647. The
    // check is a lower bound because the size may be rounded up.
    EXPECT_GE(int64_t(large.bufferSize), int64_t(16000) * 10000 * 12);
    // 16-bit RGB three pixels wide: 18 bytes, padded to 20, 10 samples a row.
    EXPECT_EQ(imgDesc::fillDesc(0, 0, 3, 2, gpUShort, gpJustChanels, 3, 65535.0f).rowStride, 10);
}
