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
        {16384, 4096, 8192},
        {8192, 2048, 4096},
        {4096, 1024, 2048},
        // Raised to 2048 the top would pass what the machine has: 75 %.
        {2048, 512, 1536},
        {1024, 512, 768},
        // So small that a quarter is under 512: the bottom meets the top.
        {512, 384, 384},
        // The memory unknown.
        {0, 1024, 2048},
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
    EXPECT_EQ(RamCacheBudget::defaultRamCacheSize(), RamCacheBudget::range().minimum);
    settings.setValue(SettingsKey::RamCacheSize, 3000);
    EXPECT_EQ(RamCacheBudget::ramCacheSize(), 3000);
    settings.remove(SettingsKey::RamCacheSize);
}

} // namespace
