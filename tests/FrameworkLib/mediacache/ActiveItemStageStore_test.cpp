#include "ActiveItemStageStore.h"
#include "ImageCacheLane.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr uint64_t MiB = 1048576;

ActiveImageCacheEntryPtr result(int width, int height, const QVariant& values)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, width, height), 2);
    return std::make_shared<ActiveImageCacheEntry>(image, values);
}

class ActiveItemStageStoreTest : public ::testing::Test
{
protected:
    ActiveItemStageStoreTest()
    {
        lane.setKeepAllKeys(true);
        lane.setMultiEntries(false);
    }

    ActiveItemStageStore::Limits limits()
    {
        return {[this] { return laneLimit; }, [this] { return capacity; }, [this] { return brush.load(); }};
    }

    ImageCacheLane lane{QStringLiteral("ActiveItemLane")};
    uint64_t laneLimit = 8 * MiB;
    uint64_t capacity = 64 * MiB;
    std::atomic<bool> brush{false};
    ActiveItemStageStore store{lane, limits()};
    const QUuid item = QUuid::createUuid();
    const IntRect area{0, 0, 100, 100};
};

TEST_F(ActiveItemStageStoreTest, ValuesOutliveTheirRasters)
{
    store.store(item, QStringLiteral("tone"), result(100, 100, 7), area, false);
    store.store(item, QStringLiteral("stats"), result(1, 1, QStringLiteral("histogram")), area, true);
    ActiveImageCacheEntryPtr loaded = store.load(item, QStringLiteral("tone"), area, area);
    ASSERT_TRUE(loaded && loaded->image);
    EXPECT_EQ(loaded->parameterValues.toInt(), 7);

    store.removeResults(item, QStringLiteral("tone"));
    store.removeResults(item, QStringLiteral("stats"));
    loaded = store.load(item, QStringLiteral("tone"), area, area);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->image);
    EXPECT_TRUE(loaded->imageMissing);  // the stage must run again for its pixels
    loaded = store.load(item, QStringLiteral("stats"), area, area);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->imageMissing);  // it never had pixels
    EXPECT_EQ(loaded->parameterValues.toString(), QStringLiteral("histogram"));
    EXPECT_FALSE(store.load(item, QStringLiteral("other"), area, area));
}

TEST_F(ActiveItemStageStoreTest, ResultsLargerThanTheLaneAreNotStored)
{
    store.store(item, QStringLiteral("big"), result(2000, 1000, 1), area, false);  // about 12 MiB
    EXPECT_FALSE(store.load(item, QStringLiteral("big"), area, area));
    EXPECT_EQ(lane.totalSize(), 0u);
    EXPECT_FALSE(store.peek(item, QStringLiteral("big")));
}

TEST_F(ActiveItemStageStoreTest, PeekDoesNotRefreshAndDropTrimsForgottenItems)
{
    store.store(item, QStringLiteral("tone"), result(100, 100, 1), area, false);
    const int64_t stamp = lane.entry(item, QStringLiteral("tone"))->lastUsed.load();
    ActiveImageCacheEntryPtr peeked = store.peek(item, QStringLiteral("tone"));
    ASSERT_TRUE(peeked && peeked->image);
    EXPECT_EQ(lane.entry(item, QStringLiteral("tone"))->lastUsed.load(), stamp);

    for (int i = 0; i < 20; ++i) {
        const QUuid other = QUuid::createUuid();
        store.store(other, QStringLiteral("tone"), result(10, 10, i), area, false);
        store.removeResults(other, QStringLiteral("tone"));
    }
    EXPECT_EQ(store.itemsWithValues(), 21);
    store.drop(item, QStringLiteral("unknown"));
    EXPECT_EQ(store.itemsWithValues(), 1);  // only the item still in the lane
    EXPECT_EQ(store.keys(item), QStringList{QStringLiteral("tone")});
}

TEST_F(ActiveItemStageStoreTest, WhileBrushingOnlyTheWholeBudgetPrunes)
{
    laneLimit = 1 * MiB;
    capacity = 64 * MiB;
    brush = true;
    for (int i = 0; i < 6; ++i)
        store.store(item, QStringLiteral("stage%1").arg(i), result(300, 300, i), area, false);  // about 0.5 MiB each
    EXPECT_EQ(store.keys(item).size(), 6);
    brush = false;
    store.store(item, QStringLiteral("stage6"), result(300, 300, 6), area, false);
    EXPECT_LE(lane.totalSize(), laneLimit);
}

}  // namespace
