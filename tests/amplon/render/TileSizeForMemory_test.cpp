#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

#include "TileSizeForMemory.h"

using namespace amplon;

namespace {

uint64_t const MiB = 1048576;

} // namespace

// The pipeline's reference (a 2000-pixel block takes 360 MiB) scaled to
// 5 % .. 75 % of memory: side = sqrt(2000^2 / (360 MiB) x share x memory),
// rounded up to 16, at least 512 and at most 16384.
TEST(TileSizeForMemory, SideFromMemoryAndSpeedFactor)
{
    struct Case
    {
        uint64_t mib;
        double factor;
        int side;
    } const cases[] = {
        {16384, 0.5, 8544},  // 8533.33
        {8192, 0.0, 2144},   {8192, 0.5, 6048}, {8192, 1.0, 8272},
        {4096, 0.0, 1520},   // 1508.49
        {64, 0.5, 544},      // 533.33
        {32, 0.5, 512},      // 377: the floor
        {0, 0.5, 512},
        // 64 GiB at 0.5 would be 17066.67: the ceiling.
        {65536, 0.5, 16384}, {1u << 24, 1.0, 16384},
    };
    for (auto const& c : cases)
        EXPECT_EQ(tileSizeForMemory(2000, 360, c.factor, 0.05f, 0.75f, c.mib * MiB), c.side)
            << c.mib << " MiB at " << c.factor;
}

// The memory a block may use: the least of physical memory, the cgroup's
// limit in the file given and the address-space limit.
TEST(TileSizeForMemory, MemoryIsTheLeastOfMachineCgroupAndAddressSpace)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto cgroupFile = [&](QByteArray const& text) {
        QString const path = folder.filePath(QStringLiteral("memory.max"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path.toStdString();
    };
    struct Case
    {
        QByteArray cgroup;
        uint64_t addressSpace;
        uint64_t least;
    } const cases[] = {
        {"max\n", 0, 16384 * MiB},
        {"1073741824\n", 0, 1024 * MiB},
        {"1073741824\n", 512 * MiB, 512 * MiB},
        {"max\n", 2048 * MiB, 2048 * MiB},
        {"garbage", 0, 16384 * MiB},
        {"99999999999999999999999\n", 0, 16384 * MiB},
    };
    for (auto const& c : cases)
        EXPECT_EQ(LeastMemoryBytes(16384 * MiB, cgroupFile(c.cgroup), c.addressSpace), c.least) << c.cgroup.data();
    EXPECT_EQ(LeastMemoryBytes(16384 * MiB, folder.filePath(QStringLiteral("missing")).toStdString(), 0), 16384 * MiB);
    // A 1 GiB cgroup gives the blocks of a 1 GiB machine.
    EXPECT_EQ(tileSizeForMemory(2000, 360, 0.5, 0.05f, 0.75f, LeastMemoryBytes(16384 * MiB, cgroupFile("1073741824"), 0)),
              2144);
}
