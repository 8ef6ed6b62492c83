// The compute engine without a device: vendor table, acceptance test, device
// choice, persistent ids and the CPU placeholder.
#include "AlgorithmSwitchboard.h"
#include "BFImageBufferMetaType.h"
#include "CPUDevice.h"
#include "CPUEngine.h"
#include "FakeComputeDevice.h"
#include "GPEngine.h"
#include "GPOperation.h"
#include "TemporaryHome.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace
{

// Device ids are kept in QSettings, so home is built before a test body runs and outlives its
// local devices. The switchboard is a single instance that carries its state from test to test,
// hence the different device names.
class GPEngineTest : public ::testing::Test
{
protected:
    TemporaryHome home;
};

// Returns the concrete type, so that a test can edit info() and still pass the pointer wherever a
// GPDevice is expected.
std::shared_ptr<FakeComputeDevice> fake(QString const& name)
{
    return std::make_shared<FakeComputeDevice>(name);
}

TEST_F(GPEngineTest, VendorKeysNeedTheirSpacesAndConflictsGiveUnknown)
{
    // The vendor is searched for in both name and family. Result 1 stands for no match, as with
    // "Some Device", and also for keys of two vendors matching at once, as in the Radeon row whose
    // family says "intel".
    struct Case
    {
        char const* name;
        char const* family;
        int vendor;
    } const cases[] = {
        {"Intel Iris(TM) Plus", "", 3},        // " iris " needs a space after it; "intel" matches
        {"AMD Radeon Pro 560", "intel", 1},    // " radeon " is AMD, "intel" Intel
        {"NVIDIA GeForce GTX 1080", "", 2},    // two NVidia keys agree
        {"pthread-haswell-AMD EPYC", "OpenCL 3.0 PoCL", 1},  // the hyphen defeats " amd "
        {"Apple M1 Max", "", 5},
        {"Some Device", "", 1},
    };
    for (Case const& c : cases)
    {
        auto device = fake(QString::fromLatin1(c.name));
        device->info().family = QString::fromLatin1(c.family);
        EXPECT_EQ(device->vendor(), c.vendor) << c.name;
    }
    EXPECT_EQ(GPDevice::vendorNameOf(4), QStringLiteral("AMD"));
    // A number outside the table gets a name too, so callers need no range check first.
    EXPECT_EQ(GPDevice::vendorNameOf(42), QStringLiteral("unknown"));
}

TEST_F(GPEngineTest, DefaultBufferKindWrapsHostMemoryOnUnknownVendors)
{
    // An unknown vendor gets kind 2 and AMD kind 3, so a change to the vendor keys also changes
    // how buffers are made.
    EXPECT_EQ(fake(QStringLiteral("Some Device"))->defaultBufferKind(), 2);
    EXPECT_EQ(fake(QStringLiteral("AMD Radeon Pro 560"))->defaultBufferKind(), 3);
}

// Starts from an accepted device and changes one property at a time, so each refusal has a single
// cause. The limits are inclusive: 32768 bytes of local memory and 2^30 bytes of vRAM pass, one
// byte less of either fails.
TEST_F(GPEngineTest, AcceptanceTest)
{
    auto device = fake(QStringLiteral("Device"));
    QString const linux = QStringLiteral("debian");
    EXPECT_TRUE(GPEngine::isDeviceUsableOn(device, linux, QStringLiteral("12")));
    device->info().family = QStringLiteral("OpenCL 1.1 Vendor");
    EXPECT_FALSE(GPEngine::isDeviceUsableOn(device, linux, QStringLiteral("12")));
    // The version has to be raised to 1.2 before the memory checks, or the 1.1 family would go on
    // causing the refusal.
    device->info().family = QStringLiteral("OpenCL 1.2");
    device->info().localMemorySize = 32767;
    EXPECT_FALSE(GPEngine::isDeviceUsableOn(device, linux, QStringLiteral("12")));
    device->info().localMemorySize = 32768;
    device->info().vRAM = (1ull << 30) - 1;
    EXPECT_FALSE(GPEngine::isDeviceUsableOn(device, linux, QStringLiteral("12")));
    device->info().vRAM = 1ull << 30;
    // The device itself is acceptable by now, so only the system name and release can refuse it.
    // The match is on the exact release: 10.13 fails and 10.13.6 passes.
    EXPECT_FALSE(GPEngine::isDeviceUsableOn(device, QStringLiteral("macos"), QStringLiteral("10.13")));
    EXPECT_TRUE(GPEngine::isDeviceUsableOn(device, QStringLiteral("macos"), QStringLiteral("10.13.6")));
    // A distribution numbered 10.13 is no macOS 10.13.
    EXPECT_TRUE(GPEngine::isDeviceUsableOn(device, linux, QStringLiteral("10.13")));
}

// nextDevice hands out enabled devices in turn, passing over those on which the switchboard
// forbids the given algorithm, and returns null when none is left.
TEST_F(GPEngineTest, NextDeviceRotatesAndSkipsForbiddingDevices)
{
    GPEngine engine;
    EXPECT_EQ(engine.nextDevice(3), nullptr);

    auto a = fake(QStringLiteral("Rotation A"));
    auto b = fake(QStringLiteral("Rotation B"));
    engine.enableDevice(a);
    engine.enableDevice(b);
    std::shared_ptr<GPDevice> first = engine.nextDevice(3);
    std::shared_ptr<GPDevice> second = engine.nextDevice(3);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The third call wraps round to the first device of a list of two.
    EXPECT_EQ(engine.nextDevice(3), first);

    // Three calls are more than the list holds, so the forbidden device is skipped from whichever
    // position the rotation has reached.
    AlgorithmSwitchboard::instance().disable(3, a);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(engine.nextDevice(3), b);

    // Numbers above 7 other than 9 still need permission; 9 does not.
    EXPECT_EQ(engine.nextDevice(10), nullptr);
    AlgorithmSwitchboard::instance().enable(10, b);
    EXPECT_EQ(engine.nextDevice(10), b);
    EXPECT_NE(engine.nextDevice(9), nullptr);

    engine.disableDevice(b);
    EXPECT_FALSE(GPEngine::isDeviceEnabled(b));
    // Device a is still enabled but forbids algorithm 3, so a list that is not empty can also
    // yield null.
    EXPECT_EQ(engine.nextDevice(3), nullptr);
}

TEST_F(GPEngineTest, EnablingTwiceListsTheDeviceOnceAtTheEnd)
{
    GPEngine engine;
    auto a = fake(QStringLiteral("Twice A"));
    auto b = fake(QStringLiteral("Twice B"));
    engine.enableDevice(a);
    engine.enableDevice(b);
    // Enabling a again moves it behind b instead of adding a second entry, which changes the order
    // in which the rotation meets them.
    engine.enableDevice(a);
    QList<std::shared_ptr<GPDevice>> const expected{b, a};
    EXPECT_EQ(engine.enabledDevices(), expected);
}

TEST_F(GPEngineTest, DeviceIdsPersistUnderTheIdentityHash)
{
    // The temporary device is gone at the end of this statement, so the equal id below cannot come
    // from a shared object.
    QUuid const id = fake(QStringLiteral("Persistent"))->id();
    EXPECT_FALSE(id.isNull());
    auto again = fake(QStringLiteral("Persistent"));
    EXPECT_EQ(again->id(), id);
    // The key hashes the device name joined with "fake", using a fixed seed of 0. A change to the
    // hashed text or the seed would make ids stored earlier unreachable, and devices would get new
    // ones.
    QString const key = QStringLiteral("GPGPU/Hash-%1/GUID").arg(qHash(QStringLiteral("Persistentfake"), 0));
    EXPECT_EQ(QSettings().value(key).value<QUuid>(), id);
    EXPECT_NE(fake(QStringLiteral("Other"))->id(), id);
}

TEST_F(GPEngineTest, SwitchboardDefaultsAndNameLimits)
{
    AlgorithmSwitchboard& board = AlgorithmSwitchboard::instance();
    auto r9 = fake(QStringLiteral("AMD Radeon R9 M290X"));
    // The limit depends on both algorithm and full name: the M290X is refused algorithm 2 but not
    // 3, and the shorter "AMD Radeon R9" is refused neither.
    EXPECT_FALSE(AlgorithmSwitchboard::supported(2, r9));
    EXPECT_TRUE(AlgorithmSwitchboard::supported(3, r9));
    EXPECT_TRUE(AlgorithmSwitchboard::supported(2, fake(QStringLiteral("AMD Radeon R9"))));

    auto plain = fake(QStringLiteral("Switchboard plain"));
    // Without a stored choice, algorithm 0 is on while 6 and 8 are off.
    EXPECT_TRUE(board.isEnabled(0, plain));
    EXPECT_FALSE(board.isEnabled(6, plain));
    EXPECT_FALSE(board.isEnabled(8, plain));
    EXPECT_EQ(AlgorithmSwitchboard::algorithmName(6), QStringLiteral("unnamed"));
    EXPECT_EQ(AlgorithmSwitchboard::algorithmName(5), QStringLiteral("Noise Reduction Xfer"));

    // The first change replaces the default state by an explicit set.
    board.disable(4, plain);
    // Disabling 4 leaves an empty explicit set, so algorithms that were on by default are now off
    // as well. Enabling 0 afterwards adds just that one.
    for (int algorithm : AlgorithmSwitchboard::algorithmList())
        EXPECT_FALSE(board.isEnabled(algorithm, plain)) << algorithm;
    board.enable(0, plain);
    EXPECT_TRUE(board.isEnabled(0, plain));
}

TEST_F(GPEngineTest, DemosaicReleaseLimitAppliesOnlyOnMacOS)
{
    auto device = fake(QStringLiteral("Release limit"));
    // Both "macos" and "osx" count as the limited system, and releases 13.1 and 14.0 are refused
    // while 12.6 passes. The same number on another system has no effect.
    EXPECT_FALSE(AlgorithmSwitchboard::supportedOn(0, device, QStringLiteral("macos"), QStringLiteral("13.1")));
    EXPECT_FALSE(AlgorithmSwitchboard::supportedOn(1, device, QStringLiteral("osx"), QStringLiteral("14.0")));
    EXPECT_TRUE(AlgorithmSwitchboard::supportedOn(0, device, QStringLiteral("macos"), QStringLiteral("12.6")));
    EXPECT_TRUE(AlgorithmSwitchboard::supportedOn(0, device, QStringLiteral("debian"), QStringLiteral("13")));
}

TEST_F(GPEngineTest, NameTables)
{
    // The fallbacks differ: an unknown data type or layout is named with its number, an unknown
    // device type gives an empty string. Names are compared literally, so their spelling is part
    // of the contract.
    EXPECT_EQ(GPEngine::dataTypeName(4), QStringLiteral("float"));
    EXPECT_EQ(GPEngine::dataTypeName(9), QStringLiteral("NoName for DataType 9"));
    EXPECT_EQ(GPEngine::dataLayoutName(5), QStringLiteral("JustChanels"));
    EXPECT_EQ(GPEngine::dataLayoutName(6), QStringLiteral("NoName for DataLayout 6"));
    EXPECT_EQ(GPEngine::deviceTypeName(0), QStringLiteral("CPUx64"));
    EXPECT_EQ(GPEngine::deviceTypeName(7), QString());
}

TEST_F(GPEngineTest, CPUDeviceIsAPlaceholder)
{
    CPUEngine engine;
    QList<std::shared_ptr<GPDevice>> const devices = engine.devices();
    ASSERT_EQ(devices.size(), 1);
    // Compares pointers: a second call to devices() returns the same device object, not a fresh
    // one.
    EXPECT_EQ(engine.devices().first(), devices.first());
    // The placeholder is listed by devices() but not by allDevices(), so code that walks the
    // latter does not meet it.
    EXPECT_TRUE(engine.allDevices().isEmpty());

    std::shared_ptr<GPDevice> cpu = devices.first();
    EXPECT_EQ(cpu->deviceType(), 0);
    EXPECT_EQ(cpu->deviceInfo(), QStringLiteral("No Extra CPU Info"));
    EXPECT_EQ(cpu->compilerOptions(), QStringLiteral("GPGPU_COMPILING_FOR_CPU"));
    EXPECT_EQ(cpu->capabilities(), nullptr);
    EXPECT_FALSE(cpu->id().isNull());

    GPOperation op(QStringLiteral(":kernels/PostRead.cl"), QStringLiteral("copyThruForTesting"), 1, 2);
    EXPECT_FALSE(cpu->buildOperation(cpu, &op));
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 4, 4), 4);
    // The image arguments are of a kind an operation accepts, so the failed run comes from the
    // device, which cannot build a kernel.
    QList<QVariant> arguments{QVariant::fromValue(image), QVariant::fromValue(image)};
    EXPECT_FALSE(op.run(cpu, arguments, 0, nullptr, nullptr));
}

}  // namespace
