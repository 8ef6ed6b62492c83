// The RAM cache's range by the machine's memory, a cgroup limit below it,
// and the stored size.
#include "RamCacheBudget.h"
#include "SharedSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RamCacheBudget, TheRangeRunsFromAQuarterToHalfOfTheMemoryAndStartsAtItsBottom)
{
    struct Case
    {
        uint32_t memoryMB;
        int minimum;
        int maximum;
    };
    // The bottom has a floor as well: a quarter of 1024 is 256, yet 512 is expected.
    const Case cases[] = {
        {16384, 4096, 8192},
        {8192, 2048, 4096},
        {6000, 1500, 3000},
        // Below 4 GB the top is raised to 2048, past half of the memory.
        {2048, 512, 2048},
        {1024, 512, 2048},
        // The memory unknown: taken as 4096.
        {0, 1024, 2048},
    };
    for (const Case& c : cases) {
        const RamCacheBudget::Range range = RamCacheBudget::rangeFor(c.memoryMB);
        EXPECT_EQ(range.minimum, c.minimum) << c.memoryMB;
        EXPECT_EQ(range.maximum, c.maximum) << c.memoryMB;
        EXPECT_EQ(RamCacheBudget::defaultFor(c.memoryMB), c.minimum) << c.memoryMB;
    }
}

TEST(RamCacheBudget, ACgroupLimitBelowThePhysicalMemoryCounts)
{
    QTemporaryDir root;
    // The folder is still empty, so this is the figure without a limit file, the base for the
    // cases below.
    const uint32_t machine = RamCacheBudget::physicalMemoryMB(root.path());
    ASSERT_GT(machine, 0u);
    struct Case
    {
        QByteArray content;
        uint32_t expected;
    };
    // The file gives bytes and the result is in MB: 1073741824 / 1048576 = 1024, and the smaller
    // of limit and machine counts. The word max, text that is no number and a limit of four times
    // the memory leave the machine's figure.
    const Case cases[] = {
        {"max\n", machine},
        {"1073741824\n", std::min<uint32_t>(machine, 1024)},
        {"not a number", machine},
        {QByteArray::number(qulonglong(machine) * 1048576 * 4), machine},
    };
    for (const Case& c : cases) {
        QFile file(root.filePath("memory.max"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing flushes the QFile's buffer; the call below opens the file by its name and might
        // otherwise find it empty.
        file.close();
        EXPECT_EQ(RamCacheBudget::physicalMemoryMB(root.path()), c.expected) << c.content.constData();
    }
}

TEST(RamCacheBudget, TheStoredSizeOrTheDefault)
{
    QSettings settings;
    // A size left in the store would be returned in place of the default.
    settings.remove(SettingsKey::RamCacheSize);
    EXPECT_EQ(RamCacheBudget::ramCacheSize(), RamCacheBudget::defaultRamCacheSize());
    EXPECT_EQ(RamCacheBudget::defaultRamCacheSize(), RamCacheBudget::defaultFor(RamCacheBudget::physicalMemoryMB()));
    settings.setValue(SettingsKey::RamCacheSize, 3000);
    EXPECT_EQ(RamCacheBudget::ramCacheSize(), 3000);
    settings.remove(SettingsKey::RamCacheSize);
}

} // namespace
