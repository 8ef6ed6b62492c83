// The RAM cache's range by the machine's memory, a cgroup limit below it,
// and the stored size.
#include "RamCacheBudget.h"
#include "SharedSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RamCacheBudget, TheRangeFollowsTheMemoryAndStaysBelowThreeQuarters)
{
    struct Case
    {
        uint32_t memoryMB;
        int minimum;
        int maximum;
    };
    const Case cases[] = {
        {16384, 512, 8192},
        {8192, 512, 4096},
        {4096, 512, 2048},
        // Raised to 2048 the top would pass what the machine has: 75 %.
        {2048, 512, 1536},
        {1024, 512, 768},
        // So small that 512 is over three quarters: the bottom meets the top.
        {512, 384, 384},
        // The memory unknown.
        {0, 512, 2048},
    };
    for (const Case& c : cases) {
        const RamCacheBudget::Range range = RamCacheBudget::rangeFor(c.memoryMB);
        EXPECT_EQ(range.minimum, c.minimum) << c.memoryMB;
        EXPECT_EQ(range.maximum, c.maximum) << c.memoryMB;
        if (c.memoryMB) {
            EXPECT_LT(range.maximum, int(c.memoryMB)) << c.memoryMB;
        }
    }
}

TEST(RamCacheBudget, TheDefaultStaysUnderAGigabyteHoweverLargeTheMachine)
{
    struct Case
    {
        uint32_t memoryMB;
        int expected;
    };
    const Case cases[] = {
        {131072, 768}, {24576, 768}, {8192, 768}, {2048, 768},
        // The top of a small machine's range.
        {1024, 768}, {512, 384},
        {0, 768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RamCacheBudget::defaultFor(c.memoryMB), c.expected) << c.memoryMB;
}

TEST(RamCacheBudget, ACgroupLimitBelowThePhysicalMemoryCounts)
{
    QTemporaryDir root;
    const uint32_t machine = RamCacheBudget::physicalMemoryMB(root.path());
    ASSERT_GT(machine, 0u);
    struct Case
    {
        QByteArray content;
        uint32_t expected;
    };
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
        file.close();
        EXPECT_EQ(RamCacheBudget::physicalMemoryMB(root.path()), c.expected) << c.content.constData();
    }
}

TEST(RamCacheBudget, TheStoredSizeOrTheDefault)
{
    QSettings settings;
    settings.remove(SettingsKey::RamCacheSize);
    EXPECT_EQ(RamCacheBudget::ramCacheSize(), RamCacheBudget::defaultRamCacheSize());
    EXPECT_EQ(RamCacheBudget::defaultRamCacheSize(), RamCacheBudget::defaultFor(RamCacheBudget::physicalMemoryMB()));
    settings.setValue(SettingsKey::RamCacheSize, 3000);
    EXPECT_EQ(RamCacheBudget::ramCacheSize(), 3000);
    settings.remove(SettingsKey::RamCacheSize);
}

} // namespace
