/*
 * Checks a process-wide registry of paths that each carry an expiry time. Where expiry matters the
 * tests pass the times themselves instead of waiting, and the fixture empties the one shared
 * instance before and after each test.
 */
#include "OwnWriteRegistry.h"

#include <gtest/gtest.h>

namespace {

class OwnWriteRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { registry.clear(); }
    void TearDown() override { registry.clear(); }

    OwnWriteRegistry& registry = OwnWriteRegistry::instance();
};

TEST_F(OwnWriteRegistryTest, EntriesExpire)
{
    registry.addUntil("/p/a.xmp", 1000);
    EXPECT_TRUE(registry.contains("/p/a.xmp", 999));
    EXPECT_TRUE(registry.contains("/p/a.xmp", 1000));
    // The expiry is inclusive: 1000 still counts and 1001 does not. That failed lookup also drops
    // the entry.
    EXPECT_FALSE(registry.contains("/p/a.xmp", 1001));
    // An expired entry is gone, also for earlier times.
    EXPECT_FALSE(registry.contains("/p/a.xmp", 500));
    EXPECT_EQ(registry.size(), 0);
}

TEST_F(OwnWriteRegistryTest, PathsAreCleanedAndComparedExactly)
{
    registry.add("/p/./sub/../a.jpg");
    EXPECT_TRUE(registry.contains("/p/a.jpg"));
    EXPECT_FALSE(registry.contains("/p/A.jpg"));
    registry.remove("/p//a.jpg");
    EXPECT_FALSE(registry.contains("/p/a.jpg"));
}

TEST_F(OwnWriteRegistryTest, RegisteringAgainMovesTheExpiry)
{
    registry.addUntil("/p/a.jpg", 1000);
    registry.addUntil("/p/a.jpg", 5000);
    EXPECT_TRUE(registry.contains("/p/a.jpg", 4000));
}

} // namespace
